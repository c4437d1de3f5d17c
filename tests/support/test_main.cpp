#include <gtest/gtest.h>

#include "platform/core/log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read log lines through LogCapture; keep the console quiet unless asked.
    if (!std::getenv("TB_TEST_LOG")) Engine::Log::SetLevel(Engine::LogLevel::Off);
    return RUN_ALL_TESTS();
}
