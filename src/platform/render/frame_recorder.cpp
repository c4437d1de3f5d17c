/*
 * Records one frame's draw calls into a list, compares it with the list of the frame before, and
 * sends the backend only what the changed parts of the picture need. Begin empties the current
 * list, the draw methods append to it with pixel bounds worked out on the way, and Finish
 * compares, draws and then swaps the two lists. The comparison keeps calls that are equal or, on
 * request, nearly equal, and turns the others into damage rectangles. A long start shared between
 * frames can be kept as a copy of the picture, so that later drawing begins from that copy instead
 * of from black. ReplayWhole sends the last finished list to another backend.
 */
#include "platform/render/frame_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/render/texture.h"

namespace Engine {
namespace {

// Edges count: {0,0,10,10} and {10,0,20,10} touch but do not meet. Damage joins such neighbours,
// while Replay uses Meet, because a shared edge holds no pixel.
bool Touch(const PixelRect& a, const PixelRect& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}
bool Meet(const PixelRect& a, const PixelRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}
PixelRect Union(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
// Bits rather than values: a NaN equals the same NaN, so an unchanged call holding one still
// matches, and 0 and -0 differ, which costs no more than a redraw.
bool SameBits(const RectF& a, const RectF& b) {
    return std::memcmp(&a, &b, sizeof(RectF)) == 0;
}
bool SameBits(const Color& a, const Color& b) {
    return std::memcmp(&a, &b, sizeof(Color)) == 0;
}
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}
bool Near(float a, float b, float tolerance) {
    return std::fabs(a - b) <= tolerance;
}
// Compares the edges, not the sizes, since small changes add up: x moving by 0.2 while w grows by
// 0.2 moves the right edge by 0.4. A NaN fails the test.
bool Near(const RectF& a, const RectF& b, float tolerance) {
    return Near(a.x, b.x, tolerance) && Near(a.y, b.y, tolerance) && Near(a.x + a.w, b.x + b.w, tolerance) &&
           Near(a.y + a.h, b.y + b.h, tolerance);
}
// Half a level of an 8-bit channel.
constexpr float kColorTolerance = 0.5f / 255.f;
bool Near(const Color& a, const Color& b) {
    return Near(a.r, b.r, kColorTolerance) && Near(a.g, b.g, kColorTolerance) && Near(a.b, b.b, kColorTolerance) &&
           Near(a.a, b.a, kColorTolerance);
}
// Far outside any picture, and inside int.
int Floor(float v) {
    return static_cast<int>(std::floor(std::clamp(v, -1e7f, 1e7f)));
}
int Ceil(float v) {
    return static_cast<int>(std::ceil(std::clamp(v, -1e7f, 1e7f)));
}

}  // namespace

// --- Damage ---------------------------------------------------------------------------------

void Damage::Add(PixelRect r) {
    if (r.Empty()) return;
    // Whatever touches it becomes part of it, until nothing does.
    for (int i = 0; i < count;) {
        if (Touch(rects[i], r)) {
            r = Union(rects[i], r);
            rects[i] = rects[--count];
            // The grown rectangle may now touch one that was already passed, so the search starts
            // over. It ends because each merge removes a rectangle.
            i = 0;
        } else {
            ++i;
        }
    }
    // Stored before the count is checked, so the array needs one slot beyond kMaxRects.
    rects[count++] = r;
    if (count <= kMaxRects) return;
    // Too many: the two whose union adds the least area become one.
    int bi = 0, bj = 1;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j) {
            // The area that neither rectangle covers: {0,0,10,10} and {20,0,30,10} have a union of
            // 300, so joining them adds 300 - 100 - 100 = 100 pixels.
            const int64_t grow = Union(rects[i], rects[j]).Area() - rects[i].Area() - rects[j].Area();
            if (grow < best) {
                best = grow;
                bi = i;
                bj = j;
            }
        }
    const PixelRect merged = Union(rects[bi], rects[bj]);
    // bj is the larger index and has to go first. Were bi filled first while bj is the last one,
    // bj's rectangle would move into bi's slot and the second removal would lose another
    // rectangle.
    rects[bj] = rects[--count];
    rects[bi] = rects[--count];
    // The union may touch others, so it goes through the merging again. The count is two lower by
    // now, so this second pass ends at kMaxRects or fewer and does not come back here.
    Add(merged);
}

// A plain sum counts no pixel twice, because Add leaves no overlapping rectangles.
int64_t Damage::Area() const {
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) sum += rects[i].Area();
    return sum;
}

// --- DrawList ------------------------------------------------------------------------------

void DrawList::Clear() {
    commands.clear();
    vertices.clear();
    indices.clear();
}

// True when both calls would draw the same thing. Offsets into the vertex and index arrays are
// left out, since equal calls may lie at different places in the two lists. Textures are told
// apart by the serial noted at recording, so the older list's texture pointer is not followed.
bool DrawList::Same(size_t i, const DrawList& other, size_t j) const {
    const Command& a = commands[i];
    const Command& b = other.commands[j];
    if (a.op != b.op || a.blend != b.blend || a.clipped != b.clipped) return false;
    if (a.clipped && !SameBits(a.clip, b.clip)) return false;
    switch (a.op) {
        case Op::Clear:
            return SameBits(a.color, b.color);
        case Op::Rect:
        case Op::Glow:
            return SameBits(a.dst, b.dst) && SameBits(a.color, b.color);
        case Op::Texture:
            return a.textureSerial == b.textureSerial && a.hasSource == b.hasSource &&
                   (!a.hasSource || SameBits(a.src, b.src)) && SameBits(a.dst, b.dst) &&
                   SameBits(a.color, b.color) && SameBits(a.angle, b.angle);
        case Op::Geometry:
            return a.textureSerial == b.textureSerial && a.vertexCount == b.vertexCount &&
                   a.indexCount == b.indexCount &&
                   std::memcmp(vertices.data() + a.firstVertex, other.vertices.data() + b.firstVertex,
                               sizeof(Vertex2D) * a.vertexCount) == 0 &&
                   std::memcmp(indices.data() + a.firstIndex, other.indices.data() + b.firstIndex,
                               sizeof(int) * a.indexCount) == 0;
        case Op::Band:
            return a.vertexCount == b.vertexCount &&
                   std::memcmp(vertices.data() + a.firstVertex, other.vertices.data() + b.firstVertex,
                               sizeof(Vertex2D) * a.vertexCount) == 0;
    }
    return false;
}

// The looser form of Same: positions may differ by up to the given number of pixels and colours by
// half a level, but operation, blend, clip and texture must still be equal. Only this list's
// texture is read, so this should be the list of the current frame.
bool DrawList::Near(size_t i, const DrawList& other, size_t j, float pixels) const {
    const Command& a = commands[i];
    const Command& b = other.commands[j];
    if (a.op != b.op || a.blend != b.blend || a.clipped != b.clipped) return false;
    if (a.clipped && !SameBits(a.clip, b.clip)) return false;
    switch (a.op) {
        case Op::Clear:
            // A changed clear colour covers the whole picture, so it is not held back; Same has
            // already accepted an equal one.
            return false;
        case Op::Rect:
        case Op::Glow:
            return Engine::Near(a.dst, b.dst, pixels) && Engine::Near(a.color, b.color);
        case Op::Texture: {
            if (a.textureSerial != b.textureSerial || a.hasSource != b.hasSource) return false;
            if (!Engine::Near(a.dst, b.dst, pixels) || !Engine::Near(a.color, b.color)) return false;
            // A turn moves the corners most: by the angle times the half diagonal.
            const float reach = 0.5f * std::hypot(a.dst.w, a.dst.h);
            // For a 60 by 80 picture the reach is 50 pixels, so one degree moves a corner by about
            // 0.87 pixel. Angles are not wrapped: 360 against 0 counts as a full turn.
            if (std::fabs(a.angle - b.angle) * kDeg2Rad * reach > pixels) return false;
            if (!a.hasSource) return true;
            // The source in texels, at what a texel spans on the picture.
            const float sx = a.src.w != 0.f ? std::fabs(a.dst.w / a.src.w) : 1.f;
            const float sy = a.src.h != 0.f ? std::fabs(a.dst.h / a.src.h) : 1.f;
            // A source 100 texels wide drawn 400 pixels wide has sx = 4, so the source may move by
            // a quarter of the pixel tolerance. The 1 in the maximum keeps a shrunken picture from
            // allowing more texels than pixels.
            return Engine::Near(a.src, b.src, pixels / std::max({sx, sy, 1.f}));
        }
        case Op::Geometry: {
            if (a.textureSerial != b.textureSerial || a.vertexCount != b.vertexCount || a.indexCount != b.indexCount)
                return false;
            // Indices have no tolerance: a different one joins other vertices and changes the
            // shape however close the points are.
            if (std::memcmp(indices.data() + a.firstIndex, other.indices.data() + b.firstIndex,
                            sizeof(int) * a.indexCount) != 0)
                return false;
            // Texture coordinates rarely move (a scrolling picture): only by a small part of a
            // texel, whatever the picture's scale.
            const float uvTolerance =
                a.texture ? kUvTexels / static_cast<float>(std::max({a.texture->width(), a.texture->height(), 1}))
                          : 0.f;
            const Vertex2D* va = vertices.data() + a.firstVertex;
            const Vertex2D* vb = other.vertices.data() + b.firstVertex;
            for (uint32_t k = 0; k < a.vertexCount; ++k) {
                if (!Engine::Near(va[k].x, vb[k].x, pixels) || !Engine::Near(va[k].y, vb[k].y, pixels) ||
                    !Engine::Near(va[k].color, vb[k].color))
                    return false;
                if (a.texture &&
                    (!Engine::Near(va[k].u, vb[k].u, uvTolerance) || !Engine::Near(va[k].v, vb[k].v, uvTolerance)))
                    return false;
            }
            return true;
        }
        case Op::Band: {
            if (a.vertexCount != b.vertexCount) return false;
            const Vertex2D* va = vertices.data() + a.firstVertex;
            const Vertex2D* vb = other.vertices.data() + b.firstVertex;
            for (uint32_t k = 0; k < a.vertexCount; ++k)
                if (!Engine::Near(va[k].x, vb[k].x, pixels) || !Engine::Near(va[k].y, vb[k].y, pixels) ||
                    !Engine::Near(va[k].u, vb[k].u, pixels) || !Engine::Near(va[k].color, vb[k].color))
                    return false;
            return true;
        }
    }
    return false;
}

// True when both are the same geometry and this one's vertices all share a single colour, which is
// handed back in tint. The other's colours are not compared. tint may be written even when the
// result is false, so callers use it only after true.
bool DrawList::SameButTint(size_t i, const DrawList& other, size_t j, Color& tint) const {
    const Command& a = commands[i];
    const Command& b = other.commands[j];
    if (a.op != Op::Geometry || b.op != Op::Geometry || a.blend != b.blend || a.clipped != b.clipped ||
        (a.clipped && !SameBits(a.clip, b.clip)) || a.textureSerial != b.textureSerial ||
        a.vertexCount != b.vertexCount || a.indexCount != b.indexCount || a.vertexCount == 0)
        return false;
    if (std::memcmp(indices.data() + a.firstIndex, other.indices.data() + b.firstIndex,
                    sizeof(int) * a.indexCount) != 0)
        return false;
    const Vertex2D* va = vertices.data() + a.firstVertex;
    const Vertex2D* vb = other.vertices.data() + b.firstVertex;
    // Reading the first vertex relies on the test above having turned away a call without
    // vertices.
    tint = va[0].color;
    for (uint32_t k = 0; k < a.vertexCount; ++k)
        if (!SameBits(va[k].x, vb[k].x) || !SameBits(va[k].y, vb[k].y) || !SameBits(va[k].u, vb[k].u) ||
            !SameBits(va[k].v, vb[k].v) || !SameBits(va[k].color, tint))
            return false;
    return true;
}

// Overwrites call i with the other list's call j but leaves it at its own place in the arrays.
// Both must have equal vertex and index counts, or the copy would run into the neighbouring call's
// vertices. Indices are not copied, because Near has already found them equal.
void DrawList::Take(size_t i, const DrawList& other, size_t j) {
    Command& a = commands[i];
    const Command& b = other.commands[j];
    const uint32_t firstVertex = a.firstVertex, firstIndex = a.firstIndex;
    a = b;
    a.firstVertex = firstVertex;
    a.firstIndex = firstIndex;
    if (a.op == Op::Geometry || a.op == Op::Band)
        std::memcpy(vertices.data() + firstVertex, other.vertices.data() + b.firstVertex,
                    sizeof(Vertex2D) * b.vertexCount);
}

// Sends the calls in [from, to) in order. With a rectangle given, calls whose bounds do not meet
// it are skipped; a recorded Clear has the whole picture as bounds and so gets through.
void DrawList::Replay(DrawBackend& target, const PixelRect* only, size_t from, size_t to) const {
    bool clipOn = false;
    RectF clip;
    target.SetClip(nullptr);
    to = std::min(to, commands.size());
    for (size_t i = from; i < to; ++i) {
        const Command& c = commands[i];
        if (only && !Meet(c.bounds, *only)) continue;
        // The clip goes to the backend only when it changes from one sent call to the next. This
        // works because the clip was switched off before the loop, in step with clipOn, and it is
        // switched off again at the end.
        if (c.clipped != clipOn || (c.clipped && !SameBits(c.clip, clip))) {
            clipOn = c.clipped;
            clip = c.clip;
            target.SetClip(clipOn ? &clip : nullptr);
        }
        switch (c.op) {
            case Op::Clear: target.Clear(c.color); break;
            case Op::Rect: target.FillRect(c.dst, c.color, c.blend); break;
            case Op::Texture:
                target.DrawTexture(*c.texture, c.hasSource ? &c.src : nullptr, c.dst, c.color, c.angle, c.blend);
                break;
            case Op::Geometry: target.DrawGeometry(c.texture, Vertices(c), Indices(c), c.blend); break;
            case Op::Glow: target.DrawGlow({c.dst.x, c.dst.y}, {c.dst.w, c.dst.h}, c.color, c.blend); break;
            case Op::Band: {
                const Vertex2D* e = vertices.data() + c.firstVertex;
                target.DrawBand({e[0].x, e[0].y}, {e[1].x, e[1].y}, e[0].u, e[1].u, e[0].color, e[1].color, c.blend);
                break;
            }
        }
    }
    target.SetClip(nullptr);
}

// The work of drawing [from, to), measured in whole pictures, with textured pixels counted twice.
// A full-size texture and a plain rectangle over half the picture come to 2.0 + 0.5 = 2.5. An
// empty picture costs 0, which avoids the division.
double DrawList::Cost(size_t from, size_t to, int64_t pictureArea) const {
    if (pictureArea <= 0) return 0;
    double pixels = 0;
    to = std::min(to, commands.size());
    for (size_t i = from; i < to; ++i) {
        const Command& c = commands[i];
        const bool textured = c.op == Op::Texture || (c.op == Op::Geometry && c.texture);
        pixels += static_cast<double>(c.bounds.Area()) * (textured ? 2.0 : 1.0);
    }
    return pixels / static_cast<double>(pictureArea);
}

// --- FrameRecorder -------------------------------------------------------------------------

FrameRecorder::FrameRecorder(DrawBackend& target) : target(target) {
    // Room for a busy round's held calls, so a frame that holds more than any before it does
    // not allocate while it draws.
    held.reserve(512);
    heldVertices.reserve(4096);
}

void FrameRecorder::Begin() {
    // This list holds the frame before the last one. The last frame's list has to stay intact
    // until Finish has compared against it.
    lists[current].Clear();
    clipOn = false;
}

// The pixels a shape may change, limited to the picture and the clip. It may be too large but must
// not be too small: Replay skips calls by it and damage is built from it, so a missed pixel would
// keep old content.
PixelRect FrameRecorder::Cut(float x0, float y0, float x1, float y1) const {
    const int w = target.Width(), h = target.Height();
    PixelRect r{0, 0, w, h};
    // A corner that is not a number could be anywhere: the whole picture.
    if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)) {
        // A pixel is drawn when its centre is inside; one pixel more on every side is generous.
        r = {std::max(0, Floor(std::min(x0, x1)) - 1), std::max(0, Floor(std::min(y0, y1)) - 1),
             std::min(w, Ceil(std::max(x0, x1)) + 1), std::min(h, Ceil(std::max(y0, y1)) + 1)};
    }
    if (clipOn) {
        r.x0 = std::max(r.x0, Floor(clip.x));
        r.y0 = std::max(r.y0, Floor(clip.y));
        r.x1 = std::min(r.x1, Ceil(clip.x + clip.w));
        r.y1 = std::min(r.y1, Ceil(clip.y + clip.h));
    }
    if (r.Empty()) r = {};
    return r;
}

// The reference lasts until the next call is appended to the same list, so each draw method adds
// one command and fills it in before returning.
DrawList::Command& FrameRecorder::Add(DrawList::Op op, BlendMode b) {
    DrawList::Command& c = lists[current].commands.emplace_back();
    c.op = op;
    c.blend = b;
    c.clipped = clipOn;
    if (clipOn) c.clip = clip;
    return c;
}

void FrameRecorder::Clear(Color col) {
    DrawList::Command& c = Add(DrawList::Op::Clear, BlendMode::Alpha);
    c.color = col;
    // Clearing ignores the clip.
    c.bounds = {0, 0, target.Width(), target.Height()};
}

void FrameRecorder::FillRect(const RectF& r, Color col, BlendMode b) {
    DrawList::Command& c = Add(DrawList::Op::Rect, b);
    c.dst = r;
    c.color = col;
    c.bounds = Cut(r.x, r.y, r.x + r.w, r.y + r.h);
}

void FrameRecorder::DrawTexture(const Texture& t, const RectF* src, const RectF& dst, Color tint,
                                float angleDegrees, BlendMode b) {
    DrawList::Command& c = Add(DrawList::Op::Texture, b);
    c.texture = &t;
    c.textureSerial = t.serial();
    c.hasSource = src != nullptr;
    if (src) c.src = *src;
    c.dst = dst;
    c.color = tint;
    c.angle = angleDegrees;
    if (angleDegrees == 0.f) {
        c.bounds = Cut(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
    } else {
        // The turned rectangle's corners, about its centre as the backends turn it.
        const float cx = dst.x + dst.w * 0.5f, cy = dst.y + dst.h * 0.5f;
        const float a = angleDegrees * kDeg2Rad, ca = std::fabs(std::cos(a)), sa = std::fabs(std::sin(a));
        // The half extents of the box around the turned rectangle: 100 by 20 turned by 90 degrees
        // gives hw = 10 and hh = 50. The absolute values cover every quadrant and negative sizes.
        const float hw = (std::fabs(dst.w) * ca + std::fabs(dst.h) * sa) * 0.5f,
                    hh = (std::fabs(dst.w) * sa + std::fabs(dst.h) * ca) * 0.5f;
        c.bounds = Cut(cx - hw, cy - hh, cx + hw, cy + hh);
    }
}

void FrameRecorder::DrawGeometry(const Texture* t, std::span<const Vertex2D> v, std::span<const int> idx,
                                 BlendMode b) {
    DrawList& list = lists[current];
    DrawList::Command& c = Add(DrawList::Op::Geometry, b);
    c.texture = t;
    c.textureSerial = t ? t->serial() : 0;
    c.firstVertex = static_cast<uint32_t>(list.vertices.size());
    c.vertexCount = static_cast<uint32_t>(v.size());
    c.firstIndex = static_cast<uint32_t>(list.indices.size());
    c.indexCount = static_cast<uint32_t>(idx.size());
    list.vertices.insert(list.vertices.end(), v.begin(), v.end());
    // Copied without shifting, so the indices go on counting from the call's own first vertex.
    // That is also what lets two lists be compared byte by byte.
    list.indices.insert(list.indices.end(), idx.begin(), idx.end());
    if (v.empty()) {
        c.bounds = {};
        return;
    }
    float x0 = v[0].x, y0 = v[0].y, x1 = x0, y1 = y0;
    bool finite = true;
    for (const Vertex2D& p : v) {
        // Noted separately because std::min and std::max drop a NaN in their second argument, so
        // the box alone could look finite.
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    c.bounds = finite ? Cut(x0, y0, x1, y1) : Cut(nan, nan, nan, nan);
}

void FrameRecorder::DrawGlow(Vector2 centre, Vector2 radii, Color color, BlendMode b) {
    DrawList::Command& c = Add(DrawList::Op::Glow, b);
    // Centre and radii share the rectangle's four fields; Replay unpacks them in the same order.
    c.dst = {centre.x, centre.y, radii.x, radii.y};
    c.color = color;
    c.bounds = Cut(centre.x - radii.x, centre.y - radii.y, centre.x + radii.x, centre.y + radii.y);
}

void FrameRecorder::DrawBand(Vector2 a, Vector2 b, float halfA, float halfB, Color ca, Color cb, BlendMode blend) {
    DrawList& list = lists[current];
    DrawList::Command& c = Add(DrawList::Op::Band, blend);
    c.firstVertex = static_cast<uint32_t>(list.vertices.size());
    c.vertexCount = 2;
    c.firstIndex = static_cast<uint32_t>(list.indices.size());
    // The two ends travel as vertices with the half width in u, so the comparing, holding and
    // copying of vertices serves bands too.
    list.vertices.push_back({a.x, a.y, ca, halfA, 0});
    list.vertices.push_back({b.x, b.y, cb, halfB, 0});
    // Its ends reach out by their half widths on every side: a box around both.
    const float h = std::max(std::fabs(halfA), std::fabs(halfB));
    const float x0 = std::min(a.x, b.x) - h, y0 = std::min(a.y, b.y) - h, x1 = std::max(a.x, b.x) + h,
                y1 = std::max(a.y, b.y) + h;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    c.bounds = std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)
                   ? Cut(x0, y0, x1, y1)
                   : Cut(nan, nan, nan, nan);
}

// Replaces the clip rather than narrowing the one before. The rectangle is copied, and each call
// recorded from here on carries its own copy.
void FrameRecorder::SetClip(const RectF* r) {
    clipOn = r != nullptr;
    if (r) clip = *r;
}

// Goes straight to the backend instead of into the list, because a recorded call reads the
// texture's serial at once.
std::shared_ptr<Texture> FrameRecorder::CreateTexture(int w, int h, const uint8_t* rgba) {
    return target.CreateTexture(w, h, rgba);
}

std::shared_ptr<Texture> FrameRecorder::CreateReducedTexture(int w, int h, const uint8_t* rgba, int factor) {
    return target.CreateReducedTexture(w, h, rgba, factor);
}

// A trial only: it changes nothing, so FindDamage can look ahead with it. Keep makes the same test
// but also rewrites the call it accepts.
bool FrameRecorder::Matches(size_t j, size_t i) const {
    const DrawList& now = lists[current];
    const DrawList& before = lists[previous];
    return now.Same(j, before, i) || (snap && now.Near(j, before, i, kSnapPixels));
}

// Pairs current call j with previous call i. After a near match the current list describes what is
// on the picture, not what was asked for, so the next frame is measured from the drawn place. With
// a tolerance of 0.25, a call moving 0.1 a frame is held at 0.1 and 0.2 and drawn at 0.3.
bool FrameRecorder::Keep(size_t j, size_t i) {
    DrawList& now = lists[current];
    const DrawList& before = lists[previous];
    if (now.Same(j, before, i)) return true;
    if (!snap || !now.Near(j, before, i, kSnapPixels)) return false;
    // Moved or tinted by less than anybody sees: it stays as it was drawn, and the rest of its
    // move adds up until it shows.
    const DrawList::Command& c = now.At(j);
    // The wanted call and its vertices must be saved before Take overwrites them, since CatchUp
    // may put them back.
    held.push_back({j, c, static_cast<uint32_t>(heldVertices.size())});
    if (c.op == DrawList::Op::Geometry || c.op == DrawList::Op::Band) {
        const auto v = now.Vertices(c);
        heldVertices.insert(heldVertices.end(), v.begin(), v.end());
    }
    now.Take(j, before, i);
    ++heldBack;
    return true;
}

// Has to run after the damage is known and before anything at or past from is replayed. It empties
// the held calls, so it works once a frame.
void FrameRecorder::CatchUp(size_t from, bool everywhere) {
    // A call held back that is drawn anyway, where it was and where it is (inside the damage,
    // or everywhere in a whole frame), is drawn where it is: it costs nothing now, and the
    // pieces of one moving thing (a button's glow, face and label) then catch up together
    // rather than one frame each. Calls the kept picture stands for stay as they were.
    const auto inside = [this, everywhere](const PixelRect& r) {
        if (everywhere || r.Empty()) return true;
        // One rectangle must contain the whole call. With damage {0,0,50,50}, a call at
        // {45,10,55,20} stays held: its right half is not redrawn, and drawing the rest at a new
        // place would tear it.
        for (const PixelRect& d : damage.Rects())
            if (r.x0 >= d.x0 && r.y0 >= d.y0 && r.x1 <= d.x1 && r.y1 <= d.y1) return true;
        return false;
    };
    DrawList& now = lists[current];
    for (const Held& h : held) {
        DrawList::Command& c = now.commands[h.index];
        if (h.index < from || !inside(c.bounds) || !inside(h.command.bounds)) continue;
        --heldBack;
        c = h.command;
        // The saved command still has its own offsets in the current list, so the vertices go back
        // where they were recorded.
        if (c.op == DrawList::Op::Geometry || c.op == DrawList::Op::Band)
            std::copy_n(heldVertices.begin() + h.firstVertex, c.vertexCount, now.vertices.begin() + c.firstVertex);
    }
    held.clear();
}

// Counts the calls from the start that both frames share. Keep may hold some of them back, so this
// belongs after snap is settled and the held calls are cleared.
size_t FrameRecorder::CommonHead() {
    const size_t n = lists[previous].Size(), m = lists[current].Size();
    size_t head = 0;
    while (head < n && head < m && Keep(head, head)) ++head;
    return head;
}

// Matches the shared end, then walks the calls between. With B C D before and X B Y D now, D is
// the tail, X is damage as a newcomer, B is kept, and C and Y are damage where each one lies.
void FrameRecorder::FindDamage(size_t head) {
    const DrawList& now = lists[current];
    const DrawList& before = lists[previous];
    const size_t n = before.Size(), m = now.Size();
    // The tail stops short of the head, or a call could be counted in both: with A A before and A
    // A A now the head is 2 and the tail 0, which leaves one new A as damage.
    size_t tail = 0;
    while (tail < n - head && tail < m - head && Keep(m - 1 - tail, n - 1 - tail)) ++tail;
    const size_t oldEnd = n - tail, newEnd = m - tail;
    // The calls between are lined up in order: a pair of the same call stays, a call that came,
    // went or changed is damage where it was and where it is. A pixel that no such call touches
    // sees the same calls in the same order as before, so it keeps its value.
    size_t i = head, j = head;
    while (i < oldEnd && j < newEnd) {
        if (Keep(j, i)) {
            ++i;
            ++j;
            continue;
        }
        // The nearest call ahead on either side that lines up again (a label or a particle more
        // or less shifts the rest of the list).
        size_t cameFor = 0, wentFor = 0;
        for (size_t k = 1; k <= kLookAhead && j + k < newEnd; ++k)
            if (Matches(j + k, i)) {
                cameFor = k;
                break;
            }
        for (size_t k = 1; k <= kLookAhead && i + k < oldEnd; ++k)
            if (Matches(j, i + k)) {
                wentFor = k;
                break;
            }
        // The shorter skip wins, and on a tie the new calls are passed over. The pair that lined
        // up is not consumed here; the next round gives it to Keep.
        if (cameFor && (!wentFor || cameFor <= wentFor)) {
            for (; cameFor; --cameFor) damage.Add(now.At(j++).bounds);
        } else if (wentFor) {
            for (; wentFor; --wentFor) damage.Add(before.At(i++).bounds);
        } else {
            damage.Add(before.At(i++).bounds);
            damage.Add(now.At(j++).bounds);
        }
    }
    // At most one of these two loops has anything left to do.
    for (; i < oldEnd; ++i) damage.Add(before.At(i).bounds);
    for (; j < newEnd; ++j) damage.Add(now.At(j).bounds);
}

// Lays the ground for a replay and returns the first call still to be drawn. If the copy cannot be
// restored it is forgotten and the picture starts from black at call 0. Callers set the scissor
// beforehand.
size_t FrameRecorder::StartFromKept() {
    if (kept && (tinted ? target.RestoreCopyTinted(tint) : target.RestoreCopy())) {
        keptUsed = true;
        return kept;
    }
    kept = 0;
    target.Clear(Color::Black());
    return 0;
}

void FrameRecorder::ReleaseKept() {
    target.DropCopy();
    kept = 0;
    keptIdle = 0;
}

// If the last kept call covers the picture by the backend's judgement, a copy of it is put aside,
// so the kept picture can outlive changes in the calls before it. Otherwise keptCover stays empty
// and the kept picture depends on the shared head. Needs kept to be at least 1.
void FrameRecorder::KeepCover() {
    keptCover.Clear();
    const DrawList& now = lists[current];
    const DrawList::Command& c = now.At(kept - 1);
    if (c.op != DrawList::Op::Geometry || c.clipped ||
        !target.CoversUntinted(c.texture, now.Vertices(c), now.Indices(c), c.blend))
        return;
    DrawList::Command& own = keptCover.commands.emplace_back(c);
    // The copy's vertices and indices are alone in their arrays, so its offsets start at 0.
    own.firstVertex = 0;
    own.firstIndex = 0;
    const auto v = now.Vertices(c);
    const auto idx = now.Indices(c);
    keptCover.vertices.assign(v.begin(), v.end());
    keptCover.indices.assign(idx.begin(), idx.end());
}

// Looks for the cover at the same position in the current list, with any single colour. On success
// tinted and tint tell StartFromKept how to restore the copy; on failure they are left alone.
bool FrameRecorder::CoverStillKept() {
    const DrawList& now = lists[current];
    if (keptCover.Size() != 1 || now.Size() < kept) return false;
    Color c;
    if (!now.SameButTint(kept - 1, keptCover, 0, c)) return false;
    // Kept untinted, so its own colour puts it back as it is.
    tinted = !SameBits(c, keptCover.Vertices(keptCover.At(0))[0].color);
    tint = c;
    return true;
}

// Each rectangle is built up again from the kept picture or from black, not just from the changed
// calls, because blended calls need what lies beneath them.
void FrameRecorder::DrawDamage() {
    const DrawList& now = lists[current];
    for (const PixelRect& r : damage.Rects()) {
        target.SetScissor(&r);
        target.SetClip(nullptr);
        now.Replay(target, &r, StartFromKept());
    }
    target.SetScissor(nullptr);
}

// Draws the whole picture strip by strip, replaying for each strip only the calls that meet it.
void FrameRecorder::DrawInBands() {
    const DrawList& now = lists[current];
    const int w = target.Width(), h = target.Height();
    // As many rows as fit kBandBytes at four bytes a pixel, but at least 32. With 768000 bytes and
    // a width of 1920, that is 768000 / 7680 = 100 rows. The last band may be shorter.
    const int rows = bandRows > 0 ? bandRows
                                  : std::max(32, static_cast<int>(kBandBytes / (sizeof(uint32_t) * std::max(1, w))));
    for (int y = 0; y < h; y += rows) {
        const PixelRect band{0, y, w, std::min(h, y + rows)};
        target.SetScissor(&band);
        target.SetClip(nullptr);
        now.Replay(target, &band, StartFromKept());
    }
    target.SetScissor(nullptr);
}

// Compares, draws and makes this frame the previous one. The order matters: the head decides
// whether the kept picture still holds, the damage decides between parts and whole, and held calls
// catch up only once that is known.
void FrameRecorder::Finish() {
    const int w = target.Width(), h = target.Height();
    const bool keeps = target.PictureStamp() != 0;
    // A stamp other than the one noted after the last drawing means the picture is no longer what
    // the previous list left, so nothing on it can be reused. A stamp of 0 means the backend keeps
    // no picture between frames.
    bool all = invalid || w != lastWidth || h != lastHeight || (keeps && target.PictureStamp() != stampAfterDraw);
    damage.Reset();
    drawn = true;
    whole = false;
    keptUsed = false;
    held.clear();
    heldVertices.clear();
    heldBack = 0;
    // A frame drawn whole on purpose (a screenshot, an exposed window) is drawn exactly.
    if (invalid) snap = false;
    // The kept picture stands for calls this frame shares with the last, which shared them with
    // the one before, back to the frame it was taken in.
    const bool sameSize = w == lastWidth && h == lastHeight;
    const size_t head = sameSize ? CommonHead() : 0;
    // A kept cover is checked against the call it was kept for, which holds whatever the
    // frames between drew; else the chain must hold. Its memory stays for the next one (a flash
    // over the background passes).
    tinted = false;
    // Without a cover the kept calls must all lie in the head: with kept at 40, a head of 55 is
    // enough and a head of 39 is not.
    if (kept > 0 && (!sameSize || (!keptCover.commands.empty() ? !CoverStillKept() : kept > head))) kept = 0;
    if (!all) {
        FindDamage(head);
        // With no damage nothing is drawn, even on a backend that keeps no picture, and held calls
        // stay where they were last drawn.
        if (damage.Empty())
            drawn = false;
        else if (!keeps || static_cast<double>(damage.Area()) > kWholeShare * w * h)
            all = true;
        else
            CatchUp(kept, false);
    }
    if (all) {
        damage.Reset();
        damage.Add({0, 0, w, h});
        whole = true;
        target.SetScissor(nullptr);
        target.SetClip(nullptr);
        const DrawList& now = lists[current];
        // Bands are the usual way for a whole frame. They are passed over when a longer start is
        // worth keeping, because KeepCopy needs that start drawn over the full picture before any
        // later call.
        if (keeps && !(head > kept && now.Cost(kept, head, int64_t{w} * h) >= kKeepCost)) {
            CatchUp(kept, true);
            DrawInBands();
        } else {
            size_t from = StartFromKept();
            // Uses from rather than the earlier kept, since a failed restore has just set that to
            // 0. Doing it before the replay means a new copy holds the caught-up positions, the
            // same as the list says.
            CatchUp(from, true);
            // A longer shared start that is dear to draw: drawn once more, then kept.
            if (keeps && head > from && now.Cost(from, head, int64_t{w} * h) >= kKeepCost) {
                now.Replay(target, nullptr, from, head);
                // The head is on the picture whether or not the copy succeeds, so drawing goes on
                // after it either way.
                from = head;
                if (target.KeepCopy()) {
                    kept = head;
                    keptUsed = true;
                    KeepCover();
                }
            }
            now.Replay(target, nullptr, from);
        }
    } else if (drawn) {
        DrawDamage();
    }
    // Frames that draw nothing count as idle too, so a still picture also gives up its copy after
    // kKeepIdleFrames.
    if (keptUsed)
        keptIdle = 0;
    else if (++keptIdle == kKeepIdleFrames)
        ReleaseKept();
    // Read after the drawing, which may itself change the stamp. invalid and snap last for one
    // frame and must be asked for again.
    stampAfterDraw = target.PictureStamp();
    invalid = false;
    snap = false;
    lastWidth = w;
    lastHeight = h;
    std::swap(current, previous);
}

// Draws the last finished frame from black, without the kept copy, which belongs to the recorder's
// own target. Calls held back appear where they were drawn. The list has plain pointers to
// textures, so those must still exist.
void FrameRecorder::ReplayWhole(DrawBackend& other) const {
    other.SetScissor(nullptr);
    other.SetClip(nullptr);
    other.Clear(Color::Black());
    lists[previous].Replay(other, nullptr);
}

}  // namespace Engine
