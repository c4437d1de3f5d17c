#pragma once
#include <span>

#include "platform/render/camera.h"
#include "platform/render/draw_backend.h"
#include "platform/render/geometry_batch.h"

namespace Engine {

struct WorldVertex {
    Vector3 position;
    Color color = Color::White();
    float u = 0.f, v = 0.f;
};

// What a renderer draws with during the world pass: the camera's projection, fog and a shared
// batch. World geometry is clipped at the near plane and drawn as flat-shaded triangles;
// screen geometry is in output pixels.
class RenderContext {
public:
    // The reference canvas the screen-space renderers are laid out on.
    static constexpr float ReferenceWidth = 1080.f;
    static constexpr float ReferenceHeight = 1920.f;
    static constexpr int MaxPolygonVertices = 12;
    // Glows at least this large (pixels) go whole to a backend that draws glows itself; smaller
    // ones are a few triangles and stay in the batch.
    static constexpr float kOwnGlowRadius = 12.f;
    // The same for soft bands running down the picture over at least this many rows.
    static constexpr float kOwnBandPixels = 12.f;

    RenderContext(DrawBackend& backend, GeometryBatch& batch, const Camera* camera);

    DrawBackend& Backend() const { return backend; }
    bool HasCamera() const { return camera != nullptr; }
    const Camera* ActiveCamera() const { return camera; }
    const CameraView& View() const { return view; }
    // Output pixels per reference pixel.
    float ReferenceScale() const { return referenceScale; }
    // Reference canvas (origin at the centre, y up) to output pixels.
    Vector2 ReferenceToScreen(Vector2 p) const;
    float Depth(Vector3 world) const { return view.ToView(world).z; }

    // Convex polygon, at most MaxPolygonVertices corners.
    void DrawPolygon(std::span<const WorldVertex> polygon, const Texture* texture, BlendMode blend);
    // A camera-facing rectangle of world size, turned by angle on screen.
    void DrawBillboard(Vector3 center, Vector2 size, float angleDegrees, Color color, const Texture* texture,
                       BlendMode blend);
    // A soft round light: full colour in the middle fading to nothing at the rim, of the same
    // profile as Textures::Glow but drawn as shaded triangles, which costs far less to fill.
    void DrawGlow(Vector3 center, Vector2 size, Color color, BlendMode blend = BlendMode::Additive);
    // The same on the screen: centre and radii in output pixels.
    void DrawScreenGlow(Vector2 center, Vector2 radii, Color color, BlendMode blend = BlendMode::Additive);
    // A band from a to b, widthA/widthB world units wide at each end. A soft band fades to
    // nothing at its sides and reads as a line of light.
    void DrawLine(Vector3 a, Vector3 b, float widthA, float widthB, Color colorA, Color colorB,
                  BlendMode blend, bool soft = false);
    // Output-pixel geometry, drawn in order with everything else.
    void DrawScreen(const Texture* texture, BlendMode blend, std::span<const Vertex2D> vertices,
                    std::span<const int> indices);

    // Colour after fog at a depth.
    Color Fog(Color c, float depth, BlendMode blend) const;
    void Flush() { batch.Flush(); }

private:
    DrawBackend& backend;
    GeometryBatch& batch;
    const Camera* camera;
    CameraView view;
    float referenceScale = 1.f;
    bool fogOn = false;
    float fogStart = 0.f, fogInvRange = 0.f;
    Color fogColor;
};

}  // namespace Engine
