#pragma once
#include <memory>

#include "platform/core/template_object.h"

namespace Engine {
class Material;
}

// The template objects of the play scene: one for each chart kind, the end marker, the endless
// loop marker, the coin run and the intro trail. They live for the whole run, since the object
// pool keeps their copies across scenes and keys its pools by the template's address.
struct PlayTemplates {
    Engine::Template cube;
    Engine::Template long1Cube, long2Cube, long3Cube, long4Cube;
    Engine::Template inviCube;
    Engine::Template endCube;
    Engine::Template nextCube;
    Engine::Template coinContainer;
    Engine::Template trail;
    // The look every long-tile tail draws with; the chart player gives it the equipped skin.
    std::shared_ptr<Engine::Material> longLook;

    static const PlayTemplates& Get();
};

// Makes the start-up pools of the play templates (sizes in play_values.h) on the pool manager.
// The play scene calls it as it is built; templates that already have a pool are left alone, so
// the boot flow may call it earlier to make the copies before the first round.
void RegisterPlayPools();
