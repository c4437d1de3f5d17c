#pragma once

namespace Engine {
struct Template;
}

namespace GameCommon {

// When a pool manager creates its start-up pools.
enum class StartupPoolMode {
    AtCreation = 0,        // in its creation step
    BeforeFirstFrame = 1,  // in its start step
    CallManually = 2,      // only when CreateStartupPools is called
};

// One template to pool at start-up, with the number of copies to make. Templates are recipes
// that live for the whole run; the pool keys by their address.
struct StartupPool {
    int size = 0;
    const Engine::Template* templateObject = nullptr;
};

}  // namespace GameCommon
