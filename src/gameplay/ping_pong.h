#pragma once
#include "platform/core/component.h"
#include "platform/core/math.h"

// A decoration that drifts to random points within `max` of where it started, drawing the next
// point whenever it has come within `distant` of the current one. Each move eases out over
// `time` seconds; the component runs the move itself, so drifting allocates nothing.
class PingPong : public Engine::Component {
public:
    float max = 0.f;
    // Seconds per move.
    float time = 1.f;
    float distant = 0.f;
    Engine::Vector3 originPos{};
    Engine::Vector3 newPos{};

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void NextTarget();

    Engine::Vector3 movedFrom{};
    float elapsed = 0.f;
};
