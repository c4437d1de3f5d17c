/*
 * Switches between registered scenes and keeps a persistent one beside them. LoadSceneAsync only
 * records a pending load; ProcessLoading advances it by one prepare step per call, holds at 0.9
 * for a call, then switches. LoadScene does the same work at once. Switch destroys the old scene's
 * roots, makes the new scene active and only then builds it, so that the new objects land in it.
 */
#include "platform/core/scene_manager.h"

#include <map>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/core/world.h"

namespace Engine {
namespace {
struct PendingLoad {
    std::shared_ptr<AsyncOperation> op;
    // Index of the next prepare step to run.
    size_t prepared = 0;
    bool switchNextFrame = false;
};
struct SceneData {
    std::map<int, SceneDefinition> definitions;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    std::vector<std::unique_ptr<Scene>> retired;
    std::unique_ptr<PendingLoad> pending;
};
SceneData& Data() {
    static SceneData d;
    return d;
}

void DestroyScene(Scene& s) {
    // Snapshot: destroying detaches roots from the list we walk. Hooks run by the destruction
    // may create new roots in the scene (a component reaching a bus or manager that is already
    // gone): destroy those too, or they would live on unseen in the retired scene.
    std::vector<SceneObject*> roots;
    // The limit ends the loop when hooks create new roots on every pass.
    for (int pass = 0; pass < 16 && !s.roots().empty(); ++pass) {
        roots.clear();
        for (auto& r : s.roots()) roots.push_back(r.get());
        for (SceneObject* r : roots) World::Destroy(*r);
    }
    if (!s.roots().empty()) Log::Errorf("Scene '{}' kept creating objects while it was destroyed", s.name);
}
}  // namespace

// Registering an index again replaces its definition.
void SceneManager::Register(int buildIndex, SceneDefinition definition) {
    Data().definitions[buildIndex] = std::move(definition);
}

bool SceneManager::IsRegistered(int buildIndex) { return Data().definitions.contains(buildIndex); }

Scene& SceneManager::GetActiveScene() {
    auto& d = Data();
    // Made on demand, so objects can be created before any scene is loaded.
    if (!d.active) d.active = std::make_unique<Scene>("Untitled", -1);
    return *d.active;
}

Scene& SceneManager::PersistentScene() {
    auto& d = Data();
    if (!d.persistent) d.persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    return *d.persistent;
}

// Moves the whole tree that holds the object, since a scene owns only roots. Calling it again for
// the same tree does nothing.
void SceneManager::DontDestroyOnLoad(SceneObject& obj) {
    SceneObject* root = &obj;
    while (root->parent()) root = root->parent();
    Scene& p = PersistentScene();
    if (root->scene() == &p || root->IsDestroyed()) return;
    auto owned = root->Detach();
    if (owned) SceneObject::AdoptAsRoot(&p, std::move(owned));
}

// Unlike DontDestroyOnLoad, this ignores an object that has a parent instead of climbing to its
// root.
void SceneManager::MoveToActiveScene(SceneObject& root) {
    if (root.parent() || root.scene() == &GetActiveScene() || root.IsDestroyed()) return;
    auto owned = root.Detach();
    if (owned) SceneObject::AdoptAsRoot(&GetActiveScene(), std::move(owned));
}

bool SceneManager::IsLoading() { return Data().pending != nullptr; }

// The operation for an unregistered index never completes, nor does one replaced by a later call,
// so check IsRegistered before waiting on it.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto& d = Data();
    auto op = std::make_shared<AsyncOperation>();
    op->buildIndex = buildIndex;
    if (!d.definitions.contains(buildIndex)) {
        Log::Errorf("Scene with build index {} is not registered", buildIndex);
        return op;
    }
    if (d.pending) Log::Warningf("Scene load {} replaces a pending load", buildIndex);
    d.pending = std::make_unique<PendingLoad>();
    d.pending->op = op;
    return op;
}

// A pending asynchronous load is left in place and still switches later.
void SceneManager::LoadScene(int buildIndex) {
    auto& d = Data();
    if (!d.definitions.contains(buildIndex)) {
        Log::Errorf("Scene with build index {} is not registered", buildIndex);
        return;
    }
    for (auto& step : d.definitions[buildIndex].prepare) step();
    Switch(buildIndex);
}

void SceneManager::ProcessLoading() {
    auto& d = Data();
    // Scenes retired by the last switch are freed one frame later, after their objects.
    d.retired.clear();
    if (!d.pending) return;
    PendingLoad& p = *d.pending;
    const int index = p.op->buildIndex;
    auto& def = d.definitions[index];
    if (p.prepared < def.prepare.size()) {
        def.prepare[p.prepared++]();
        // The extra one in the divisor keeps this below 0.9: three steps give 0.225, 0.45 and
        // 0.675.
        p.op->progress = 0.9f * static_cast<float>(p.prepared) / static_cast<float>(def.prepare.size() + 1);
        return;
    }
    if (!p.switchNextFrame) {
        p.op->progress = 0.9f;
        // Gives callers a frame at 0.9 in which to see the progress or clear allowSceneActivation.
        p.switchNextFrame = true;
        return;
    }
    if (!p.op->allowSceneActivation) return;
    // Our own reference, as the reset frees p. Resetting before Switch lets the new scene's build
    // start another load without losing it.
    auto op = p.op;
    d.pending.reset();
    Switch(index);
    op->progress = 1.f;
    op->isDone = true;
}

void SceneManager::Switch(int buildIndex) {
    auto& d = Data();
    if (d.active) {
        // The old scene is still the active one here, so roots created by its hooks join it and
        // are caught by the next pass.
        DestroyScene(*d.active);
        d.retired.push_back(std::move(d.active));
    }
    auto& def = d.definitions[buildIndex];
    d.active = std::make_unique<Scene>(def.name, buildIndex);
    if (def.build) def.build();
}

void SceneManager::Reset() {
    auto& d = Data();
    d.pending.reset();
    if (d.active) DestroyScene(*d.active);
    if (d.persistent) DestroyScene(*d.persistent);
    // Objects are freed by the caller (World::Shutdown) before the scenes go.
    d.definitions.clear();
}

static const bool registered = ResetList::Add([] {
    auto& d = Data();
    d.active.reset();
    d.persistent.reset();
    d.retired.clear();
    d.pending.reset();
    d.definitions.clear();
});

}  // namespace Engine
