#pragma once
#include "foundation/class_name.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/ref.h"
#include "platform/core/reset_list.h"
#include "platform/core/world.h"

namespace GameCommon {

// Base of the managers that exist once and are reached through a static Instance (T is the
// manager's own class). Awake runs the creation step and OnDestroy the destruction step; a
// subclass changes them by overriding CreationStep (calling the base step first, or replacing
// it) or the OnAwake hook (calling the base hook first).
template <class T>
class SingletonComponent : public Engine::Component {
public:
    virtual void PreLoad() {}

protected:
    SingletonComponent() = default;

    void Awake() final { CreationStep(); }
    void OnDestroy() final { DestructionStep(); }

    // Registers this component, or removes its whole scene object at once when another one is
    // already registered; the hook runs only for the registered one.
    virtual void CreationStep() {
        T* current = RegisteredInstance();
        T* self = static_cast<T*>(this);
        if (current && current != self) {
            Engine::Log::Warningf("[MonoSingleton] Class {} is initialized multiple times", ClassName<T>());
            Engine::World::DestroyImmediate(gameObject());
            return;
        }
        Register(self);
        OnAwake();
    }
    virtual void OnAwake() = 0;
    // Unregisters this component. A duplicate removing itself leaves the registered one in
    // place, so a further copy arriving later cannot take over while the first one lives.
    virtual void DestructionStep() {
        T* current = RegisteredInstance();
        if (!current || current == static_cast<T*>(this)) instance.Reset();
    }

    static T* RegisteredInstance() {
        (void)resetRegistered;
        return instance.Get();
    }
    static void Register(T* component) {
        (void)resetRegistered;
        instance = Engine::Ref<T>(component);
    }

    // The registered component, or none; reads null once that component is destroyed.
    static inline Engine::Ref<T> instance;

private:
    static inline const bool resetRegistered = Engine::ResetList::Add([] { instance.Reset(); });
};

}  // namespace GameCommon
