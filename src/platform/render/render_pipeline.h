#pragma once
#include <functional>
#include <span>

#include "platform/render/draw_backend.h"

namespace Engine {

// The ordered draw passes of a frame. Passes run in ascending order inside the World's Render
// stage, with the current backend: the world pass is order 0, the UI canvas pass order 100.
// Passes are dropped at World::Shutdown.
class RenderPipeline {
public:
    static constexpr int WorldPassOrder = 0;
    static constexpr int UiPassOrder = 100;

    // Passes of equal order run in the order they were added.
    static void AddPass(int order, std::function<void(DrawBackend&)> pass);
    // Runs every pass now (the Render stage hook calls this; tools and tests may too).
    // Does nothing when no backend is current.
    static void RenderFrame();
    static int PassCount();
    // A headless run that nobody looks at skips drawing; frames still run everything else.
    static void SetEnabled(bool enabled);
    static bool Enabled();

    // What the last RenderFrame drew. A frame whose draw calls are the same as the last one's
    // draws nothing (and need not be shown); a backend that keeps its picture gets only the
    // rectangles where they differ, every other one the whole frame.
    struct FrameDamage {
        bool drawn = false;
        bool whole = false;
        // Something moved too little to be drawn yet: the picture is still changing.
        bool heldBack = false;
        std::span<const PixelRect> rects;  // the whole picture when whole
        uint64_t frame = 0;                // counts the frames rendered: 0 before the first
        uint64_t stamp = 0;                // the backend's PictureStamp once it was drawn
    };
    static FrameDamage LastFrame();
    // The next frame is drawn whole: the picture was lost, resized or must be read back.
    static void Invalidate();
    // Tests: after every frame, the same frame is drawn whole onto this backend too (null: off).
    static void SetCheckBackend(DrawBackend* reference);
};

}  // namespace Engine
