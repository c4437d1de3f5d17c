#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/draw_backend.h"
#include "platform/render/texture.h"

namespace Engine {

// Widths of the edges of a 9-slice picture that keep their size when it stretches, in texels.
struct Border {
    float left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool operator==(const Border&) const = default;
    bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

// A picture for an image: a resource name (resolved through the texture cache when drawn, so a
// sprite outlives the display that drew it) or a texture made at run time, an optional region
// of it, and an optional 9-slice border. Two sprites are equal when they show the same thing.
class Sprite {
public:
    Sprite() = default;
    static Sprite Load(std::string_view resourceName, Border border = {});
    static Sprite FromTexture(std::shared_ptr<Texture> texture, Border border = {});
    Sprite WithRegion(RectF texels) const;

    std::string name;
    RectF region{};  // texels, y down; empty = the whole texture
    Border border{};

    // The texture to draw with, or null (no display, or nothing set).
    std::shared_ptr<Texture> texture() const;
    bool IsSet() const { return !name.empty() || static_cast<bool>(runtimeTexture); }
    explicit operator bool() const { return IsSet(); }
    // The region in texels (the whole texture when no region is set); zero without a texture.
    RectF Texels() const;

    bool operator==(const Sprite& o) const {
        return name == o.name && runtimeTexture == o.runtimeTexture && region.x == o.region.x &&
               region.y == o.region.y && region.w == o.region.w && region.h == o.region.h &&
               border == o.border;
    }

private:
    std::shared_ptr<Texture> runtimeTexture;
};

}  // namespace Engine
