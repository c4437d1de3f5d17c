#pragma once
#include "platform/core/math.h"

namespace Engine {

class SceneObject;

// Position, rotation and scale of a scene object relative to its parent. The hierarchy itself
// (who owns whom) lives in SceneObject; a Transform is always embedded in one.
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Vector3 localPosition{};
    Quaternion localRotation = Quaternion::Identity();
    Vector3 localScale = Vector3::One();

    SceneObject& gameObject() const { return owner; }
    Transform* parent() const;
    int childCount() const;
    Transform& GetChild(int index) const;
    // worldPositionStays keeps the world position, rotation and scale as they were.
    void SetParent(Transform* newParent, bool worldPositionStays = true);

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 lossyScale() const;

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    // Turns +z towards the target.
    void LookAt(Vector3 worldTarget, Vector3 up = {0, 1, 0});
    void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }

private:
    SceneObject& owner;
};

}  // namespace Engine
