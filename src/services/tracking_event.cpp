/*
 * Turns each tracking call into one event name and passes it to Send, which writes it to the debug
 * log, the analytics service and an in-memory list. A name is a fixed string, an EventId prefix
 * joined to the caller's argument, or the caller's own text. The list is shared by the whole
 * process and registered with Engine::ResetList, which clears it.
 */
#include "services/tracking_event.h"

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/sdk/pyra_sdk.h"

namespace GameCommon::PyraTracking {
namespace {

std::vector<std::string>& Sent() {
    static std::vector<std::string> sent;
    return sent;
}

// The constant exists only to make Add run during static initialisation.
const bool s_reset = Engine::ResetList::Add([] { Sent().clear(); });

// For example, "GAME_PlayLevel_" and "12" give "GAME_PlayLevel_12"; an empty argument leaves the
// bare prefix.
std::string Join(std::string_view prefix, std::string_view argument) {
    std::string name(prefix);
    name += argument;
    return name;
}

}  // namespace

void TrackingEvent::Send(std::string name) {
    Engine::Log::Debugf("[Tracking] {}", name);
    Engine::Pyra::Analytics::LogEvent(name);
    // The move comes last because the two calls above still read name.
    Sent().push_back(std::move(name));
}

void TrackingEvent::LogEventPlaySong(std::string_view songId) {
    Send(Join(EventId::PLAY_LEVEL, songId));
}
void TrackingEvent::LogEventLossSong(std::string_view level) {
    Send(Join(EventId::LOSS_LEVEL, level));
}
void TrackingEvent::LogEventCompleteSong(std::string_view level) {
    Send(Join(EventId::COMPLETE_LEVEL, level));
}
void TrackingEvent::LogEventSkipLevel(std::string_view level) {
    Send(Join(EventId::SKIP_LEVEL, level));
}
void TrackingEvent::LogEventVideoReward(std::string_view typeVideo) {
    Send(Join(EventId::WATCH_VIDEO_REWARD, typeVideo));
}
void TrackingEvent::LogEventVideoRewardPosition(std::string_view position) {
    Send(Join(EventId::WATCH_VIDEO_REWARD_POSITION, position));
}
void TrackingEvent::LogEventTracking(std::string_view keyTracking) {
    Send(std::string(keyTracking));
}

// The usual names analytics services give their predefined events.
void TrackingEvent::LogSignUp() {
    Send("sign_up");
}
void TrackingEvent::LogLogin() {
    Send("login");
}
void TrackingEvent::LogShare() {
    Send("share");
}
void TrackingEvent::LogTutorialBegin() {
    Send("tutorial_begin");
}
void TrackingEvent::LogTutorialComplete() {
    Send("tutorial_complete");
}
void TrackingEvent::LogEventJoinGroup() {
    Send("join_group");
}
void TrackingEvent::LogSearch() {
    Send("search");
}
void TrackingEvent::LogSelectContent() {
    Send("select_content");
}
void TrackingEvent::LogSpendVirtualCurrency() {
    Send("spend_virtual_currency");
}

// Returns the live list, not a copy, so later sends may invalidate iterators into it.
const std::vector<std::string>& TrackingEvent::SentEvents() {
    return Sent();
}

}  // namespace GameCommon::PyraTracking
