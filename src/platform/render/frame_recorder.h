#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/render/draw_backend.h"

namespace Engine {

// The pixels of a frame that may differ from the last one drawn: a few rectangles, merged when
// they touch or when there are too many.
class Damage {
public:
    static constexpr int kMaxRects = 8;

    void Reset() { count = 0; }
    // Adds r (already cut to the picture); empty rectangles add nothing.
    void Add(PixelRect r);
    std::span<const PixelRect> Rects() const { return {rects.data(), static_cast<size_t>(count)}; }
    int64_t Area() const;
    bool Empty() const { return count == 0; }

private:
    std::array<PixelRect, kMaxRects + 1> rects{};
    int count = 0;
};

// The draw calls of one frame, kept so the next frame can be compared with them. Every call
// keeps its pixel bounds: nothing it draws falls outside them.
class DrawList {
public:
    enum class Op : uint8_t { Clear, Rect, Texture, Geometry, Glow, Band };
    struct Command {
        Op op = Op::Clear;
        BlendMode blend = BlendMode::Alpha;
        bool clipped = false;
        bool hasSource = false;
        RectF clip;
        RectF dst;  // FillRect's rectangle, DrawTexture's destination, a glow's centre and radii
        RectF src;
        Color color;
        float angle = 0.f;
        const Texture* texture = nullptr;
        uint64_t textureSerial = 0;
        // A band's two ends are two vertices, each with its half width as u.
        uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        PixelRect bounds;
    };

    void Clear();
    size_t Size() const { return commands.size(); }
    const Command& At(size_t i) const { return commands[i]; }
    std::span<const Vertex2D> Vertices(const Command& c) const { return {vertices.data() + c.firstVertex, c.vertexCount}; }
    std::span<const int> Indices(const Command& c) const { return {indices.data() + c.firstIndex, c.indexCount}; }
    // Same call with the same data: draws the same pixels over the same picture.
    bool Same(size_t i, const DrawList& other, size_t j) const;
    // The same call moved by at most `pixels`, with colours within half a level: it would draw
    // what nobody can tell from the other's pixels.
    bool Near(size_t i, const DrawList& other, size_t j, float pixels) const;
    // Same but for one colour on every vertex of call i (a geometry call), which `tint` gets.
    bool SameButTint(size_t i, const DrawList& other, size_t j, Color& tint) const;
    // Call i becomes other's call j (Near ones only: the same number of vertices).
    void Take(size_t i, const DrawList& other, size_t j);
    // How far a texture coordinate may move, in texels, for Near.
    static constexpr float kUvTexels = 0.05f;

    // Draws the calls [from, to) whose bounds meet `only` (all with null) onto a backend.
    void Replay(DrawBackend& target, const PixelRect* only, size_t from = 0, size_t to = SIZE_MAX) const;
    // Roughly what drawing the calls [from, to) costs, in pictures' worth of pixels (textured
    // pixels count double).
    double Cost(size_t from, size_t to, int64_t pictureArea) const;

    std::vector<Command> commands;
    std::vector<Vertex2D> vertices;
    std::vector<int> indices;
};

// The backend render passes draw into: it records their calls for a target backend, then draws
// only what changed since the frame before. The target's textures, size and texture making are
// passed through. One recorder serves one target (text and shape caches key their textures by
// the backend they are given).
class FrameRecorder final : public DrawBackend {
public:
    explicit FrameRecorder(DrawBackend& target);

    DrawBackend& Target() const { return target; }

    // Starts recording a frame.
    void Begin();
    // Ends it and draws onto the target what differs from the last frame drawn: nothing when
    // nothing does, the damaged rectangles of a target that keeps its picture, else everything.
    void Finish();
    // The next frame is drawn whole (the picture was resized, exposed or drawn over).
    void Invalidate() { invalid = true; }
    // This frame follows the last one drawn directly: a call that moved less than kSnapPixels
    // since then is drawn where it was (a slow pulse redraws a few times a second, not at every
    // frame). Only for the frame after it is set.
    void AllowSnap() { snap = true; }

    // What the last Finish did.
    bool LastDrawn() const { return drawn; }
    bool LastWhole() const { return whole; }
    // Calls of the last frame drawn as they were the frame before (they moved too little yet).
    bool LastHeldBack() const { return heldBack > 0; }
    uint64_t LastStamp() const { return stampAfterDraw; }
    // The rectangles drawn (the whole picture when drawn whole; none when not drawn).
    std::span<const PixelRect> LastRects() const { return damage.Rects(); }
    // Draws the last frame whole onto another backend of the same size (checks, screenshots).
    void ReplayWhole(DrawBackend& other) const;
    const DrawList& Last() const { return lists[previous]; }

    int Width() const override { return target.Width(); }
    int Height() const override { return target.Height(); }
    void Clear(Color c) override;
    void FillRect(const RectF& r, Color c, BlendMode b = BlendMode::Alpha) override;
    void DrawTexture(const Texture& t, const RectF* src, const RectF& dst, Color tint, float angleDegrees = 0,
                     BlendMode b = BlendMode::Alpha) override;
    void DrawGeometry(const Texture* t, std::span<const Vertex2D> v, std::span<const int> indices,
                      BlendMode b = BlendMode::Alpha) override;
    void SetClip(const RectF* r) override;
    bool DrawsGlows() const override { return target.DrawsGlows(); }
    void DrawGlow(Vector2 centre, Vector2 radii, Color color, BlendMode b) override;
    bool DrawsBands() const override { return target.DrawsBands(); }
    void DrawBand(Vector2 a, Vector2 b, float halfA, float halfB, Color ca, Color cb, BlendMode blend) override;
    std::shared_ptr<Texture> CreateTexture(int w, int h, const uint8_t* rgba) override;
    std::shared_ptr<Texture> CreateReducedTexture(int w, int h, const uint8_t* rgba, int factor) override;

    // Beyond this share of the picture, one whole redraw costs less than the rectangles.
    static constexpr double kWholeShare = 0.6;
    // How far ahead the comparison looks for calls that line up again.
    static constexpr size_t kLookAhead = 12;
    // A move smaller than this, in pixels, is not drawn until it adds up to more.
    static constexpr float kSnapPixels = 0.25f;
    // First calls shared with the last frame that cost more than this many pictures' worth of
    // pixels are not drawn again: the picture after them is kept aside (a round's background).
    static constexpr double kKeepCost = 2.0;
    // A kept picture (or its memory) unused for this many frames is let go: it is a whole picture.
    static constexpr int kKeepIdleFrames = 120;

    // How many of this frame's first calls the kept picture stands for (0: none kept).
    size_t KeptCalls() const { return kept; }
    // The last of them was a cover drawn with another tint than when it was kept: the kept
    // picture was put back tinted.
    bool KeptTinted() const { return kept > 0 && tinted; }

    // A kept picture redrawn whole is drawn a band of rows at a time, each band all its calls
    // before the next, so the band stays in the processor's cache; a band is about this much
    // picture.
    static constexpr size_t kBandBytes = size_t{1} << 20;
    // Rows per band instead (tests; 0: by kBandBytes).
    void SetBandRows(int rows) { bandRows = rows; }

private:
    DrawList::Command& Add(DrawList::Op op, BlendMode b);
    PixelRect Cut(float x0, float y0, float x1, float y1) const;
    bool Matches(size_t j, size_t i) const;
    bool Keep(size_t j, size_t i);
    // Held calls from `from` on, drawn anyway, are drawn where they are after all.
    void CatchUp(size_t from, bool everywhere);
    size_t CommonHead();
    void FindDamage(size_t head);
    void DrawDamage();
    // Starts a drawing from the kept picture (inside the scissor) when there is one: the index
    // of the first call still to draw; else clears and says 0.
    size_t StartFromKept();
    void DrawInBands();
    // Lets the kept picture's memory go.
    void ReleaseKept();
    // Whether the kept picture, put back as it is or tinted, still stands for this frame's
    // first `kept` calls, though the chain of frames that shared them broke: its last call
    // covers the picture, and this frame draws it again but for its tint.
    bool CoverStillKept();
    // Notes the kept picture's last call when it is such a cover.
    void KeepCover();

    DrawBackend& target;
    DrawList lists[2];
    int current = 0, previous = 1;
    bool clipOn = false;
    RectF clip;
    bool invalid = true;
    bool snap = false;
    bool drawn = false, whole = false;
    int lastWidth = 0, lastHeight = 0;
    uint64_t stampAfterDraw = 0;
    Damage damage;
    size_t kept = 0;
    int keptIdle = 0;
    bool keptUsed = false;
    // The kept picture's last call, when it covers the picture untinted (else empty).
    DrawList keptCover;
    bool tinted = false;
    Color tint;
    // The calls of this frame drawn as they were last frame, with what they would have drawn.
    struct Held {
        size_t index;
        DrawList::Command command;
        uint32_t firstVertex;  // in heldVertices
    };
    std::vector<Held> held;
    std::vector<Vertex2D> heldVertices;
    int heldBack = 0;
    int bandRows = 0;
};

}  // namespace Engine
