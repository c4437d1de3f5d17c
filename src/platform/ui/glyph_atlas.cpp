/*
 * Builds pictures holding a fixed set of glyphs and keeps them by style, pixel size and outline.
 * Get looks an atlas up, or has Build render each character and Pack copy the results into one
 * strip; it then evicts old atlases until the new one fits the byte budget or none may go.
 * EnsureTextures uploads the pictures to a backend when they are first needed there. Evicted
 * atlases wait in a holding list before they are freed.
 */
#include "platform/ui/glyph_atlas.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/reset_list.h"
#include "platform/core/time.h"
#include "platform/render/draw_backend.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/text_raster.h"

namespace Engine {
namespace {

using Key = std::tuple<int, int, int>;  // style, pixel size, outline

struct State {
    std::map<Key, std::unique_ptr<GlyphAtlas::Atlas>> atlases;
    std::int64_t useClock = 0;
    std::int64_t builds = 0;
    // The sum of Bytes() over atlases; evicted ones waiting in dropped are not counted.
    std::size_t bytes = 0;
    // Evicted this frame: a frame's draw list may still name their textures until it is replayed.
    std::vector<std::unique_ptr<GlyphAtlas::Atlas>> dropped;
    std::int64_t droppedFrame = -1;
};

State& S() {
    static State s;
    return s;
}

[[maybe_unused]] const bool registered = ResetList::Add([] {
    S().atlases.clear();
    S().dropped.clear();
    S().useClock = 0;
    S().builds = 0;
    S().bytes = 0;
});

// Lays the glyph pictures side by side in one picture, each in a cell of its own width.
void Pack(const std::array<TextBitmap, 128>& glyphs, int height, TextBitmap& out, std::array<GlyphAtlas::Glyph, 128>& cells) {
    int width = 0;
    // One clear column follows each cell, so neighbours do not touch: widths 10 and 6 start at 0
    // and 11 and take 18 in all.
    for (char c : GlyphAtlas::kCharacters) width += glyphs[static_cast<unsigned char>(c)].width + 1;
    out.width = std::max(1, width);
    out.height = std::max(1, height);
    // Zero is fully transparent; glyphs are copied from the top row, so a shorter one leaves clear
    // rows below it.
    out.rgba.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4, 0);
    int x = 0;
    for (char c : GlyphAtlas::kCharacters) {
        const auto i = static_cast<unsigned char>(c);
        const TextBitmap& g = glyphs[i];
        cells[i] = {x, g.width, true};
        const int rows = std::min(g.height, out.height);
        for (int y = 0; y < rows; ++y)
            std::memcpy(&out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)) * 4],
                        &g.rgba[static_cast<size_t>(y) * static_cast<size_t>(g.width) * 4],
                        static_cast<size_t>(g.width) * 4);
        x += g.width + 1;
    }
}

std::unique_ptr<GlyphAtlas::Atlas> Build(FontStyle style, int pixelSize, int outline) {
    TextRaster::Face* face = FontFaces::Get(style, pixelSize);
    if (!face) return nullptr;
    auto atlas = std::make_unique<GlyphAtlas::Atlas>();
    atlas->outline = outline;
    std::array<TextBitmap, 128> fills{}, outlines{};
    int fillHeight = 0, outlineHeight = 0;
    for (char c : GlyphAtlas::kCharacters) {
        const auto i = static_cast<unsigned char>(c);
        const std::string one(1, c);
        std::string error;
        int w = 0, h = 0;
        TextRaster::Measure(face, one, w, h);
        if (!TextRaster::Render(face, one, false, 0, TextWrapAlign::Left, 0, fills[i], error) || fills[i].width == 0) {
            // A space renders as nothing in some rasterisers: an empty cell of its advance.
            fills[i].width = std::max(1, w);
            fills[i].height = std::max(1, h);
            fills[i].rgba.assign(static_cast<size_t>(fills[i].width) * static_cast<size_t>(fills[i].height) * 4, 0);
        }
        fillHeight = std::max(fillHeight, fills[i].height);
        if (outline > 0) {
            if (!TextRaster::Render(face, one, false, 0, TextWrapAlign::Left, outline, outlines[i], error) ||
                outlines[i].width == 0) {
                // Keeps the outline cell in step with the fill cell: 8 x 20 with an outline of 2
                // becomes 12 x 24.
                outlines[i].width = fills[i].width + 2 * outline;
                outlines[i].height = fills[i].height + 2 * outline;
                outlines[i].rgba.assign(
                    static_cast<size_t>(outlines[i].width) * static_cast<size_t>(outlines[i].height) * 4, 0);
            }
            outlineHeight = std::max(outlineHeight, outlines[i].height);
        }
    }
    atlas->height = fillHeight;
    Pack(fills, fillHeight, atlas->fill, atlas->fillGlyphs);
    if (outline > 0) Pack(outlines, outlineHeight, atlas->outlined, atlas->outlineGlyphs);
    ++S().builds;
    return atlas;
}

}  // namespace

// An empty text is refused, and one foreign character is enough to refuse the whole.
bool GlyphAtlas::Covers(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (kCharacters.find(c) == std::string_view::npos) return false;
    return true;
}

GlyphAtlas::Atlas* GlyphAtlas::Get(FontStyle style, int pixelSize, int outline) {
    State& s = S();
    const Key key{static_cast<int>(style), pixelSize, outline};
    auto it = s.atlases.find(key);
    if (it == s.atlases.end()) {
        auto built = Build(style, pixelSize, outline);
        // A failure is not stored here, so the next call tries again.
        if (!built) return nullptr;
        // Callers use an atlas within the call that got it, so the oldest can go; but not one
        // this frame or the last drew from: it would be made again at the next frame, every
        // frame (a 1080 x 1920 HUD's few big numbers outgrow the budget). Over the budget, then.
        const std::int64_t frame = Time::frameCount();
        // In frame 100, atlases last used in frame 98 or earlier may go, the least recently used
        // first. The new atlas is counted before it is added.
        while (s.bytes + built->Bytes() > kByteBudget) {
            auto oldest = s.atlases.end();
            for (auto a = s.atlases.begin(); a != s.atlases.end(); ++a)
                if (a->second->lastFrame < frame - 1 &&
                    (oldest == s.atlases.end() || a->second->lastUsed < oldest->second->lastUsed))
                    oldest = a;
            // Nothing old enough is left, so the loop ends with the budget exceeded.
            if (oldest == s.atlases.end()) break;
            // Subtracted while the entry still owns its atlas; the move below leaves it null.
            s.bytes -= oldest->second->Bytes();
            // The first eviction of a new frame frees what an earlier frame evicted; later ones in
            // the same frame only add to the list.
            if (s.droppedFrame != Time::frameCount()) {
                s.dropped.clear();
                s.droppedFrame = Time::frameCount();
            }
            s.dropped.push_back(std::move(oldest->second));
            s.atlases.erase(oldest);
        }
        s.bytes += built->Bytes();
        it = s.atlases.emplace(key, std::move(built)).first;
    }
    it->second->lastUsed = ++s.useClock;
    it->second->lastFrame = Time::frameCount();
    return it->second.get();
}

void GlyphAtlas::EnsureTextures(Atlas& a, DrawBackend& backend) {
    // Textures are tied to the backend that made them. A different backend drops the old ones, and
    // the pictures kept in memory let them be made again.
    if (a.textureOwner != &backend) {
        a.fillTexture.reset();
        a.outlineTexture.reset();
        a.textureOwner = &backend;
    }
    if (!a.fillTexture && a.fill.width > 0) a.fillTexture = backend.CreateTexture(a.fill.width, a.fill.height, a.fill.rgba.data());
    // Without an outline that picture has width 0 and gets no texture.
    if (!a.outlineTexture && a.outlined.width > 0)
        a.outlineTexture = backend.CreateTexture(a.outlined.width, a.outlined.height, a.outlined.rgba.data());
}

// The text must pass Covers first: the table has 128 entries, and one without a cell adds 0.
int GlyphAtlas::Width(const Atlas& a, std::string_view text) {
    int w = 0;
    for (char c : text) w += a.fillGlyphs[static_cast<unsigned char>(c)].width;
    return w;
}

std::int64_t GlyphAtlas::BuildCount() {
    return S().builds;
}
std::size_t GlyphAtlas::Size() {
    return S().atlases.size();
}
std::size_t GlyphAtlas::Bytes() {
    return S().bytes;
}
// Leaves the build count running, unlike the reset above, and ends the life of every atlas handed
// out, evicted ones included.
void GlyphAtlas::Clear() {
    S().atlases.clear();
    S().dropped.clear();
    S().bytes = 0;
}

}  // namespace Engine
