#pragma once
#include <functional>

namespace Engine {

// Every static of the engine and the game registers how to clear itself here, so that a test
// can tear the world down and boot a fresh one in the same process.
class ResetList {
public:
    // Returns true so that it can initialise a namespace-scope flag:
    //   static const bool registered = ResetList::Add([] { instance = nullptr; });
    static bool Add(std::function<void()> reset);
    // Runs every reset, most recently added first.
    static void ResetAll();
};

}  // namespace Engine
