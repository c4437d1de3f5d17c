/*
 * Counts pulses and passes them to the rumble port if Init could start it. The port has to be set
 * before Init, which decides once, until the next Reset, whether pulses reach it.
 */
#include "platform/sdk/vibration.h"

#include "platform/core/reset_list.h"

namespace Engine {
namespace {
struct State {
    bool initialized = false;
    bool rumbleStarted = false;
    int64_t pulses = 0;
    int64_t rumbles = 0;
};
State& S() {
    static State s;
    return s;
}
const RumblePort* port = nullptr;
[[maybe_unused]] const bool registered = ResetList::Add([] { Vibration::Reset(); });
}  // namespace

void Vibration::SetRumblePort(const RumblePort* p) {
    // Stops the old port while the pointer still leads to it; Init must be called again
    // afterwards.
    Reset();
    port = p;
}

void Vibration::Init() {
    State& s = S();
    if (s.initialized) return;
    s.initialized = true;
    s.rumbleStarted = port && port->start();
}

bool Vibration::IsInitialized() { return S().initialized; }

void Vibration::Vibrate() {
    State& s = S();
    ++s.pulses;
    // rumbleStarted implies a non-null port.
    if (s.rumbleStarted && port->pulse(kPulseMilliseconds)) ++s.rumbles;
}

int64_t Vibration::PulseCount() { return S().pulses; }
int64_t Vibration::RumbleCount() { return S().rumbles; }

void Vibration::Reset() {
    State& s = S();
    if (s.rumbleStarted && port) port->stop();
    s = State{};
}

}  // namespace Engine
