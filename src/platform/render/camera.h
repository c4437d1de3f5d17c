#pragma once
#include <cmath>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace Engine {

// World axes of the play field: x to the right across the lane (the lane spans about -0.65..0.65),
// y along the lane away from the player (tiles come down it from large y towards the hit line
// near y = 0), z up. A camera looks along its local +z with its local +y as screen-up, which is
// what Transform::LookAt gives with up = (0, 0, 1); see Camera::LookAt.

// One frame's projection of a camera onto an output of a given size. Screen coordinates are
// output pixels, y down, as DrawBackend uses them.
struct CameraView {
    Vector3 eye{};
    Vector3 right{1, 0, 0};
    Vector3 up{0, 0, 1};
    Vector3 forward{0, 1, 0};
    float focal = 1.f;  // pixels per unit of sideways offset at depth 1
    float centerX = 0.f, centerY = 0.f;
    float nearClip = 0.05f, farClip = 200.f;
    int width = 0, height = 0;

    // x right, y up, z depth along the view direction.
    Vector3 ToView(Vector3 world) const {
        const Vector3 d = world - eye;
        return {Vector3::Dot(d, right), Vector3::Dot(d, up), Vector3::Dot(d, forward)};
    }
    // A view-space point in front of the near plane to screen pixels.
    Vector2 Project(Vector3 view) const {
        return {centerX + view.x * focal / view.z, centerY - view.y * focal / view.z};
    }
    // False when the point is behind the near plane (out is then left alone).
    bool WorldToScreen(Vector3 world, Vector2& out) const {
        const Vector3 v = ToView(world);
        if (v.z < nearClip) return false;
        out = Project(v);
        return true;
    }
    // Screen y of the ground's horizon (where level directions vanish); a camera looking
    // straight up or down has none and gives the screen's top or bottom.
    float HorizonY() const {
        const float f = std::sqrt(forward.x * forward.x + forward.y * forward.y);
        if (f < 1e-4f) return forward.z > 0 ? static_cast<float>(height) : 0.f;
        // The level direction under the view direction.
        const Vector3 d{forward.x / f, forward.y / f, 0.f};
        const float z = Vector3::Dot(d, forward), y = Vector3::Dot(d, up);
        return z > 1e-4f ? centerY - y * focal / z : (y > 0 ? 0.f : static_cast<float>(height));
    }
    // How many pixels one world unit spans at a depth, for sizes that shrink with distance.
    float PixelsPerUnit(float depth) const { return depth > 1e-6f ? focal / depth : 0.f; }
};

class Camera : public Component {
public:
    float fieldOfView = 55.f;  // vertical, degrees
    float nearClip = 0.05f;
    float farClip = 200.f;
    // Painted behind everything: the sky from the top of the screen down to the horizon, then
    // the ground from the horizon to the bottom.
    Color backgroundTop = Color::Hex(0x05021a);
    Color horizonColor = Color::Hex(0x3a0f5e);
    Color backgroundBottom = Color::Hex(0x0a0418);
    // Colours mix towards fogColor between fogStart and fogEnd (depth in world units), so the
    // lane melts into the horizon. fogEnd <= fogStart turns fog off.
    Color fogColor = Color::Hex(0x3a0f5e);
    float fogStart = 10.f;
    float fogEnd = 45.f;
    // The enabled camera with the highest depth draws the world (the latest enabled on a tie).
    int depth = 0;

    static Camera* Main();

    CameraView View(int width, int height) const;
    // A world point to output pixels of the current display (the 1080 x 1920 reference canvas
    // when nothing draws); false behind the camera.
    bool WorldToScreenPoint(Vector3 world, Vector2& screen) const;
    // Turns the camera towards a world point, keeping world z up on screen.
    void LookAt(Vector3 target) { transform().LookAt(target, {0, 0, 1}); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    uint64_t enableSerial = 0;
};

}  // namespace Engine
