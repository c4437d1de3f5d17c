/*
 * Plays a particle system whenever the player-shoot event arrives; Start subscribes the handler,
 * which ignores the event's parameter and tolerates an unset effect.
 */
#include "gameplay/muzzle.h"

#include "foundation/event_dispatcher_extension.h"
#include "platform/render/particle_system.h"

void Muzzle::Start() {
    Observer::EventDispatcherExtension::RegisterListener(*this, Observer::EventID::OnPlayerShoot,
                                                         {this, &Muzzle::OnPlayerShoot});
}

void Muzzle::OnPlayerShoot(Observer::EventParam) {
    if (muzzle) muzzle->Play();
}
