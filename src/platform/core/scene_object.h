#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/transform.h"

namespace Engine {

class Component;
class Scene;

// A scene object: name, layer, active flag, transform, children and components. It owns its
// children and components; a scene owns its root objects.
class SceneObject final : public Object {
public:
    // Creates a root object in the active scene.
    static SceneObject& Create(std::string_view name = "SceneObject");
    // Creates a child of parent (or a root of the active scene when parent is null).
    static SceneObject& Create(std::string_view name, SceneObject* parent);

    ~SceneObject() override;

    std::string name;
    int layer = 0;

    Transform& transform() { return xform; }
    const Transform& transform() const { return xform; }

    bool activeSelf() const { return activeSelfFlag; }
    bool activeInHierarchy() const { return activeInHierarchyFlag; }
    void SetActive(bool active);
    bool IsDestroyed() const { return !IsAlive(); }

    SceneObject* parent() const { return parentObject; }
    Scene* scene() const { return owningScene; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return childList; }
    SceneObject& CreateChild(std::string_view childName) { return Create(childName, this); }
    // A descendant by a path of names separated by '/', e.g. "Canvas/PlayPanel/Pause".
    SceneObject* Find(std::string_view path);
    // The path of names from the root, for log lines and tests.
    std::string Path() const;

    // Defined in component.h, which every user of components includes.
    template <class T, class... A>
    T& AddComponent(A&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false);
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false);
    const std::vector<std::unique_ptr<Component>>& components() const { return componentList; }

    // Changes whenever a component is added, removed, destroyed, enabled or disabled, and no
    // two objects ever share one: what a layer above finds among the components (the UI's
    // parts of an object, looked up at every frame) stays right while it stays the same.
    uint64_t ComponentsStamp() const { return componentsStamp; }
    // Room for such a finding, kept with the object and valid while its stamp is current.
    struct FoundComponents {
        uint64_t stamp = 0;
        std::array<Component*, 5> components{};
    };
    FoundComponents& Found() const { return found; }

private:
    friend class Transform;
    friend class World;
    friend class Scene;
    friend class SceneManager;
    friend class Component;

    explicit SceneObject(std::string_view name);
    void Attach(std::unique_ptr<Component> c);
    void RefreshActive(bool parentActive);
    void SetSceneRecursive(Scene* s);
    // Detaches this object from its parent or scene and hands over its ownership.
    std::unique_ptr<SceneObject> Detach();
    void AdoptAsChild(std::unique_ptr<SceneObject> child);
    static void AdoptAsRoot(Scene* scene, std::unique_ptr<SceneObject> root);
    void MarkDestroyedRecursive();
    std::unique_ptr<Component> DetachComponent(Component* c);
    void ComponentsChanged();

    Transform xform{*this};
    bool activeSelfFlag = true;
    bool activeInHierarchyFlag = false;
    bool destroying = false;
    SceneObject* parentObject = nullptr;
    Scene* owningScene = nullptr;
    std::vector<std::unique_ptr<SceneObject>> childList;
    std::vector<std::unique_ptr<Component>> componentList;
    uint64_t componentsStamp;
    mutable FoundComponents found;
};

}  // namespace Engine
