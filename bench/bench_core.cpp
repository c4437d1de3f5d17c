#include <benchmark/benchmark.h>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

using namespace Engine;

namespace {
class Idle : public Component {
    void Update() override {}
};

// One frame of a world holding 1,000 components whose Update does nothing.
void BM_FrameWith1000IdleComponents(benchmark::State& state) {
    World::Boot();
    for (int i = 0; i < 1000; ++i) SceneObject::Create("idle").AddComponent<Idle>();
    World::Step(1.0 / 60);
    for (auto _ : state) World::Step(1.0 / 60);
    World::Shutdown();
}
BENCHMARK(BM_FrameWith1000IdleComponents)->Unit(benchmark::kMicrosecond);

class Waiter : public Component {
public:
    Routine Loop(int n) {
        for (;;) co_await NextFrame{};
        (void)n;
    }
};

// Resuming 10,000 routines that each wait for the next frame.
void BM_Resume10000NextFrameRoutines(benchmark::State& state) {
    World::Boot();
    auto& obj = SceneObject::Create("waiters");
    auto& w = obj.AddComponent<Waiter>();
    for (int i = 0; i < 10000; ++i) (void)w.StartCoroutine(w.Loop(i));
    World::Step(1.0 / 60);
    for (auto _ : state) {
        Time::Advance(1.0 / 60);  // a new frame, so every routine is due
        Scheduler::Tick();
    }
    state.counters["resumed"] = benchmark::Counter(10000);
    World::Shutdown();
}
BENCHMARK(BM_Resume10000NextFrameRoutines)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
