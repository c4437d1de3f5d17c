#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene.h"

namespace Engine {

// Progress of an asynchronous scene load. progress climbs to 0.9 while the scene's assets are
// prepared, then the switch happens and it reaches 1 with isDone.
class AsyncOperation {
public:
    float progress = 0.f;
    bool isDone = false;
    // While false the load stops at 0.9 and waits.
    bool allowSceneActivation = true;
    int buildIndex = -1;
};

struct SceneDefinition {
    std::string name;
    // Builds the scene's objects; runs with the new scene active.
    std::function<void()> build;
    // Asset preparation, one step a frame before the switch (loading clips, pictures).
    std::vector<std::function<void()>> prepare;
};

class SceneManager {
public:
    static void Register(int buildIndex, SceneDefinition definition);
    static bool IsRegistered(int buildIndex);
    // Starts loading; the returned operation stays valid while the caller holds it.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Loads at once: the old scene is destroyed and the new one built before this returns.
    static void LoadScene(int buildIndex);

    static Scene& GetActiveScene();
    // Objects marked to survive scene loads live here.
    static Scene& PersistentScene();
    static void DontDestroyOnLoad(SceneObject& root);
    // Moves a root object into the active scene (for objects handed out from persistent pools).
    static void MoveToActiveScene(SceneObject& root);
    static bool IsLoading();

    // Looks in the active scene, then the persistent one.
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false) {
        if (auto* t = GetActiveScene().FindComponent<T>(includeInactive)) return t;
        return PersistentScene().FindComponent<T>(includeInactive);
    }

    // Frame loop only: advances a pending load (end of frame).
    static void ProcessLoading();
    static void Reset();

private:
    static void Switch(int buildIndex);
};

}  // namespace Engine
