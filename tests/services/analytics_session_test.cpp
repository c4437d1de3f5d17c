/*
 * Plays a lost round, a rewarded video, a replay and a win, then reads the analytics day file back
 * line by line. The names must match as a complete ordered list, so a missing, extra or misplaced
 * event fails the test.
 */
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/ad_network_fixture.h"
#include "platform/sdk/pyra_sdk.h"
#include "platform/storage/data_paths.h"
#include "platform/storage/temp_dir.h"

namespace {

using Observer::EventID;

// A session played through the game's own buttons: a song, a lost round, its coins tripled by a
// video, the replay and a won round. The analytics day file then holds exactly the game's events.
class AnalyticsSessionTest : public AdNetworkTest {
protected:
    void SetUp() override {
        AdNetworkTest::SetUp();
        // Redirected before the app instance is created, so the day file starts out empty in the
        // temp directory.
        Engine::DataPaths::SetOverride(data.Path());
        Engine::Pyra::App::DefaultInstance();
        Run(0.5);
    }
    void TearDown() override {
        AdNetworkTest::TearDown();
        Engine::DataPaths::SetOverride({});
    }
    void PlayFromTheTop() {
        ui->PlaySong();
        StepSeconds(2.5);
        // Looked up after each scene load, since the new round has its own HUD.
        hud = Engine::SceneManager::FindObjectOfType<PlayUIController>();
        ASSERT_NE(hud, nullptr);
        StartRound();
    }
    Engine::Testing::TempDir data{"session"};
};

TEST_F(AnalyticsSessionTest, TheDayFileHoldsTheSessionsEventsInOrder) {
    PlayFromTheTop();
    // Misses within a second of the last one are not counted, hence 1.1 seconds between them.
    for (int i = 0; i < 3; ++i) {
        Post(EventID::OnPlayerMiss);
        StepSeconds(1.1);
    }
    StepSeconds(2.1);
    Press(Ui("ContinuePanel/Card/NoThanks"));
    ASSERT_TRUE(Shown(ui->loseTrippleBtn.Get()));
    Press(ui->loseTrippleBtn.Get());
    // The video runs its full length before its close button is pressed.
    Run(kVideoSeconds + 0.1);
    Press(OverlayPart("adClose"));
    Run(0.2);
    ui->RePlay();
    StepSeconds(2.5);
    hud = Engine::SceneManager::FindObjectOfType<PlayUIController>();
    ASSERT_NE(hud, nullptr);
    StartRound();
    Post(EventID::OnPlayerWin);
    StepSeconds(3.0);
    ASSERT_TRUE(Shown(ui->winPanel.Get()));

    // Flushed first, so that events still held in memory are in the file when it is read.
    Engine::Pyra::Analytics::Flush();
    std::vector<std::string> names;
    std::ifstream in(Engine::Pyra::Analytics::FileFor(std::chrono::system_clock::now()));
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        names.push_back(j.at("name"));
        EXPECT_EQ(j.at("session"), Engine::Pyra::Analytics::SessionId());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"GAME_PlayLevel_0", "GAME_LossLevel_0", "ADS_VideoReward_Brisa",
                                               "ADS_VideoReward_position_TrippleCoin", "GAME_PlayLevel_0",
                                               "GAME_CompleteLevel_0"}));
}

}  // namespace
