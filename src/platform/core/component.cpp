/*
 * Moves a component through its life: activation runs Awake once and then OnEnable, deactivation
 * undoes the enabling, and destruction passes through deactivation first. The flags are set before
 * the hooks they belong to, because a hook may call back into these methods. Hooks run through
 * Guard, so an exception ends in the log instead of the frame loop.
 */
#include "platform/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace Engine {

Component::~Component() = default;

// The demangled name is allocated with malloc, hence std::free. If demangling fails, the raw name
// is returned.
std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && d ? std::string(d.get()) : std::string(mangled);
}

template <class F>
void Component::Guard(const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Errorf("Exception in {}.{} on '{}': {}", TypeName(), hook, owner->Path(), e.what());
    } catch (...) {
        Log::Errorf("Exception in {}.{} on '{}'", TypeName(), hook, owner->Path());
    }
}

void Component::HandleActivated() {
    if (destroyed) return;
    if (!awoken) {
        awoken = true;
        Guard("Awake", [this] { Awake(); });
        // Awake may have destroyed this component or deactivated its object; OnEnable must not
        // follow then.
        if (destroyed || !owner->activeInHierarchy()) return;
    }
    if (enabledFlag && !live) {
        // Live before OnEnable runs, so that the hook can already start coroutines.
        live = true;
        World::AddToUpdate(this);
        Guard("OnEnable", [this] { OnEnable(); });
        // OnEnable may have disabled the component again, so live is checked once more.
        if (!started && !startQueued && live) World::QueueStart(this);
    }
}

// Live goes off first: a coroutine started from OnDisable is refused, and the running ones have
// stopped by then.
void Component::HandleDeactivated() {
    if (!live) return;
    live = false;
    World::RemoveFromUpdate(this);
    Scheduler::StopAll(this);
    Guard("OnDisable", [this] { OnDisable(); });
}

void Component::HandleDestroy() {
    if (destroyed) return;
    HandleDeactivated();
    destroyed = true;
    // A component that never woke gets no OnDestroy.
    if (awoken) Guard("OnDestroy", [this] { OnDestroy(); });
    MarkDead();
    if (owner) owner->ComponentsChanged();
}

void Component::SetEnabled(bool enabled) {
    if (enabledFlag == enabled || destroyed) return;
    // Stored even while the object is inactive; HandleActivated reads it when the object becomes
    // active.
    enabledFlag = enabled;
    if (owner) owner->ComponentsChanged();
    if (!owner->activeInHierarchy() || !awoken) return;
    if (enabled)
        HandleActivated();
    else
        HandleDeactivated();
}

// If the component was disabled while waiting in the queue, started stays false and the next
// activation queues it again.
void Component::RunStart() {
    startQueued = false;
    if (started || !live) return;
    started = true;
    Guard("Start", [this] { Start(); });
}
void Component::RunUpdate() { Guard("Update", [this] { Update(); }); }
void Component::RunLateUpdate() { Guard("LateUpdate", [this] { LateUpdate(); }); }
void Component::RunTriggerEnter(Collider& other) {
    if (live) Guard("OnTriggerEnter", [&] { OnTriggerEnter(other); });
}

// Refused while not live, with an empty handle.
RoutineHandle Component::StartCoroutine(Routine routine) {
    if (!live) {
        Log::Warningf("Routine not started: {} on '{}' is inactive", TypeName(), owner->Path());
        return {};
    }
    return Scheduler::Start(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) { Scheduler::Stop(handle); }
void Component::StopAllCoroutines() { Scheduler::StopAll(this); }

}  // namespace Engine
