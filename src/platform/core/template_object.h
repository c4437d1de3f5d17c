#pragma once
#include <functional>
#include <string>

#include "platform/core/math.h"

namespace Engine {

class SceneObject;
class Transform;

// A recipe for a scene-object hierarchy. Spawning runs the recipe on a new, inactive object,
// then gives it the template's active flag, so every component of the copy wakes together.
// Pools key their pools by the address of the template.
struct Template {
    std::string name;
    std::function<void(SceneObject&)> build;
    bool active = true;
};

// Templates kept by name, as a game keeps prefabs among its resources: the game registers its
// recipes at start, and whoever needs one loads it by name. A name registered again replaces
// the recipe (the old address stays valid, so pools keyed by it keep working).
class TemplateLibrary {
public:
    static const Template& Register(const std::string& name, Template recipe);
    // Null when nothing was registered under the name.
    static const Template* Load(const std::string& name);
};

// Copies a template under parent (a root of the active scene when null) at a local position.
SceneObject& Instantiate(const Template& recipe, Transform* parent = nullptr, Vector3 localPosition = {},
                         Quaternion localRotation = Quaternion::Identity());

}  // namespace Engine
