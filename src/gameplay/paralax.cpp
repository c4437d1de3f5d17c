#include "gameplay/paralax.h"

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
    if (animator) animator->SetTrigger("Shoot");
}
