#pragma once
#include <cstdint>
#include <vector>

#include "data/access.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace Engine {
class Graphic;
class SceneObject;
}  // namespace Engine

// Keeps graphics whose colour carries meaning (a judgement's word and glow, the damage frame, a
// count on the outcome panel) in the current colour-blind palette: it colours them when its
// object is enabled and again as soon as the palette changes. Each channel keeps its own alpha,
// so fades and glows still work.
class MeaningTint : public Engine::Component {
public:
    enum class Channel { Fill, Outline, Shadow };

    // The tint on obj, made if it has none.
    static MeaningTint& On(Engine::SceneObject& obj);
    MeaningTint& Add(Engine::Graphic& graphic, Access::Meaning meaning, Channel channel = Channel::Fill);
    void Apply();

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    struct Binding {
        Engine::Ref<Engine::Graphic> graphic;
        Access::Meaning meaning;
        Channel channel;
    };
    std::vector<Binding> bindings;
    uint32_t appliedVersion = 0;
};
