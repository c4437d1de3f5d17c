/*
 * Keeps the registry of enabled renderers that the world pass walks, and works out the colour a
 * renderer draws with. Enabling adds an entry, disabling removes it, and the reset hook empties
 * the list.
 */
#include "platform/render/renderer.h"

#include <vector>

#include "platform/core/reset_list.h"
#include "platform/render/materials.h"
#include "platform/render/world_pass.h"

namespace Engine {
namespace {

std::vector<Renderer*>& Registry() {
    // Reserved so that the most renderers a round has enabled at once never grow it mid-round.
    static std::vector<Renderer*> list = [] {
        std::vector<Renderer*> l;
        l.reserve(512);
        return l;
    }();
    return list;
}

[[maybe_unused]] const bool registered = ResetList::Add([] { Registry().clear(); });

}  // namespace

const Material& Renderer::ActiveMaterial() const {
    return material ? *material : *Materials::Missing();
}

Color Renderer::Shade(Color c) const {
    Color out{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
    // The flash moves red, green and blue but not alpha: a red of 0.2 under a white flash of 0.5
    // becomes 0.6.
    if (flashAmount > 0.f) {
        const float k = Mathf::Clamp01(flashAmount);
        out.r += (flashColor.r - out.r) * k;
        out.g += (flashColor.g - out.g) * k;
        out.b += (flashColor.b - out.b) * k;
    }
    return out;
}

Vector3 Renderer::SortPoint() const {
    return transform().position();
}

std::span<Renderer* const> Renderer::Enabled() {
    return Registry();
}

void Renderer::OnEnable() {
    // Repeating this is harmless, so whichever renderer comes first brings the pass.
    WorldPass::Install();
    Registry().push_back(this);
}

void Renderer::OnDisable() {
    std::erase(Registry(), this);
}

}  // namespace Engine
