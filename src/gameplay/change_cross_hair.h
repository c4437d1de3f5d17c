#pragma once
#include <vector>

#include "data/gun_info.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace Engine {
class Renderer;
}

// Dresses the cross-hair in the equipped gun's cross-hair material.
class ChangeCrossHair : public Engine::Component {
public:
    std::vector<GunInfo>* gunInfos = nullptr;
    Engine::Ref<Engine::Renderer> meshRenderer;

protected:
    void Awake() override;
    void Start() override;
};
