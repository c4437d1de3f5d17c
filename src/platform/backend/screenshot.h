#pragma once
#include <filesystem>

namespace Engine {

// --screenshot PATH [--at SECONDS]: writes one frame as PNG, the first frame drawn once the
// given seconds of unscaled time have passed since the world booted. The frame is read at the
// end of the frame, after drawing and before the display presents it.
class Screenshot {
public:
    enum class State { None, Pending, Written, Failed };

    // Replaces any earlier request. The hook goes with the world, like every frame hook.
    static void Schedule(std::filesystem::path path, double atSeconds = 0.0);
    static State Status();
    // The frame loop may stop once this is true (written or failed).
    static bool Finished() { return Status() == State::Written || Status() == State::Failed; }
};

}  // namespace Engine
