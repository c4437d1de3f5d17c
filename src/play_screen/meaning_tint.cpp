/*
 * Holds a list of graphics with the meaning each colour stands for and repaints them when the
 * palette version differs from the one last applied. Enabling the object and each LateUpdate make
 * that comparison, so an unchanged palette costs one check a frame.
 */
#include "play_screen/meaning_tint.h"

#include "platform/core/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

MeaningTint& MeaningTint::On(Engine::SceneObject& obj) {
    if (auto* t = obj.GetComponent<MeaningTint>()) return *t;
    return obj.AddComponent<MeaningTint>();
}

MeaningTint& MeaningTint::Add(Engine::Graphic& graphic, Access::Meaning meaning, Channel channel) {
    bindings.push_back({Engine::Ref<Engine::Graphic>(graphic), meaning, channel});
    // Marks the palette as not applied, so a binding added while enabled is painted at the next
    // LateUpdate.
    appliedVersion = 0;
    return *this;
}

void MeaningTint::Apply() {
    appliedVersion = Access::Version();
    const auto recolour = [](Engine::Color& target, Engine::Color c) {
        target = {c.r, c.g, c.b, target.a};
    };
    for (const Binding& b : bindings) {
        Engine::Graphic* g = b.graphic.Get();
        if (!g) continue;
        const Engine::Color c = Access::Colour(b.meaning);
        switch (b.channel) {
            case Channel::Fill: recolour(g->color, c); break;
            case Channel::Outline:
                // Outline and shadow colours exist here for Text alone; bound to another graphic,
                // these channels do nothing.
                if (auto* t = dynamic_cast<Engine::Text*>(g)) recolour(t->outlineColor, c);
                break;
            case Channel::Shadow:
                if (auto* t = dynamic_cast<Engine::Text*>(g)) recolour(t->shadowColor, c);
                break;
        }
    }
}

void MeaningTint::OnEnable() {
    if (appliedVersion != Access::Version()) Apply();
}

void MeaningTint::LateUpdate() {
    if (appliedVersion != Access::Version()) Apply();
}
