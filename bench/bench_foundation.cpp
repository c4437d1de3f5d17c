// Cost of the foundation on the frame: an event post reaching its listeners, and a pooled
// spawn plus return. Both also count heap allocations per operation, which must stay at zero.
#include <benchmark/benchmark.h>

#include <vector>

#include "support/counting_new.h"
#include "foundation/event_dispatcher.h"
#include "foundation/object_pool_extensions.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/template_object.h"
#include "platform/core/world.h"

namespace {
using Observer::EventID;
using Observer::EventParam;

class Listener : public Engine::Component {
public:
    long total = 0;
    void OnShoot(EventParam p) { total += p.AsInt(); }
};

class Tile : public Engine::Component {
public:
    int enables = 0;
    void OnEnable() override { ++enables; }
};

// A tile as the game builds one: a root with its behaviour and two drawn parts.
const Engine::Template kTile{"Tile", [](Engine::SceneObject& obj) {
                                 obj.AddComponent<Tile>();
                                 obj.CreateChild("Skin");
                                 obj.CreateChild("Glow");
                             }};

void ReportAllocations(benchmark::State& state, long before) {
    state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(AllocCount::Total() - before),
                                                     benchmark::Counter::kAvgIterations);
}

void BM_PostEventTenListeners(benchmark::State& state) {
    Engine::World::Boot();
    auto& bus = Observer::EventDispatcher::Instance();
    std::vector<Listener*> listeners;
    for (int i = 0; i < 10; ++i) {
        auto& l = Engine::SceneObject::Create("Listener").AddComponent<Listener>();
        bus.RegisterListener(EventID::OnPlayerShoot, Observer::Callback(&l, &Listener::OnShoot));
        listeners.push_back(&l);
    }
    bus.PostEvent(EventID::OnPlayerShoot, 1);
    const long before = AllocCount::Total();
    for (auto _ : state) bus.PostEvent(EventID::OnPlayerShoot, 1);
    ReportAllocations(state, before);
    benchmark::DoNotOptimize(listeners[9]->total);
    Engine::World::Shutdown();
}
BENCHMARK(BM_PostEventTenListeners);

void BM_PostEventTenLambdaListeners(benchmark::State& state) {
    Engine::World::Boot();
    auto& bus = Observer::EventDispatcher::Instance();
    long total = 0;
    for (int i = 0; i < 10; ++i)
        bus.RegisterListener(EventID::OnPlayerShoot,
                             Observer::Callback([&total](EventParam p) { total += p.AsInt(); }));
    bus.PostEvent(EventID::OnPlayerShoot, 1);
    const long before = AllocCount::Total();
    for (auto _ : state) bus.PostEvent(EventID::OnPlayerShoot, 1);
    ReportAllocations(state, before);
    benchmark::DoNotOptimize(total);
    Engine::World::Shutdown();
}
BENCHMARK(BM_PostEventTenLambdaListeners);

// Spawn under the lane and return, with a frame every 64 pairs as a game would step between them.
void BM_PooledSpawnRecycle(benchmark::State& state) {
    // As in a running game, whose intro switches the log off.
    Engine::Log::SetEnabled(false);
    Engine::World::Boot();
    GameCommon::ObjectPoolExtensions::CreatePool(kTile, 8);
    auto& lane = Engine::SceneObject::Create("Lane");
    for (int i = 0; i < 20; ++i) lane.CreateChild("Marker");
    // Warm up: every scratch list and record node reaches its working size.
    for (int i = 0; i < 1000; ++i) {
        auto& obj = GameCommon::ObjectPoolExtensions::Spawn(kTile, &lane.transform(), {0.5f, 1.f, 0});
        GameCommon::ObjectPoolExtensions::Recycle(&obj);
        if (i % 64 == 0) Engine::World::Step(1.0 / 60.0);
    }
    const long before = AllocCount::Total();
    int n = 0;
    for (auto _ : state) {
        auto& obj = GameCommon::ObjectPoolExtensions::Spawn(kTile, &lane.transform(), {0.5f, 1.f, 0});
        GameCommon::ObjectPoolExtensions::Recycle(&obj);
        if (++n % 64 == 0) Engine::World::Step(1.0 / 60.0);
    }
    ReportAllocations(state, before);
    Engine::World::Shutdown();
    Engine::Log::SetEnabled(true);
}
BENCHMARK(BM_PooledSpawnRecycle);

}  // namespace

BENCHMARK_MAIN();
