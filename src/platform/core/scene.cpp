/*
 * Looks up a live object by a slash-separated path whose first part names a root.
 */
#include "platform/core/scene.h"

#include "platform/core/component.h"

namespace Engine {

Scene::~Scene() = default;

SceneObject* Scene::Find(std::string_view path) {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : rootList) {
        if (!r->IsAlive() || r->name != first) continue;
        if (slash == std::string_view::npos) return r.get();
        // Roots may share a name, so a failed search moves on to the next.
        if (auto* found = r->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

}  // namespace Engine
