#pragma once
#include "platform/core/component.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"

namespace GameCommon {

namespace detail {
// Objects being woken count as active: while an object is activated its components wake one
// by one, and a later sibling still reads inactive although it is about to wake too.
template <class T>
T* FindInTree(Engine::SceneObject& obj, bool isRoot) {
    if (!obj.IsAlive()) return nullptr;
    if (isRoot ? !obj.activeInHierarchy() : !obj.activeSelf()) return nullptr;
    if (T* found = obj.GetComponent<T>()) return found;
    for (const auto& child : obj.children())
        if (T* found = FindInTree<T>(*child, false)) return found;
    return nullptr;
}
template <class T>
T* FindInScene(const Engine::Scene& scene) {
    for (const auto& root : scene.roots())
        if (T* found = FindInTree<T>(*root, true)) return found;
    return nullptr;
}
}  // namespace detail

// A live component of class T among the active objects of the loaded scenes. Objects kept
// across scene loads are searched first: a manager that survived is the one in charge, not a
// copy in the new scene that has not removed itself yet.
template <class T>
T* FindInLoadedScenes() {
    if (T* found = detail::FindInScene<T>(Engine::SceneManager::PersistentScene())) return found;
    return detail::FindInScene<T>(Engine::SceneManager::GetActiveScene());
}

}  // namespace GameCommon
