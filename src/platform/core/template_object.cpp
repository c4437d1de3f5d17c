/*
 * Keeps recipes by name and builds scene objects from them. Register and Load both hand out the
 * address of a heap Template held by the map, so adding other names does not move it; a reset
 * empties the map and ends those addresses. Instantiate works from the recipe it is given and
 * never looks into the map.
 */
#include "platform/core/template_object.h"

#include <map>
#include <memory>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/core/scene_object.h"

namespace Engine {

namespace {
std::map<std::string, std::unique_ptr<Template>>& Library() {
    static std::map<std::string, std::unique_ptr<Template>> library;
    return library;
}
[[maybe_unused]] const bool registered = ResetList::Add([] { Library().clear(); });
}  // namespace

const Template& TemplateLibrary::Register(const std::string& name, Template recipe) {
    auto& slot = Library()[name];
    if (!slot) slot = std::make_unique<Template>();
    *slot = std::move(recipe);
    return *slot;
}

const Template* TemplateLibrary::Load(const std::string& name) {
    auto it = Library().find(name);
    return it == Library().end() ? nullptr : it->second.get();
}

SceneObject& Instantiate(const Template& recipe, Transform* parent, Vector3 localPosition,
                         Quaternion localRotation) {
    SceneObject& obj = SceneObject::Create(recipe.name, parent ? &parent->gameObject() : nullptr);
    // Built while inactive so that no component wakes before the whole hierarchy exists.
    obj.SetActive(false);
    if (recipe.build) {
        try {
            recipe.build(obj);
        } catch (const std::exception& e) {
            // The half-built object is kept: it is still placed, given the recipe's active flag
            // and returned.
            Log::Errorf("Template '{}' failed to build: {}", recipe.name, e.what());
        }
    }
    obj.transform().localPosition = localPosition;
    obj.transform().localRotation = localRotation;
    obj.SetActive(recipe.active);
    return obj;
}

}  // namespace Engine
