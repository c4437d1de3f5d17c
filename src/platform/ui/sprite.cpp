/*
 * Builds sprites from a resource name or a ready texture and resolves them on demand, a run-time
 * texture taking precedence over the name.
 */
#include "platform/ui/sprite.h"

namespace Engine {

Sprite Sprite::Load(std::string_view resourceName, Border border) {
    Sprite s;
    s.name = std::string(resourceName);
    s.border = border;
    return s;
}

Sprite Sprite::FromTexture(std::shared_ptr<Texture> texture, Border border) {
    Sprite s;
    s.runtimeTexture = std::move(texture);
    s.border = border;
    return s;
}

Sprite Sprite::WithRegion(RectF texels) const {
    Sprite s = *this;
    s.region = texels;
    return s;
}

std::shared_ptr<Texture> Sprite::texture() const {
    if (runtimeTexture) return runtimeTexture;
    if (name.empty()) return nullptr;
    return Textures::Load(name);
}

RectF Sprite::Texels() const {
    // A set region is returned without loading the texture; one without width or height counts as
    // unset.
    if (region.w > 0 && region.h > 0) return region;
    auto t = texture();
    if (!t) return {};
    return {0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())};
}

}  // namespace Engine
