#pragma once
#include <cstdint>

namespace Engine {

// The vibration plugin on a desktop: a short pulse is a gamepad rumble when a gamepad is
// connected, and nothing otherwise. Every pulse asked for is counted.
class Vibration {
public:
    static constexpr int kPulseMilliseconds = 40;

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
