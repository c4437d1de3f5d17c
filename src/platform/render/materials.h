#pragma once
#include <memory>
#include <string_view>

#include "platform/render/material.h"

namespace Engine {

// The materials table: the data asset "Materials", read on first use,
//   {"materials": {"<name>": {"color": [r, g, b, a], "color2": [r, g, b, a],
//                             "texture": "<picture>", "glow": 0.5, "blend": "additive"}}}
// with channels in 0..1 (alpha, color2, texture, glow and blend optional). A name that is not in
// the table, or whose entry is broken, gives a shared magenta material and one log line.
class Materials {
public:
    // The same instance for the same name, until the world is reset.
    static std::shared_ptr<Material> Get(std::string_view name);
    static bool Contains(std::string_view name);
    // The magenta stand-in.
    static std::shared_ptr<Material> Missing();
    // A material made in code, kept under its name so Get finds it too.
    static std::shared_ptr<Material> Add(const Material& material);
};

}  // namespace Engine
