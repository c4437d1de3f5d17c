#pragma once
#include "platform/core/template_object.h"

namespace GameCommon {

// A template spawned for one of its components: spawning copies the template and hands back the
// T on the copy's root object. Pools key by the template, so a component template and its plain
// template share one pool.
template <class T>
struct ComponentTemplate {
    const Engine::Template* source = nullptr;

    constexpr ComponentTemplate() = default;
    constexpr explicit ComponentTemplate(const Engine::Template& recipe) : source(&recipe) {}
};

}  // namespace GameCommon
