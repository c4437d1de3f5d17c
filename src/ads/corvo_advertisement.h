#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "foundation/singleton_bind_alive.h"
#include "platform/core/routine.h"
#include "platform/sdk/ad_sim.h"

namespace GameCommon::GameAdvertisment {

enum class BannerPosition { TopCenter, BottomCenter };

// What the network reports when a rewarded video ends.
using ShowResult = Engine::AdShowResult;

// The second network's data asset ("CorvoAdsData").
struct CorvoAdsData {
    std::string idAndroid;
    std::string idIos;
    std::string placementVideoRewardAnd = "rewardedVideo";
    std::string placementVideoRewardIOS = "rewardedVideo";
    std::string placementBannerAnd = "myBanner";
    std::string placementBannerIOS = "myBanner";

    // Missing or malformed: a log line and the defaults.
    static CorvoAdsData Load();
};

// The second advertising network: the banner and every rewarded video the game shows. It lives
// for the whole run on an object that survives scene loads; its operations are static, as the
// screens reach it without holding it. The banner's readiness checks are timed routines of the
// live component.
class CorvoAdvertisement : public GameCommon::SingletonBindAlive<CorvoAdvertisement> {
public:
    // What the game asked of it this run, for tests and diagnostics.
    struct Record {
        int showBanner = 0;
        int hideBanner = 0;
        BannerPosition lastBannerPosition = BannerPosition::BottomCenter;
        // Asked for and not hidden since (the strip itself appears once the banner has loaded).
        bool bannerVisible = false;
        int showVideoReward = 0;
        // Completions run; raised on the network's thread.
        std::atomic<int> completionsRun{0};
    };

    // Logs "show banner" and starts a routine that shows the banner at pos once it is ready.
    static void ShowBanner(BannerPosition pos);
    // Hides the banner and stops every banner routine still waiting, so that a banner asked for
    // by a screen that has gone never appears on the next one.
    static void HideBanner();
    // The room a banner showing at that edge takes (reference units of a 1080 x 1920 canvas), so
    // that a screen can keep what matters out from under it; 0 when none shows there.
    static float BannerCoveredHeight(BannerPosition edge);

    static bool CheckHasVideoReward();
    // Initialises the network first if it is not; then whether placement has an advert ready.
    static bool CheckReady(const std::string& placement);
    // Stores completeAction (until it runs or the next call replaces it) and shows the video.
    // The completion runs at most once, on the network's thread, and only for a finished video.
    static void ShowVideoReward(std::function<void()> completeAction);

    // A test double for the network: ready or not, and how every video ends, at once.
    static void SetVideoStandIn(bool ready, ShowResult result = ShowResult::Finished, int reports = 1);

    static const Record& Calls();
    static const CorvoAdsData& Data();
    // Banner routines still waiting.
    static int WaitingBannerRoutines();

protected:
    void OnAwake() override;
    void DestructionStep() override;

private:
    static void ActiveCorvoAds();
    static void ShowRewardedAd();
    static void HandleRewardShowResult(ShowResult result);
    Engine::Routine BannerRoutine(BannerPosition pos);
};

}  // namespace GameCommon::GameAdvertisment
