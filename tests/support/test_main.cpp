#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read log lines through LogCapture; keep the console quiet unless asked.
    if (!std::getenv("TB_TEST_LOG")) Engine::Log::SetLevel(Engine::LogLevel::Off);
    // Whatever a test leaves in the data folder (analytics, crash reports, schedules) stays out
    // of the player's own.
    std::filesystem::path data;
    if (!std::getenv("TAMBORO_DATA_DIR")) {
        data = std::filesystem::temp_directory_path() / ("tamboro-tests-" + std::to_string(::getpid()));
        std::filesystem::create_directories(data);
        ::setenv("TAMBORO_DATA_DIR", data.c_str(), 1);
    }
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    if (!data.empty()) std::filesystem::remove_all(data, ec);
    return result;
}

// OpenSSL, which libcurl loads for the web tests, keeps per-thread tables of the web thread
// until the process has gone; they are not the game's leaks.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libcrypto.so\n";
}
