#pragma once
#include "foundation/singleton_free.h"
#include "platform/core/scene_manager.h"

namespace GameCommon {

// A manager created on demand and kept when other scenes load.
template <class T>
class SingletonFreeAlive : public SingletonFree<T> {
protected:
    void CreationStep() override {
        Engine::SceneManager::DontDestroyOnLoad(this->gameObject());
        SingletonFree<T>::CreationStep();
    }
};

}  // namespace GameCommon
