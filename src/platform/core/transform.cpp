/*
 * Works out world positions, rotations and scales by walking up the parent chain at each call;
 * nothing is cached, so a changed local value shows at once in the whole subtree. The setters turn
 * a world value into the parent's space and store it locally. SetParent moves ownership between
 * scene objects and can then rebuild the local values from the world ones.
 */
#include "platform/core/transform.h"

#include "platform/core/scene_object.h"

namespace Engine {

Transform* Transform::parent() const {
    return owner.parentObject ? &owner.parentObject->transform() : nullptr;
}

int Transform::childCount() const { return static_cast<int>(owner.childList.size()); }

Transform& Transform::GetChild(int index) const { return owner.childList.at(index)->transform(); }

Vector3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->TransformPoint(localPosition) : localPosition;
}

Quaternion Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * localRotation : localRotation;
}

Vector3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? Vector3::Scale(p->lossyScale(), localScale) : localScale;
}

// Scale, then rotate, then move. With this transform at x 10, scale 2 and no rotation, local x 3
// becomes 10 + 2 * 3 = 16.
Vector3 Transform::TransformPoint(Vector3 local) const {
    return position() + rotation() * Vector3::Scale(lossyScale(), local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 d = rotation().Inverse() * (world - position());
    Vector3 s = lossyScale();
    // An axis scaled to 0 has lost its coordinate, so it reads 0 instead of dividing by zero.
    auto safe = [](float v, float k) { return k != 0 ? v / k : 0.f; };
    return {safe(d.x, s.x), safe(d.y, s.y), safe(d.z, s.z)};
}

void Transform::SetPosition(Vector3 world) {
    const Transform* p = parent();
    localPosition = p ? p->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(Quaternion world) {
    const Transform* p = parent();
    localRotation = p ? p->rotation().Inverse() * world : world;
}

void Transform::LookAt(Vector3 worldTarget, Vector3 up) {
    Vector3 dir = worldTarget - position();
    if (dir.Length() < 1e-6f) return;
    SetRotation(Quaternion::LookRotation(dir, up));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    SceneObject* np = newParent ? &newParent->gameObject() : nullptr;
    if (np == owner.parentObject) return;
    // A parent may not become its own descendant.
    for (SceneObject* a = np; a; a = a->parentObject)
        if (a == &owner) return;
    // Taken before Detach, since these read the old parent chain.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    auto self = owner.Detach();
    if (np) {
        np->AdoptAsChild(std::move(self));
    } else {
        Scene* s = owner.owningScene;
        owner.parentObject = nullptr;
        SceneObject::AdoptAsRoot(s, std::move(self));
    }
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        const Transform* p = parent();
        Vector3 ps = p ? p->lossyScale() : Vector3::One();
        // World scale 6 under a parent of scale 2 gives local 3; under a parent of scale 0 the
        // world value is kept.
        auto safe = [](float v, float k) { return k != 0 ? v / k : v; };
        localScale = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
    }
    // A root counts as having an active parent.
    owner.RefreshActive(np ? np->activeInHierarchy() : true);
}

}  // namespace Engine
