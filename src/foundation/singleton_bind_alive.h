#pragma once
#include "foundation/singleton_bind.h"
#include "platform/core/scene_manager.h"

namespace GameCommon {

// A scene-bound manager that is kept when other scenes load. Copies of it in scenes loaded
// later remove themselves in their creation step; the first one stays for the whole run.
template <class T>
class SingletonBindAlive : public SingletonBind<T> {
protected:
    void CreationStep() override {
        Engine::SceneManager::DontDestroyOnLoad(this->gameObject());
        SingletonBind<T>::CreationStep();
    }
};

}  // namespace GameCommon
