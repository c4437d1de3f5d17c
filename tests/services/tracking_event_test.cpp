/*
 * Sends one event through each listed tracking call and compares the newest recorded name, and the
 * log, with the expected text.
 */
#include "services/tracking_event.h"

#include <functional>

#include "support/world_fixture.h"

namespace {

using GameCommon::PyraTracking::TrackingEvent;

class TrackingEventTest : public WorldTest {};

TEST_F(TrackingEventTest, EventNamesArePrefixAndArgumentWithoutSeparator) {
    struct Case {
        std::function<void()> send;
        const char* name;
    };
    const Case cases[] = {
        {[] { TrackingEvent::LogEventPlaySong("3"); }, "GAME_PlayLevel_3"},
        {[] { TrackingEvent::LogEventLossSong("7"); }, "GAME_LossLevel_7"},
        {[] { TrackingEvent::LogEventCompleteSong("12"); }, "GAME_CompleteLevel_12"},
        {[] { TrackingEvent::LogEventSkipLevel("0"); }, "GAME_SkipLevel_0"},
        {[] { TrackingEvent::LogEventVideoReward("Brisa"); }, "ADS_VideoReward_Brisa"},
        {[] { TrackingEvent::LogEventVideoRewardPosition("GetCoins"); }, "ADS_VideoReward_position_GetCoins"},
        {[] { TrackingEvent::LogEventTracking("custom_key"); }, "custom_key"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps an earlier event's log line from satisfying this
        // check.
        Engine::LogCapture log;
        c.send();
        // Stops the test here, since back() on an empty list is undefined.
        ASSERT_FALSE(TrackingEvent::SentEvents().empty());
        EXPECT_EQ(TrackingEvent::SentEvents().back(), c.name);
        EXPECT_TRUE(log.Contains(c.name)) << c.name;
    }
    // Seven sends must leave seven entries, so the list has to be empty when the test starts.
    EXPECT_EQ(TrackingEvent::SentEvents().size(), std::size(cases));
}

}  // namespace
