#pragma once

namespace Engine {

class Canvas;
class DrawBackend;

// The UI pass: every enabled root canvas in sorting order, each object after its parent and
// its earlier siblings, canvas groups multiplying alpha down and rect masks clipping.
class UiRenderer {
public:
    static void DrawAll(DrawBackend& backend);
    static void DrawCanvas(DrawBackend& backend, Canvas& canvas);
    // Graphics drawn by the last DrawAll (those culled by a mask are not counted).
    static int LastDrawCount();
};

}  // namespace Engine
