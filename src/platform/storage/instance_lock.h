#pragma once
#include <filesystem>
#include <string>

namespace Engine {

// One copy of the game per data folder. Two copies would each keep their own picture of the
// store in memory and the last one to write would win, losing what the other earned.
//
// The lock is flock(2) on the data folder itself: the kernel drops it when the process ends, however
// it ends, so a crash never leaves a stale lock behind, and no lock file is needed, so a read-only
// folder can be locked too.
class InstanceLock {
public:
    enum class Result {
        Acquired,
        // Another process holds the folder.
        HeldElsewhere,
        // The folder could not be opened or locked (missing, no permission, no flock support):
        // the game goes on unlocked rather than refusing to start.
        Unavailable,
    };

    static Result Acquire(const std::filesystem::path& folder, std::string* error = nullptr);
    static void Release();
    static bool Held();
};

}  // namespace Engine
