/*
 * Computes a collider's world box and keeps it listed in PhysicsWorld only while enabled.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world.h"

namespace Engine {

Collider::Box Collider::WorldBox() const {
    const Transform& t = transform();
    Vector3 s = t.lossyScale();
    // A mirrored (negative) scale must not swap min and max: size 2 at scale -3 gives half 3.
    Vector3 half{std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f, std::fabs(size.z * s.z) * 0.5f};
    Vector3 c = t.TransformPoint(center);
    return {c - half, c + half};
}

void Collider::OnEnable() {
    // Stops the next step from sweeping from where a reused collider was before.
    fresh = true;
    PhysicsWorld::Add(this);
}

void Collider::OnDisable() { PhysicsWorld::Remove(this); }

}  // namespace Engine
