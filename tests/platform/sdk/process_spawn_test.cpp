/*
 * Starts real helper programs and checks that they are reaped, receive their arguments unchanged,
 * inherit nothing and report failure. Start returns at once with a process id or -1, and WaitAll
 * then waits for the children, up to a limit in seconds. Tests look at files the children made and
 * at the captured log.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend/display.h"
#include "platform/core/log.h"
#include "platform/sdk/process_spawn.h"
#include "platform/storage/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace Engine;

// A child we started that is no longer ours to wait for has been reaped (a zombie would answer).
bool Reaped(pid_t pid) {
    // WNOHANG keeps this from blocking. A running child would give 0 and a zombie its own id, so
    // only ECHILD means that someone else has already collected it.
    return ::waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST(ProcessSpawnTest, EveryChildIsReapedWithoutTheCallerWaiting) {
    LogCapture log;
    std::vector<pid_t> pids;
    // The mix covers success, a failing status and a child that outlives the Start calls after it.
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{"true"}, {"false"}, {"sleep", "0.3"}, {"true"}}) {
        const pid_t pid = ProcessSpawn::Start(argv);
        ASSERT_GT(pid, 0) << argv[0];
        pids.push_back(pid);
    }
    ASSERT_TRUE(ProcessSpawn::WaitAll(10.0));
    EXPECT_EQ(ProcessSpawn::Running(), 0);
    for (pid_t pid : pids) EXPECT_TRUE(Reaped(pid)) << pid;
    EXPECT_TRUE(log.Contains("false ended with status 1"));

    // The reaper goes back to sleep and wakes for the next one.
    const pid_t late = ProcessSpawn::Start({"true"});
    ASSERT_GT(late, 0);
    ASSERT_TRUE(ProcessSpawn::WaitAll(10.0));
    EXPECT_TRUE(Reaped(late));
}

TEST(ProcessSpawnTest, ArgumentsReachTheProgramAsTheyStandWithNoShell) {
    Testing::TempDir dir{"spawn"};
    // A shell would split this at the semicolon and run the parts, so a single file with the whole
    // name shows that none was involved.
    const std::string name = "a; touch pwned $(id) `id` | x > y";
    ASSERT_GT(ProcessSpawn::Start({"touch", (dir.Path() / name).string()}), 0);
    ASSERT_TRUE(ProcessSpawn::WaitAll(10.0));
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(dir.Path())) made.push_back(e.path().filename().string());
    EXPECT_EQ(made, std::vector<std::string>{name}) << "one file, named by the whole argument";
}

TEST(ProcessSpawnTest, TheChildGetsNoDescriptorOfTheGameAndNoInput) {
    Testing::TempDir dir{"spawn"};
    const fs::path secret = dir.Path() / "store.db";
    std::ofstream(secret) << "the player's save";
    const int fd = ::open(secret.c_str(), O_RDONLY);  // inheritable, as a library's might be
    ASSERT_GE(fd, 0);
    // A copy made by dup2 stays open across exec, and the fixed number lets the child name it in a
    // path.
    ASSERT_EQ(::dup2(fd, 57), 57);
    ::close(fd);
    // cp copies the descriptor only if the child has it; stdin must read as empty.
    ASSERT_GT(ProcessSpawn::Start({"cp", "/proc/self/fd/57", (dir.Path() / "leaked").string()}), 0);
    ASSERT_GT(ProcessSpawn::Start({"cp", "/proc/self/fd/0", (dir.Path() / "stdin").string()}), 0);
    ASSERT_TRUE(ProcessSpawn::WaitAll(10.0));
    ::close(57);
    EXPECT_FALSE(fs::exists(dir.Path() / "leaked"));
    // The copy of standard input must exist, which proves that cp ran, and be empty, which proves
    // that it had no input.
    ASSERT_TRUE(fs::exists(dir.Path() / "stdin"));
    EXPECT_EQ(fs::file_size(dir.Path() / "stdin"), 0u);
}

TEST(ProcessSpawnTest, AProgramThatIsNotThereIsALogLineAndNoChild) {
    LogCapture log;
    // A failed exec comes back to the caller as -1, just as an empty argument list does, and
    // leaves nothing running.
    EXPECT_EQ(ProcessSpawn::Start({"tamboro-no-such-helper"}), -1);
    EXPECT_EQ(ProcessSpawn::Start({}), -1);
    EXPECT_TRUE(log.Contains("cannot start tamboro-no-such-helper"));
    EXPECT_EQ(ProcessSpawn::Running(), 0);
}

TEST(ProcessSpawnTest, AHeadlessRunOpensNothingOnTheDesktop) {
    // The display mode decides the outcome, so it is opened as headless first and closed again at
    // the end.
    ASSERT_TRUE(Display::Open({DisplayMode::Headless, 90, 160}));
    LogCapture log;
    EXPECT_FALSE(ProcessSpawn::OpenOnDesktop("https://example.org/"));
    EXPECT_EQ(ProcessSpawn::Running(), 0);
    EXPECT_TRUE(log.Contains("no desktop to open https://example.org/"));
    Display::Close();
}

}  // namespace
