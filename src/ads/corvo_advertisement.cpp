/*
 * Runs the second ad network, banners and rewarded videos, on one process-wide state that the
 * static calls share whether or not the component is alive. The placement data is read once, on
 * first use. A banner request starts a coroutine that polls until the placement is ready, and
 * hiding stops those still waiting. For a video, the completion is stored first, then the awaiting
 * flag is set and the video shown; the result comes back on the network's thread, where clearing
 * the flag under the lock lets one report through.
 */
#include "ads/corvo_advertisement.h"

#include <mutex>
#include <utility>
#include <vector>

#include "data/check_day.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/sdk/corvo_ads_sdk.h"
#include "platform/storage/resources.h"

namespace GameCommon::GameAdvertisment {
namespace {

namespace Sdk = Engine::CorvoAds;

constexpr double kBannerRetrySeconds = 0.5;

// actionLock guards rewardCompleteAction and awaitingResult, the two fields that both threads
// touch to settle a video.
struct State {
    CorvoAdsData adsData;
    bool dataLoaded = false;
    std::string id;  // empty until initialised
    CorvoAdvertisement::Record record;
    // Kept so that HideBanner can stop routines that have not shown their banner yet.
    std::vector<Engine::RoutineHandle> bannerRoutines;
    // Set on the main thread, taken on the network's thread.
    std::mutex actionLock;
    std::function<void()> rewardCompleteAction;
    // A video was shown and its result has not come yet; a repeated report finds it cleared.
    bool awaitingResult = false;
};
// A local static is built on first use, so the state is ready however early another file's
// initialiser asks for it.
State& S() {
    static State s;
    return s;
}

// The fields are cleared one by one because a State holds a mutex and cannot be assigned. A new
// field needs its own line here, or its value carries over past a reset.
const bool s_reset = Engine::ResetList::Add([] {
    State& s = S();
    s.adsData = CorvoAdsData{};
    s.dataLoaded = false;
    s.id.clear();
    s.record.showBanner = s.record.hideBanner = s.record.showVideoReward = 0;
    s.record.lastBannerPosition = BannerPosition::BottomCenter;
    s.record.bannerVisible = false;
    s.record.completionsRun = 0;
    s.bannerRoutines.clear();
    std::lock_guard guard(s.actionLock);
    s.rewardCompleteAction = nullptr;
    s.awaitingResult = false;
});

const CorvoAdsData& EnsureData() {
    if (!S().dataLoaded) {
        S().adsData = CorvoAdsData::Load();
        // Set even when loading failed, so the error is logged once and the defaults stay until a
        // reset.
        S().dataLoaded = true;
    }
    return S().adsData;
}

// A missing key gives the fallback silently; a value that is not text gives it with a warning.
std::string Text(const nlohmann::json& j, const char* key, std::string fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_string()) {
        Engine::Log::Warningf("CorvoAdsData: \"{}\" is not text; using \"{}\"", key, fallback);
        return fallback;
    }
    return it->get<std::string>();
}

}  // namespace

CorvoAdsData CorvoAdsData::Load() {
    CorvoAdsData d;
    auto json = Engine::Resources::LoadJson("CorvoAdsData");
    if (!json || !json->is_object()) {
        Engine::Log::Error("CorvoAdsData is missing or not an object; the network gets no game id");
        return d;
    }
    d.idAndroid = Text(*json, "idAndroid", d.idAndroid);
    d.idIos = Text(*json, "idIos", d.idIos);
    d.placementVideoRewardAnd = Text(*json, "placementVideoRewardAnd", d.placementVideoRewardAnd);
    d.placementVideoRewardIOS = Text(*json, "placementVideoRewardIOS", d.placementVideoRewardIOS);
    d.placementBannerAnd = Text(*json, "placementBannerAnd", d.placementBannerAnd);
    d.placementBannerIOS = Text(*json, "placementBannerIOS", d.placementBannerIOS);
    return d;
}

void CorvoAdvertisement::OnAwake() {
    EnsureData();
    ActiveCorvoAds();
}

void CorvoAdvertisement::DestructionStep() {
    // The handles live in the shared state and would otherwise outlast the component whose
    // routines they name.
    S().bannerRoutines.clear();
    SingletonBindAlive<CorvoAdvertisement>::DestructionStep();
}

// Reached from OnAwake, and also from CheckReady when the SDK is not initialised yet, so it cannot
// rely on the component being there.
void CorvoAdvertisement::ActiveCorvoAds() {
    const CorvoAdsData& data = EnsureData();
    S().id = data.idAndroid;
    Sdk::Advertisement::Initialize(S().id, {{data.placementVideoRewardAnd, Sdk::PlacementKind::Rewarded},
                                            {data.placementBannerAnd, Sdk::PlacementKind::Banner}});
    Engine::Log::Debug("[Game: Ads Corvo] id " + S().id);
}

const CorvoAdsData& CorvoAdvertisement::Data() {
    return EnsureData();
}

const CorvoAdvertisement::Record& CorvoAdvertisement::Calls() {
    return S().record;
}

// Handles of finished routines stay in the list until the next ShowBanner or HideBanner, so they
// are skipped here.
int CorvoAdvertisement::WaitingBannerRoutines() {
    int n = 0;
    for (const auto& h : S().bannerRoutines)
        if (h.IsRunning()) ++n;
    return n;
}

// ---- Banner

void CorvoAdvertisement::ShowBanner(BannerPosition pos) {
    Engine::Log::Debug("show banner");
    Record& r = S().record;
    // Recorded before the component is checked: bannerVisible tells what was last asked for, not
    // what is on the screen.
    ++r.showBanner;
    r.lastBannerPosition = pos;
    r.bannerVisible = true;
    CorvoAdvertisement* self = RegisteredInstance();
    if (!self || !self->isActiveAndEnabled()) {
        Engine::Log::Warning("a banner was asked for while the advertising component is not running");
        return;
    }
    // Drops finished handles first, so that repeated calls do not make the list grow.
    std::erase_if(S().bannerRoutines, [](const Engine::RoutineHandle& h) { return !h.IsRunning(); });
    Engine::RoutineHandle h = self->StartCoroutine(self->BannerRoutine(pos));
    // A routine that is already over has nothing to stop, so its handle is not kept.
    if (h.IsRunning()) S().bannerRoutines.push_back(h);
}

void CorvoAdvertisement::HideBanner() {
    Engine::Log::Debug("hide banner");
    Record& r = S().record;
    ++r.hideBanner;
    r.bannerVisible = false;
    // Waiting routines are stopped before the banner is hidden; one left running would show it
    // again once the placement became ready.
    if (CorvoAdvertisement* self = RegisteredInstance())
        for (const auto& h : S().bannerRoutines) self->StopCoroutine(h);
    S().bannerRoutines.clear();
    Sdk::Banner::Hide();
}

float CorvoAdvertisement::BannerCoveredHeight(BannerPosition edge) {
    return Sdk::Banner::CoveredHeight(edge == BannerPosition::TopCenter ? Sdk::BannerPosition::TopCenter
                                                                        : Sdk::BannerPosition::BottomCenter);
}

Engine::Routine CorvoAdvertisement::BannerRoutine(BannerPosition pos) {
    // A copy, because the routine can wait across many frames while a reset replaces the data
    // behind the reference. The wait uses real time, so a paused or slowed game clock does not
    // hold it up.
    const std::string placement = EnsureData().placementBannerAnd;
    while (!Sdk::Advertisement::IsReady(placement)) co_await Engine::WaitForSecondsRealtime{kBannerRetrySeconds};
    Sdk::Banner::SetPosition(pos == BannerPosition::TopCenter ? Sdk::BannerPosition::TopCenter
                                                              : Sdk::BannerPosition::BottomCenter);
    Sdk::Banner::Show(placement);
}

// ---- Rewarded video

bool CorvoAdvertisement::CheckHasVideoReward() {
    return CheckReady(EnsureData().placementVideoRewardAnd);
}

bool CorvoAdvertisement::CheckReady(const std::string& placement) {
    // Initialises late when needed. The placement reference stays valid through this, since the
    // data it points into is already loaded and is not read again.
    if (!Sdk::Advertisement::isInitialized()) ActiveCorvoAds();
    return Sdk::Advertisement::IsReady(placement);
}

void CorvoAdvertisement::ShowVideoReward(std::function<void()> completeAction) {
    ++S().record.showVideoReward;
    {
        std::lock_guard guard(S().actionLock);
        // Replaces a completion left over from an earlier video, so an old one cannot be paid out
        // by this one.
        S().rewardCompleteAction = std::move(completeAction);
    }
    ShowRewardedAd();
}

void CorvoAdvertisement::ShowRewardedAd() {
    const std::string placement = EnsureData().placementVideoRewardAnd;
    if (!Sdk::Advertisement::IsReady(placement)) {
        Engine::Log::Debugf("Ads not ready for placement '{}'", placement);
        return;
    }
    {
        std::lock_guard guard(S().actionLock);
        // Set before Show: the result may come at once on the other thread, and with the flag
        // still false it would be ignored as a repeat.
        S().awaitingResult = true;
    }
    Sdk::Advertisement::Show(placement, [](ShowResult result) { HandleRewardShowResult(result); });
}

// The network's thread: logging, the day count and the stored completion only.
void CorvoAdvertisement::HandleRewardShowResult(ShowResult result) {
    std::function<void()> action;
    {
        // Taken, not copied: a network that reports the same video twice pays once.
        std::lock_guard guard(S().actionLock);
        // If Finished is reported twice, the first report clears the flag and takes the action;
        // the second stops here, so the day count rises by one and not by two.
        if (!S().awaitingResult) {
            Engine::Log::Warning("CorvoAds reported a video result twice; ignored");
            return;
        }
        S().awaitingResult = false;
        // A skipped or failed video clears the flag too, but leaves the action unrun.
        if (result == ShowResult::Finished) {
            action = std::move(S().rewardCompleteAction);
            S().rewardCompleteAction = nullptr;
        }
    }
    // The lock is released by now, so the action may ask for another video without blocking on the
    // same mutex.
    switch (result) {
        case ShowResult::Failed:
            Engine::Log::Error("The ad failed to be shown.");
            return;
        case ShowResult::Skipped:
            Engine::Log::Debug("The ad was skipped before reaching the end.");
            return;
        case ShowResult::Finished: {
            Engine::Log::Debug("The ad was successfully shown.");
            // A finished video counts towards the day even when no completion was given, unlike on
            // the first network.
            ++CheckDay::NumInDay;
            if (!action) return;
            action();
            // Raised after the action returns, so it counts completions that ran to their end.
            ++S().record.completionsRun;
            return;
        }
    }
}

void CorvoAdvertisement::SetVideoStandIn(bool ready, ShowResult result, int reports) {
    Sdk::Advertisement::Script(ready, result, reports);
}

}  // namespace GameCommon::GameAdvertisment
