#pragma once
#include <cstdint>

namespace Engine {

// What the platform offers for a pulse: a gamepad rumble. The backend installs it.
struct RumblePort {
    // False, with one log line of its own, when the platform has no gamepad support.
    bool (*start)();
    // True when a connected pad rumbled.
    bool (*pulse)(int milliseconds);
    void (*stop)();
};

// The vibration plugin on a desktop: a short pulse is a gamepad rumble when a gamepad is
// connected, and nothing otherwise. Every pulse asked for is counted.
class Vibration {
public:
    static constexpr int kPulseMilliseconds = 40;

    static void SetRumblePort(const RumblePort* port);

    static void Init();
    static bool IsInitialized();
    // One short pulse (pop).
    static void Vibrate();
    static int64_t PulseCount();
    // Pulses that reached a gamepad.
    static int64_t RumbleCount();
    static void Reset();
};

}  // namespace Engine
