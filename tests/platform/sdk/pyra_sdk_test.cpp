/*
 * Drives the analytics service through its public calls, then reads back the files it wrote, one
 * JSON object per line. Settings go in before Start, which brings the service up through the
 * default app; an event logged earlier waits for it. The fixture's clock decides which day's file
 * an event belongs to, so a test changes the day by moving now. The service writes on a thread of
 * its own, so a test calls Flush or polls the file before it reads.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/sdk/pyra_sdk.h"
#include "platform/storage/data_paths.h"
#include "platform/storage/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace Engine;
using Clock = std::chrono::system_clock;

// The desktop analytics service over a data folder of its own, with a clock the test moves.
class AnalyticsSinkTest : public ::testing::Test {
protected:
    // The data folder is redirected before any test can start the service. The clock lambda reads
    // the member now at each call, so a later change to now is seen without setting the clock
    // again.
    void SetUp() override {
        World::Boot();
        DataPaths::SetOverride(dir.Path());
        now = Clock::now();
        Pyra::Analytics::SetClock([this] { return now; });
    }
    // The world goes down while the override still names the temporary folder; clearing the
    // override first would point a late write somewhere else.
    void TearDown() override {
        World::Shutdown();
        DataPaths::SetOverride({});
    }
    void Start() { Pyra::App::DefaultInstance(); }

    static std::vector<nlohmann::json> Lines(const fs::path& file) {
        std::vector<nlohmann::json> out;
        std::ifstream in(file);
        // A line that is not complete JSON makes parse throw and fails the test. A missing file
        // simply gives an empty list.
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    static std::vector<std::string> Names(const fs::path& file) {
        std::vector<std::string> out;
        for (const auto& j : Lines(file)) out.push_back(j.at("name").get<std::string>());
        return out;
    }

    Testing::TempDir dir{"analytics"};
    Clock::time_point now;
};

TEST_F(AnalyticsSinkTest, NamesFollowTheServicesLimits) {
    struct Case {
        std::string name;
        bool valid;
    };
    // The length limit is tested on both sides: 40 characters pass and 41 do not. The last entry
    // is made of letters, but its final one lies outside ASCII.
    const Case cases[] = {
        {"GAME_PlayLevel_12", true},
        {"ADS_VideoReward_position_TrippleCoin", true},
        {std::string(40, 'a'), true},
        {std::string(41, 'a'), false},
        {"", false},
        {"1st_event", false},
        {"_hidden", false},
        {"has space", false},
        {"dash-ed", false},
        {"caf\xc3\xa9", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Pyra::Analytics::IsValidName(c.name), c.valid) << c.name;

    Start();
    LogCapture log;
    Pyra::Analytics::LogEvent("has space");
    Pyra::Analytics::LogEvent("kept");
    Pyra::Analytics::Flush();
    EXPECT_TRUE(log.Contains("event name \"has space\" refused"));
    EXPECT_EQ(Names(Pyra::Analytics::FileFor(now)), std::vector<std::string>{"kept"});
}

TEST_F(AnalyticsSinkTest, EventsAreWrittenInOrderAsJsonLinesWithTimeAndSession) {
    Pyra::Analytics::LogEvent("before_start");  // waits for the service
    Start();
    Pyra::Analytics::LogEvent("second");
    now += std::chrono::seconds(3);
    Pyra::Analytics::LogEvent("third");
    Pyra::Analytics::Flush();
    const auto lines = Lines(Pyra::Analytics::FileFor(now));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["name"], "before_start");
    EXPECT_EQ(lines[2]["name"], "third");
    for (const auto& l : lines) {
        EXPECT_EQ(l["session"], Pyra::Analytics::SessionId());
        EXPECT_EQ(l["time"].get<std::string>().size(), 24u) << "ISO time with milliseconds: " << l["time"];
    }
    EXPECT_NE(lines[1]["time"], lines[2]["time"]);
}

TEST_F(AnalyticsSinkTest, EachDayHasItsOwnBoundedFileAndOldDaysGo) {
    Pyra::AnalyticsSettings settings;
    settings.maxFileBytes = 400;
    settings.keepDays = 3;
    Pyra::Analytics::Configure(settings);
    Start();
    const Clock::time_point first = now;
    for (int day = 0; day < 5; ++day) {
        Pyra::Analytics::LogEvent("day_" + std::to_string(day));
        Pyra::Analytics::Flush();
        now += std::chrono::hours(24);
    }
    // The five events fell on days 0 to 4 and now stands on day 5. With keepDays at 3, days 2, 3
    // and 4 may stay, so the files of days 0 and 1 must be gone.
    EXPECT_FALSE(fs::exists(Pyra::Analytics::FileFor(first))) << "older than three days";
    EXPECT_FALSE(fs::exists(Pyra::Analytics::FileFor(first + std::chrono::hours(24))));
    const fs::path last = Pyra::Analytics::FileFor(now - std::chrono::hours(24));
    EXPECT_EQ(Names(last), std::vector<std::string>{"day_4"});

    // Back to day 4, so that the next events go to a file that already holds one line.
    now -= std::chrono::hours(24);
    LogCapture log;
    for (int i = 0; i < 20; ++i) Pyra::Analytics::LogEvent("many_" + std::to_string(i));
    Pyra::Analytics::Flush();
    EXPECT_LE(fs::file_size(last), 400u);
    EXPECT_GT(Names(last).size(), 2u);
    // Keeping everything would give 21 names, day_4 plus the 20 new ones. Fewer than 21 proves
    // that the 400 byte limit dropped some, more than 2 that it did not drop them all.
    EXPECT_LT(Names(last).size(), 21u);
    EXPECT_EQ(log.Count("is full"), 1) << "said once, not per event";
}

TEST_F(AnalyticsSinkTest, BatchesAreWrittenByTheServicesThreadWithoutAFlush) {
    Pyra::AnalyticsSettings settings;
    settings.batchSize = 4;
    Pyra::Analytics::Configure(settings);
    const fs::path file = Pyra::Analytics::FileFor(now);
    const auto waitForLines = [&](std::size_t n) {
        // Gives up after 200 naps of 10 ms, about two seconds, and returns the count reached so
        // far, so a stuck service fails the test instead of hanging it.
        for (int i = 0; i < 200 && (!fs::exists(file) || Names(file).size() < n); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(file) ? Names(file).size() : 0u;
    };
    // The start writes what came before it at once; wait for that write, or it could take the
    // first of the batch below and leave the rest for the flush time.
    Pyra::Analytics::LogEvent("before_start");
    Start();
    ASSERT_EQ(waitForLines(1), 1u);
    for (int i = 0; i < 4; ++i) Pyra::Analytics::LogEvent("batch_" + std::to_string(i));
    EXPECT_EQ(waitForLines(5), 5u) << "a full batch goes without waiting for the flush time";
}

}  // namespace
