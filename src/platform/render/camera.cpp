/*
 * Keeps the list of enabled cameras, picks the one that draws the world, and turns a camera's
 * transform and lens settings into the CameraView that does the projecting. Enabling a camera also
 * installs the world pass.
 */
#include "platform/render/camera.h"

#include <cmath>
#include <vector>

#include "platform/core/reset_list.h"
#include "platform/render/draw_backend.h"
#include "platform/render/world_pass.h"

namespace Engine {
namespace {

struct Registry {
    std::vector<Camera*> cameras;
    uint64_t serial = 0;
};

Registry& R() {
    static Registry r;
    return r;
}

// The list and the serial restart together, so serials are compared only between cameras enabled
// since the same reset.
[[maybe_unused]] const bool registered = ResetList::Add([] { R() = Registry{}; });

}  // namespace

void Camera::OnEnable() {
    WorldPass::Install();
    enableSerial = ++R().serial;
    R().cameras.push_back(this);
}

void Camera::OnDisable() {
    std::erase(R().cameras, this);
}

// Null when no camera is enabled. Depth decides before the serial, so an older camera at depth 1
// beats a newer one at depth 0.
Camera* Camera::Main() {
    Camera* best = nullptr;
    for (Camera* c : R().cameras)
        if (!best || c->depth > best->depth ||
            (c->depth == best->depth && c->enableSerial > best->enableSerial))
            best = c;
    return best;
}

CameraView Camera::View(int width, int height) const {
    CameraView v;
    const Transform& t = transform();
    const Quaternion q = t.rotation();
    v.eye = t.position();
    v.forward = (q * Vector3{0, 0, 1}).Normalized();
    v.up = (q * Vector3{0, 1, 0}).Normalized();
    // Right-handed: forward x up points right on screen.
    v.right = Vector3::Cross(v.forward, v.up).Normalized();
    v.width = width;
    v.height = height;
    v.centerX = width * 0.5f;
    v.centerY = height * 0.5f;
    const float halfFov = Mathf::Clamp(fieldOfView, 1.f, 179.f) * 0.5f * kDeg2Rad;
    // Half the height over the tangent of half the angle: 90 degrees at 1920 pixels gives 960. The
    // clamp above keeps the tangent positive and finite.
    v.focal = height * 0.5f / std::tan(halfFov);
    // Project divides by depth, so the near plane must stay in front of the eye, and the far plane
    // beyond it.
    v.nearClip = std::max(1e-4f, nearClip);
    v.farClip = std::max(v.nearClip * 2.f, farClip);
    return v;
}

bool Camera::WorldToScreenPoint(Vector3 world, Vector2& screen) const {
    const DrawBackend* b = DrawBackend::Current();
    const CameraView v = b ? View(b->Width(), b->Height()) : View(1080, 1920);
    return v.WorldToScreen(world, screen);
}

}  // namespace Engine
