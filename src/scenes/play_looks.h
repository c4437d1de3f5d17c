#pragma once
#include <memory>

#include "platform/core/math.h"

namespace Engine {
class Material;
}

// Materials of the play scene that the catalogs do not carry (lights, sparks, the finish gate,
// the scenery), made in code and kept in the materials table under "play/..." names.
namespace PlayLooks {
// A soft additive light of this colour (the built-in glow disc).
std::shared_ptr<Engine::Material> Glow(Engine::Color color);
// Hot sparks fading from white to magenta.
std::shared_ptr<Engine::Material> Spark();
// Sparks of a hit, tinted by whatever the tile explosion is given.
std::shared_ptr<Engine::Material> Explosion();
std::shared_ptr<Engine::Material> BulletHole();
std::shared_ptr<Engine::Material> CoinSpark();
std::shared_ptr<Engine::Material> Finish();
std::shared_ptr<Engine::Material> Lane();
// A soft band of light that sweeps down the sky on the scrolling background strips.
std::shared_ptr<Engine::Material> Strip();
}  // namespace PlayLooks
