#pragma once
#include "foundation/class_name.h"
#include "foundation/scene_lookup.h"
#include "foundation/singleton_component.h"
#include "platform/core/log.h"

namespace GameCommon {

// A manager bound to its scene: Instance finds it among the loaded scenes and never creates one.
template <class T>
class SingletonBind : public SingletonComponent<T> {
public:
    // The registered manager, found by a lookup when none is registered yet; null (after an
    // error line) when no loaded scene holds one, so callers check.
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
        Engine::Log::Errorf("[Singleton] Class {} must be added to scene before run!", ClassName<T>());
    }

protected:
    void OnAwake() override {}
};

}  // namespace GameCommon
