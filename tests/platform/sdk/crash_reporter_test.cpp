/*
 * Crashes real child processes with the reporter installed and checks the report each one leaves.
 * CrashChild forks, and the child installs the reporter, logs two lines and runs the fault, while
 * the parent only collects its exit status and so survives. AnnouncePrevious then plays the part
 * of the next start on the same folder.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/core/log.h"
#include "platform/sdk/crash_reporter.h"
#include "platform/storage/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace Engine;

// Yields an empty string when the file cannot be opened, so the searches for text in it then fail.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `crash` in a child process with the reporter installed; returns how the child ended.
template <class F>
int CrashChild(const fs::path& folder, F crash) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        CrashReporter::Install(folder, "9.9.1");
        Log::Info("loading the play scene");
        Log::Warning("the last words before the fall");
        // Should the fault return, the child leaves with status 0 at once instead of running the
        // rest of the tests, and the parent's WIFSIGNALED check fails.
        crash();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// The signal is what must kill the child, and the marker is text that its report must hold.
struct CrashCase {
    const char* what;
    int signal;
    void (*crash)();
    const char* marker;
};

class CrashReportTest : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashReportTest, AChildThatCrashesLeavesAReportTheNextStartAnnouncesOnce) {
    Testing::TempDir dir{"crashes"};
    const fs::path folder = dir.Path() / "crashes";
    const CrashCase& c = GetParam();
    const int status = CrashChild(folder, c.crash);
    // Writing a report must not swallow the signal, or the system would see a normal exit.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the process still dies of its fault";
    EXPECT_EQ(WTERMSIG(status), c.signal);

    LogCapture log;
    const auto report = CrashReporter::AnnouncePrevious(folder);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(log.Count("The last run crashed; its report is " + report->string()), 1);
    const std::string text = Read(*report);
    EXPECT_NE(text.find("version: 9.9.1"), std::string::npos) << text;
    EXPECT_NE(text.find(c.marker), std::string::npos) << text;
    EXPECT_NE(text.find("backtrace:\n"), std::string::npos);
    EXPECT_NE(text.find("the last words before the fall"), std::string::npos) << "the log's tail";
    EXPECT_NE(text.find("loading the play scene"), std::string::npos);
    EXPECT_FALSE(CrashReporter::AnnouncePrevious(folder).has_value()) << "announced once";
}

// Two cases end in SIGABRT, so only the marker tells an uncaught exception from a plain abort. The
// last lambda makes the case's own word part of the test name.
INSTANTIATE_TEST_SUITE_P(
    Faults, CrashReportTest,
    ::testing::Values(CrashCase{"segv", SIGSEGV, [] { ::raise(SIGSEGV); }, "SIGSEGV"},
                      CrashCase{"exception", SIGABRT, [] {
                                    // Escaping a thread's function ends in std::terminate.
                                    std::thread([] { throw std::runtime_error("nobody catches this"); }).join();
                                },
                                "from an unhandled exception"},
                      CrashCase{"abort", SIGABRT, [] { ::abort(); }, "SIGABRT"}),
    [](const ::testing::TestParamInfo<CrashCase>& i) { return std::string(i.param.what); });

TEST(CrashReportFolder, NothingToAnnounceInAFolderWithoutReports) {
    Testing::TempDir dir{"crashes"};
    EXPECT_FALSE(CrashReporter::AnnouncePrevious(dir.Path()).has_value());
    EXPECT_FALSE(CrashReporter::AnnouncePrevious(dir.Path() / "missing").has_value());
}

}  // namespace
