#include "platform/core/template_object.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace Engine {

SceneObject& Instantiate(const Template& recipe, Transform* parent, Vector3 localPosition,
                         Quaternion localRotation) {
    SceneObject& obj = SceneObject::Create(recipe.name, parent ? &parent->gameObject() : nullptr);
    // Built while inactive so that no component wakes before the whole hierarchy exists.
    obj.SetActive(false);
    if (recipe.build) {
        try {
            recipe.build(obj);
        } catch (const std::exception& e) {
            Log::Errorf("Template '{}' failed to build: {}", recipe.name, e.what());
        }
    }
    obj.transform().localPosition = localPosition;
    obj.transform().localRotation = localRotation;
    obj.SetActive(recipe.active);
    return obj;
}

}  // namespace Engine
