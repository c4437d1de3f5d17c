#include "gameplay/paralax.h"

#include "data/access.h"
#include "foundation/event_dispatcher_extension.h"
#include "gameplay/game_controller.h"
#include "platform/core/time.h"
#include "platform/render/animator.h"

void Paralax::Start() {
    Observer::EventDispatcherExtension::RegisterListener(*this, Observer::EventID::OnPlayerShoot,
                                                         {this, &Paralax::OnPlayerShoot});
}

void Paralax::Update() {
    if (!gameController || !gameController->isPlaying) return;
    Engine::Transform& t = transform();
    const float y = t.localPosition.y - speed * Engine::Time::deltaTime();
    t.localPosition = {0.f, y, 0.f};
    if (t.localPosition.y < kWrapBelow) t.localPosition = {0.f, kWrapTo, 0.f};
}

void Paralax::OnPlayerShoot(Observer::EventParam) {
    // The bands of light join the play field's flash on every hit, unless the player asked for
    // fewer flashes (the play field's own flash, limited, still marks the hit).
    if (animator && !Access::ReduceFlashing()) animator->SetTrigger("Shoot");
}
