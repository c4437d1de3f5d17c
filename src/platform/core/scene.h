/*
 * Owns one scene's root objects and searches them in list order, giving other code a read-only
 * view of the list.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"

namespace Engine {

// A loaded scene: the root objects it owns.
class Scene {
public:
    Scene(std::string name, int buildIndex) : name(std::move(name)), buildIndex(buildIndex) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string name;
    // -1 for the untitled and persistent scenes that SceneManager makes itself.
    const int buildIndex;

    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return rootList; }
    SceneObject* Find(std::string_view path);
    // Depth-first over live objects; includeInactive also visits inactive ones.
    template <class T>
    T* FindComponent(bool includeInactive) const {
        for (const auto& r : rootList)
            if (r->IsAlive())
                if (auto* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

private:
    friend class SceneObject;
    friend class SceneManager;
    friend class World;
    // Erasing an entry frees the root unless it was moved out first, as SceneObject::Detach does.
    std::vector<std::unique_ptr<SceneObject>> rootList;
};

}  // namespace Engine
