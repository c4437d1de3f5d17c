#pragma once
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"

namespace GameCommon::GameAdvertisment {

enum class BannerPosition { TopCenter, BottomCenter };

// What the network reports when a rewarded video ends.
enum class ShowResult { Failed, Skipped, Finished };

// The second advertising network: the banner and every rewarded video the game shows. The
// network itself is not built yet, so it never has a video ready and its banner is only
// bookkeeping; every call is recorded (Calls) and logged at debug level so that callers can be
// checked now and keep working unchanged once the network lands.
//
// SetVideoStandIn lets a test or a tool give it a ready video with a chosen outcome. The
// completion of a finished video then runs on a worker thread, as a real network's callback
// does, and the call returns once that thread is done.
class CorvoAdvertisement {
public:
    struct Record {
        int showBanner = 0;
        int hideBanner = 0;
        BannerPosition lastBannerPosition = BannerPosition::BottomCenter;
        bool bannerVisible = false;
        int showVideoReward = 0;
        int completionsRun = 0;
    };

    static void ShowBanner(BannerPosition pos) {
        Engine::Log::Debug("show banner");
        ++state().record.showBanner;
        state().record.lastBannerPosition = pos;
        state().record.bannerVisible = true;
    }

    // Hides the banner without destroying it.
    static void HideBanner() {
        Engine::Log::Debug("hide banner");
        ++state().record.hideBanner;
        state().record.bannerVisible = false;
    }

    static bool CheckHasVideoReward() { return state().videoReady; }

    // Stores the completion (it stays stored until the next call) and shows the video. A video
    // that fails or is skipped runs nothing.
    static void ShowVideoReward(std::function<void()> completeAction) {
        State& s = state();
        ++s.record.showVideoReward;
        s.rewardCompleteAction = std::move(completeAction);
        if (!s.videoReady) {
            Engine::Log::Debugf("Ads not ready for placement '{}'", kPlacementVideoReward);
            return;
        }
        switch (s.result) {
            case ShowResult::Failed:
                Engine::Log::Error("The ad failed to be shown.");
                return;
            case ShowResult::Skipped:
                Engine::Log::Debug("The ad was skipped before reaching the end.");
                return;
            case ShowResult::Finished:
                Engine::Log::Debug("The ad was successfully shown.");
                // Some networks report one video's end more than once; the stand-in can too.
                for (int i = 0; i < s.reports && s.rewardCompleteAction; ++i) {
                    std::thread callback(s.rewardCompleteAction);
                    callback.join();
                    ++s.record.completionsRun;
                }
                return;
        }
    }

    // Stand-in for the missing network: whether a video is ready and how it ends.
    // reports: how many times a finished video's completion runs.
    static void SetVideoStandIn(bool ready, ShowResult result = ShowResult::Finished, int reports = 1) {
        state().videoReady = ready;
        state().result = result;
        state().reports = reports;
    }

    static const Record& Calls() { return state().record; }

private:
    static constexpr const char* kPlacementVideoReward = "rewardedVideo";

    struct State {
        Record record;
        bool videoReady = false;
        ShowResult result = ShowResult::Finished;
        int reports = 1;
        std::function<void()> rewardCompleteAction;
    };
    static State& state() {
        static State s;
        static const bool registered = Engine::ResetList::Add([] { s = State{}; });
        (void)registered;
        return s;
    }
};

}  // namespace GameCommon::GameAdvertisment
