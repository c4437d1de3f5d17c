/*
 * Measures frame time and total time as differences between steady_clock readings, turned into
 * seconds, so changes to the system time don't disturb them.
 */
#include "platform/backend/real_clock.h"

namespace Engine {

RealClock::RealClock() : start(Clock::now()), last(start) {}

double RealClock::Tick() {
    const auto now = Clock::now();
    const double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    return dt;
}

double RealClock::Elapsed() const {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace Engine
