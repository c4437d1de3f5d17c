/*
 * Builds, moves and tears down the tree of scene objects. An object is owned by its parent's child
 * list or, as a root, by its scene's root list; Detach takes it out and the two adopt methods put
 * it in a new place. RefreshActive carries a change of active state down to components and
 * children, whose hooks may alter the tree meanwhile. MarkDestroyedRecursive runs the destroy
 * hooks and marks the objects dead, but does not free them.
 */
#include "platform/core/scene_object.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"

namespace Engine {

namespace {
// Engine objects live on the main thread only.
uint64_t lastComponentsStamp = 0;
}  // namespace

SceneObject::SceneObject(std::string_view n) : name(n), componentsStamp(++lastComponentsStamp) {}

// One counter serves all objects, so a stamp never comes back, even for a new object at an old
// one's address.
void SceneObject::ComponentsChanged() {
    componentsStamp = ++lastComponentsStamp;
}

SceneObject::~SceneObject() = default;

SceneObject& SceneObject::Create(std::string_view name) { return Create(name, nullptr); }

SceneObject& SceneObject::Create(std::string_view name, SceneObject* parent) {
    std::unique_ptr<SceneObject> obj(new SceneObject(name));
    SceneObject& ref = *obj;
    if (parent) {
        parent->AdoptAsChild(std::move(obj));
        ref.RefreshActive(parent->activeInHierarchy());
    } else {
        AdoptAsRoot(&SceneManager::GetActiveScene(), std::move(obj));
        ref.RefreshActive(true);
    }
    return ref;
}

// Sets links and scene only. The active state is not worked out again, so a caller must follow
// with RefreshActive, as Create does.
void SceneObject::AdoptAsChild(std::unique_ptr<SceneObject> child) {
    child->parentObject = this;
    child->SetSceneRecursive(owningScene);
    childList.push_back(std::move(child));
}

void SceneObject::AdoptAsRoot(Scene* scene, std::unique_ptr<SceneObject> root) {
    root->parentObject = nullptr;
    root->SetSceneRecursive(scene);
    scene->rootList.push_back(std::move(root));
}

// Hands ownership to the caller; dropping the result deletes this object. Returns null if the
// object is in neither list.
std::unique_ptr<SceneObject> SceneObject::Detach() {
    auto take = [this](std::vector<std::unique_ptr<SceneObject>>& list) -> std::unique_ptr<SceneObject> {
        auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
        if (it == list.end()) return nullptr;
        auto out = std::move(*it);
        list.erase(it);
        return out;
    };
    std::unique_ptr<SceneObject> self;
    if (parentObject)
        self = take(parentObject->childList);
    else if (owningScene)
        self = take(owningScene->rootList);
    parentObject = nullptr;
    return self;
}

void SceneObject::SetSceneRecursive(Scene* s) {
    owningScene = s;
    for (auto& c : childList) c->SetSceneRecursive(s);
}

void SceneObject::SetActive(bool active) {
    if (activeSelfFlag == active || IsDestroyed()) return;
    activeSelfFlag = active;
    // Under an inactive parent only the object's own flag changes; the hooks run when the parent
    // turns active.
    RefreshActive(parentObject ? parentObject->activeInHierarchy() : true);
}

void SceneObject::RefreshActive(bool parentActive) {
    const bool now = parentActive && activeSelfFlag && !destroying && IsAlive();
    // No change here means none below, so the subtree is skipped.
    if (now == activeInHierarchyFlag) return;
    // Set before the hooks run, so that they see the new state and a nested change can be noticed
    // in the loops below.
    activeInHierarchyFlag = now;
    // Components and children may add, remove or deactivate things from their hooks: walk a
    // snapshot by index and stop as soon as this object's state flips again.
    const size_t nc = componentList.size();
    // Components added by a hook lie past nc and are activated by Attach if the object is active;
    // the second bound covers removals.
    for (size_t i = 0; i < nc && i < componentList.size(); ++i) {
        if (activeInHierarchyFlag != now) return;
        Component* c = componentList[i].get();
        if (now)
            c->HandleActivated();
        else
            c->HandleDeactivated();
    }
    // Snapshot of the children; small lists stay on the stack so that toggling pooled objects
    // does not allocate.
    const size_t nch = childList.size();
    constexpr size_t kInlineKids = 16;
    SceneObject* inlineKids[kInlineKids];
    std::vector<SceneObject*> heapKids;
    SceneObject** kids = inlineKids;
    if (nch > kInlineKids) {
        heapKids.resize(nch);
        kids = heapKids.data();
    }
    for (size_t i = 0; i < nch; ++i) kids[i] = childList[i].get();
    for (size_t i = 0; i < nch; ++i) {
        if (activeInHierarchyFlag != now) return;
        SceneObject* ch = kids[i];
        // A hook may have destroyed the child or moved it elsewhere. The pointer is still read, so
        // destroyed objects must not be freed during this walk.
        if (ch->IsAlive() && ch->parentObject == this) ch->RefreshActive(now);
    }
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    c->owner = this;
    Component* raw = c.get();
    componentList.push_back(std::move(c));
    // Owner, list and stamp are all up to date before the hook runs, so a hook that looks for
    // components finds this one.
    ComponentsChanged();
    if (activeInHierarchyFlag) raw->HandleActivated();
}

// Runs no hooks; the caller receives ownership, or null if the component is not in this object's
// list.
std::unique_ptr<Component> SceneObject::DetachComponent(Component* c) {
    auto it = std::find_if(componentList.begin(), componentList.end(),
                           [c](const auto& p) { return p.get() == c; });
    if (it == componentList.end()) return nullptr;
    auto out = std::move(*it);
    componentList.erase(it);
    ComponentsChanged();
    return out;
}

void SceneObject::MarkDestroyedRecursive() {
    if (IsDestroyed()) return;
    // Disable first (OnDisable on everything active), then OnDestroy, children before parents.
    destroying = true;
    // Deactivates the whole subtree while all of it is still alive, before the first destroy hook.
    if (activeInHierarchyFlag) RefreshActive(false);
    std::vector<SceneObject*> kids;
    for (auto& ch : childList) kids.push_back(ch.get());
    for (SceneObject* ch : kids) ch->MarkDestroyedRecursive();
    const size_t nc = componentList.size();
    for (size_t i = 0; i < nc && i < componentList.size(); ++i) componentList[i]->HandleDestroy();
    // Last, so that a Ref to this object still resolves while its own hooks and its children's
    // run.
    MarkDead();
}

// Takes the first live child with a matching name at each level and does not go back: with two
// children A, only the second holding B, "A/B" gives null. An empty path gives this object.
SceneObject* SceneObject::Find(std::string_view path) {
    SceneObject* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        SceneObject* next = nullptr;
        for (auto& ch : cur->childList)
            if (ch->IsAlive() && ch->name == part) {
                next = ch.get();
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return cur;
}

// Joins the names from the root down, without the scene's name, in the form Scene::Find reads.
std::string SceneObject::Path() const {
    return parentObject ? parentObject->Path() + "/" + name : name;
}

}  // namespace Engine
