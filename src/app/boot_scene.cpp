/*
 * Registers scene 0, "Boot", whose builder creates one object carrying a component that logs a
 * single line when it starts.
 */
#include "app/boot_scene.h"

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"

namespace {
class BootBeacon : public Engine::Component {
    void Start() override { Engine::Log::Info("Tamboro is running"); }
};
}  // namespace

void RegisterBootScene() {
    Engine::SceneManager::Register(0, {"Boot", [] { Engine::SceneObject::Create("Boot").AddComponent<BootBeacon>(); }, {}});
}
