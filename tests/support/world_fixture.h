#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"

// A fresh headless world per test; every static is reset afterwards.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::World::Boot(); }
    void TearDown() override { Engine::World::Shutdown(); }

    static void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) Engine::World::Step(dt);
    }
    // Runs whole frames of dt until at least `seconds` of real time have passed.
    static void RunFor(double seconds, double dt = 1.0 / 60.0) {
        const int n = static_cast<int>(std::ceil(seconds / dt - 1e-9));
        Frames(n, dt);
    }
};
