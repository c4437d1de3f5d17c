#pragma once
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace Engine {

// A bit per layer, as scene objects carry layers 0..31.
using LayerMask = uint32_t;
constexpr LayerMask LayerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }
constexpr LayerMask kAllLayers = 0xffffffffu;

// An axis-aligned box in the object's space (scaled, not rotated). A trigger reports every other
// collider whose layer is in its mask when that collider first overlaps it, swept along both
// objects' motion since the last physics step so that nothing passes through unseen.
class Collider : public Component {
public:
    Vector3 center{};
    Vector3 size = Vector3::One();
    bool isTrigger = false;
    LayerMask triggerMask = kAllLayers;

    struct Box {
        Vector3 min, max;
    };
    Box WorldBox() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    Box previous{};
    bool fresh = true;  // just enabled: no motion to sweep yet
};

}  // namespace Engine
