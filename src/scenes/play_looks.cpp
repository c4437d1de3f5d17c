/*
 * Makes the play scene's materials on first request and hands back the stored one afterwards. The
 * public functions differ in the colours, glow and blend they pass to Make, which asks the
 * materials table for the name before it builds anything. The name is therefore the whole identity
 * of a look, and callers that ask for the same one share a material.
 */
#include "scenes/play_looks.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/render/material.h"
#include "platform/render/materials.h"

namespace PlayLooks {
namespace {
using Engine::BlendMode;
using Engine::Color;
using Engine::Material;
using Engine::Materials;

// Clamping first keeps the result within 0 to 255, so it fits two hex digits: 0.45 gives 114.75,
// rounded to 115, written 73.
int Byte(float v) { return static_cast<int>(std::lround(Engine::Mathf::Clamp01(v) * 255.f)); }

// When the name is already in the table the other arguments are ignored, so two different looks
// must not share a name.
std::shared_ptr<Material> Make(const std::string& name, Color c, Color c2, float glow, BlendMode blend,
                               const char* texture = "") {
    if (Materials::Contains(name)) return Materials::Get(name);
    Material m(name, c);
    m.color2 = c2;
    m.glow = glow;
    m.blend = blend;
    m.texture = texture;
    return Materials::Add(m);
}
}  // namespace

std::shared_ptr<Material> Glow(Color c) {
    // The colour is part of the name, so each tint gets its own entry; colours that round to the
    // same four bytes share one.
    const std::string name =
        fmt::format("play/glow/{:02x}{:02x}{:02x}{:02x}", Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    return Make(name, c, c, 0.f, BlendMode::Additive, "@glow");
}

std::shared_ptr<Material> Spark() {
    return Make("play/spark", Color::Hex(0xfff3c4), Color::Hex(0xff3df5, 0.f), 0.f, BlendMode::Additive);
}

std::shared_ptr<Material> Explosion() {
    return Make("play/explosion", Color::Hex(0xd8fbff), Color::Hex(0x2c7bff, 0.f), 0.f, BlendMode::Additive);
}

std::shared_ptr<Material> BulletHole() {
    return Make("play/bullet_hole", Color::Hex(0xff4d6d), Color::Hex(0x401020, 0.f), 0.f, BlendMode::Additive);
}

std::shared_ptr<Material> CoinSpark() {
    return Make("play/coin_spark", Color::Hex(0xfff3b0), Color::Hex(0xffb000, 0.f), 0.f, BlendMode::Additive);
}

std::shared_ptr<Material> Finish() {
    return Make("play/finish", Color::Hex(0xffe066), Color::Hex(0xffffff), 1.2f, BlendMode::Alpha);
}

std::shared_ptr<Material> Lane() {
    return Make("play/lane", Color::Hex(0x140a33, 0.9f), Color::Hex(0x2a0f4f, 0.75f), 0.f, BlendMode::Alpha);
}

std::shared_ptr<Material> Strip() {
    return Make("play/strip", Color::Hex(0xff3df5, 0.35f), Color::Hex(0x3ee8ff, 0.35f), 0.f, BlendMode::Additive,
                "@glow");
}
}  // namespace PlayLooks
