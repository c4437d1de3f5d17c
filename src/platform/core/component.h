#pragma once
#include <string>

#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"

namespace Engine {

class Collider;

// Behaviour attached to a scene object. The engine calls the hooks in this order: Awake when
// the object is first active, OnEnable, Start before the first Update, Update and LateUpdate
// every frame while enabled, OnDisable, OnDestroy. A hook that throws is logged with the
// object's name and the frame goes on.
class Component : public Object {
public:
    ~Component() override;

    SceneObject& gameObject() const { return *owner; }
    Transform& transform() const { return owner->transform(); }
    const std::string& name() const { return owner->name; }

    bool enabled() const { return enabledFlag; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return live; }

    template <class T>
    T* GetComponent() const { return owner->GetComponent<T>(); }

    // Runs the routine's first step at once; it stops when this component is disabled or destroyed.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    // A readable class name for log lines.
    std::string TypeName() const;

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}

private:
    friend class SceneObject;
    friend class World;
    friend class PhysicsWorld;

    void HandleActivated();
    void HandleDeactivated();
    void HandleDestroy();
    void RunStart();
    void RunUpdate();
    void RunLateUpdate();
    void RunTriggerEnter(Collider& other);
    template <class F>
    void Guard(const char* hook, F&& f);

    SceneObject* owner = nullptr;
    bool enabledFlag = true;
    bool awoken = false;
    bool started = false;
    bool startQueued = false;
    bool live = false;  // enabled, on an active object, OnEnable has run
    bool destroyed = false;
    int updateSlot = -1;
};

// Component access of SceneObject, defined here where Component is complete.
template <class T, class... A>
T& SceneObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
}
template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : componentList)
        if (c->IsAlive())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}
template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : componentList)
        if (c->IsAlive())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}
template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) {
    if (!includeInactive && !activeInHierarchyFlag) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& ch : childList)
        if (ch->IsAlive())
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}
template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) {
    if (!includeInactive && !activeInHierarchyFlag) return;
    for (const auto& c : componentList)
        if (c->IsAlive())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (const auto& ch : childList)
        if (ch->IsAlive()) ch->GetComponentsInChildren<T>(out, includeInactive);
}

}  // namespace Engine
