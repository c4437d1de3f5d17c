#pragma once
#include "foundation/class_name.h"
#include "foundation/scene_lookup.h"
#include "foundation/singleton_component.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace GameCommon {

// A manager created on demand: Instance finds it or, when no loaded scene holds one, makes one
// on a new scene object named after the class.
template <class T>
class SingletonFree : public SingletonComponent<T> {
public:
    static T* Instance() {
        if (T* current = SingletonComponent<T>::RegisteredInstance()) return current;
        Initialize();
        return SingletonComponent<T>::RegisteredInstance();
    }

    static void Initialize() {
        if (SingletonComponent<T>::RegisteredInstance()) return;
        if (T* found = FindInLoadedScenes<T>()) {
            SingletonComponent<T>::Register(found);
            return;
        }
        Engine::Log::Warningf("[Singleton] Class {} not found! Create empty instance", ClassName<T>());
        auto& obj = Engine::SceneObject::Create(ClassName<T>());
        T& created = obj.template AddComponent<T>();
        if (created.IsAlive()) SingletonComponent<T>::Register(&created);
    }

protected:
    void OnAwake() override {}
};

}  // namespace GameCommon
