/*
 * Runs the frame and keeps the lists behind it: components to start, components to update, dead
 * objects waiting to be freed, hooks and wake sources, held in one function-local record. Step
 * takes them in a fixed order. Destroy moves a dead object or component into a waiting list, and
 * its storage is released near the end of the frame, after the update passes that may still have
 * it on their stack. Boot steps live apart from that record and so outlast Shutdown.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"

namespace Engine {
namespace {
struct WorldData {
    bool booted = false;
    std::vector<Component*> updateList;
    // Null entries in updateList, left by RemoveFromUpdate and closed up near the end of the
    // frame.
    size_t holes = 0;
    std::vector<Ref<Component>> startQueue;
    std::vector<std::unique_ptr<SceneObject>> deadObjects;
    std::vector<std::unique_ptr<Component>> deadComponents;
    std::vector<std::function<void()>> hooks[static_cast<int>(World::Stage::Count)];
    struct WakeSource {
        std::function<double()> secondsToChange;
        bool visual;
    };
    std::vector<WakeSource> wakeSources;
};
WorldData& Data() {
    static WorldData d;
    return d;
}
// A function-local static, so that other files can add steps during static initialisation,
// whatever order they run in.
std::vector<void (*)()>& BootSteps() {
    static std::vector<void (*)()> steps;
    return steps;
}
void RunHooks(World::Stage stage) {
    auto& list = Data().hooks[static_cast<int>(stage)];
    for (size_t i = 0; i < list.size(); ++i) list[i]();
}
}  // namespace

// Slides live entries down over the null ones and keeps their order: [A, null, B] becomes [A, B],
// and B's updateSlot goes from 2 to 1. It must not run inside an update pass, whose index would
// then skip entries.
void World::CompactUpdateList() {
    auto& d = Data();
    if (d.holes == 0) return;
    size_t w = 0;
    for (size_t r = 0; r < d.updateList.size(); ++r) {
        Component* c = d.updateList[r];
        if (!c) continue;
        c->updateSlot = static_cast<int>(w);
        d.updateList[w++] = c;
    }
    d.updateList.resize(w);
    d.holes = 0;
}
void World::Boot() {
    if (Data().booted) Shutdown();
    // Set before the steps, because the input layer does not install itself while IsBooted is
    // false.
    Data().booted = true;
    SceneManager::GetActiveScene();
    for (auto step : BootSteps()) step();
}

bool World::AddBootStep(void (*step)()) {
    BootSteps().push_back(step);
    return true;
}

bool World::IsBooted() { return Data().booted; }

void World::Shutdown() {
    auto& d = Data();
    SceneManager::Reset();  // destroys every scene's objects, running their OnDisable/OnDestroy
    FreeDestroyed();
    Scheduler::Clear();
    d.updateList.clear();
    d.holes = 0;
    d.startQueue.clear();
    for (auto& h : d.hooks) h.clear();
    d.wakeSources.clear();
    d.booted = false;
    ResetList::ResetAll();
}

void World::AddHook(Stage stage, std::function<void()> fn) { Data().hooks[static_cast<int>(stage)].push_back(std::move(fn)); }

void World::AddWakeSource(std::function<double()> secondsToChange, bool visual) {
    Data().wakeSources.push_back({std::move(secondsToChange), visual});
}

double World::SecondsToNextChange(bool includeVisual) {
    auto& d = Data();
    // Start steps, objects to free and scene loads all belong to the next frame.
    if (!d.startQueue.empty() || !d.deadObjects.empty() || !d.deadComponents.empty() || SceneManager::IsLoading())
        return 0.0;
    // The nearest change wins: a routine due in 2 s and a source that says 0.5 give 0.5.
    double soonest = Scheduler::SecondsToNextResume();
    for (const auto& source : d.wakeSources) {
        if (soonest <= 0.0) break;
        if (source.visual && !includeVisual) continue;
        soonest = std::min(soonest, source.secondsToChange());
    }
    return std::max(0.0, soonest);
}

void World::QueueStart(Component* c) {
    c->startQueued = true;
    Data().startQueue.emplace_back(c);
}

void World::AddToUpdate(Component* c) {
    auto& d = Data();
    c->updateSlot = static_cast<int>(d.updateList.size());
    d.updateList.push_back(c);
}

void World::RemoveFromUpdate(Component* c) {
    auto& d = Data();
    // A negative slot means the component is not in the list, so removing it twice counts one
    // hole.
    if (c->updateSlot < 0) return;
    d.updateList[c->updateSlot] = nullptr;
    c->updateSlot = -1;
    ++d.holes;
}

int World::UpdateListSize() { return static_cast<int>(Data().updateList.size() - Data().holes); }

void World::RunPendingStarts() {
    auto& d = Data();
    // Start steps may create objects whose start steps must also run before the next update.
    size_t i = 0;
    while (i < d.startQueue.size()) {
        // Copied out of the queue, because RunStart may grow the vector and move its elements.
        Ref<Component> c = d.startQueue[i++];
        if (c) c->RunStart();
    }
    d.startQueue.clear();
}

void World::Step(double realDelta) {
    auto& d = Data();
    RunHooks(Stage::Input);
    Time::Advance(realDelta);
    RunPendingStarts();
    {
        // The length is fixed first, so a component added during the pass waits for a later one;
        // one removed leaves null and is skipped.
        const size_t n = d.updateList.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = d.updateList[i];
            if (c && c->started) c->RunUpdate();
        }
    }
    Scheduler::Tick();
    RunHooks(Stage::Animate);
    RunHooks(Stage::Physics);
    {
        const size_t n = d.updateList.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = d.updateList[i];
            if (c && c->started) c->RunLateUpdate();
        }
    }
    RunHooks(Stage::Render);
    Scheduler::TickEndOfFrame();
    SceneManager::ProcessLoading();
    FreeDestroyed();
    CompactUpdateList();
    RunHooks(Stage::Commit);
    RunHooks(Stage::EndOfFrame);
}

void World::Destroy(SceneObject& obj) {
    if (obj.IsDestroyed() || obj.destroying) return;
    obj.MarkDestroyedRecursive();
    if (auto owned = obj.Detach()) Data().deadObjects.push_back(std::move(owned));
}

void World::Destroy(Component& c) {
    if (c.destroyed) return;
    c.HandleDestroy();
    if (auto owned = c.owner->DetachComponent(&c)) Data().deadComponents.push_back(std::move(owned));
}

void World::FreeDestroyed() {
    auto& d = Data();
    // Freeing may run destructors that destroy more; loop until nothing is left.
    while (!d.deadObjects.empty() || !d.deadComponents.empty()) {
        // Moved out first, so a destructor that calls Destroy adds to the emptied members and not
        // to the list being cleared.
        auto objs = std::move(d.deadObjects);
        auto comps = std::move(d.deadComponents);
        d.deadObjects.clear();
        d.deadComponents.clear();
        // A detached component is freed before an owner that died in the same round.
        comps.clear();
        objs.clear();
    }
}

void Destroy(SceneObject& obj) { World::Destroy(obj); }
void Destroy(Component& c) { World::Destroy(c); }

}  // namespace Engine
