#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace GameCommon::PyraTracking {

// Prefixes of the game's own event names; the argument follows with no separator.
struct EventId {
    static constexpr std::string_view PLAY_LEVEL = "GAME_PlayLevel_";
    static constexpr std::string_view LOSS_LEVEL = "GAME_LossLevel_";
    static constexpr std::string_view COMPLETE_LEVEL = "GAME_CompleteLevel_";
    static constexpr std::string_view SKIP_LEVEL = "GAME_SkipLevel_";
    static constexpr std::string_view WATCH_VIDEO_REWARD = "ADS_VideoReward_";
    static constexpr std::string_view WATCH_VIDEO_REWARD_POSITION = "ADS_VideoReward_position_";
};

// Analytics events, one named event per call, handed to the analytics service (which batches
// them into the data folder's day files). The run's events are also kept in SentEvents and
// written to the log at debug level, for tests and diagnostics.
class TrackingEvent {
public:
    static void LogEventPlaySong(std::string_view songId);
    static void LogEventLossSong(std::string_view level);
    static void LogEventCompleteSong(std::string_view level);
    static void LogEventSkipLevel(std::string_view level);
    // typeVideo: the name of the requested network, "Brisa" or "CorvoAds".
    static void LogEventVideoReward(std::string_view typeVideo);
    static void LogEventVideoRewardPosition(std::string_view position);
    // Sends keyTracking unchanged.
    static void LogEventTracking(std::string_view keyTracking);

    // The service's predefined events.
    static void LogSignUp();
    static void LogLogin();
    static void LogShare();
    static void LogTutorialBegin();
    static void LogTutorialComplete();
    static void LogEventJoinGroup();
    static void LogSearch();
    static void LogSelectContent();
    static void LogSpendVirtualCurrency();

    // Every event name sent in this run, oldest first.
    static const std::vector<std::string>& SentEvents();

private:
    static void Send(std::string name);
};

}  // namespace GameCommon::PyraTracking
