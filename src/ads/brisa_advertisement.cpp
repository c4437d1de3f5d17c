/*
 * Runs the first ad network: it reads the unit ids and daily limit, initialises the SDK and
 * requests a rewarded video. The player's completion is stored under a lock on the main thread and
 * taken out on the network's thread when the reward comes, which also raises the day count.
 * Closing a video queues a job on the main thread that creates the next ad object. The day count
 * is loaded at activation and saved when the app pauses, loses focus or quits.
 */
#include "ads/brisa_advertisement.h"

#include <limits>
#include <type_traits>
#include <utility>

#include "ads/corvo_main_thread.h"
#include "data/check_day.h"
#include "platform/core/app_events.h"
#include "platform/core/log.h"
#include "platform/core/ref.h"
#include "platform/sdk/brisa_sdk.h"
#include "platform/storage/resources.h"

namespace GameCommon::GameAdvertisment {
namespace {

namespace Sdk = Engine::Brisa;

// A missing key gives the fallback silently; a value of the wrong type gives it with a warning, so
// one bad entry does not spoil the others.
template <class T>
T Field(const nlohmann::json& j, const char* key, T fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    // The JSON library would convert a fraction to int without complaint, so 3.5 has to be refused
    // here, as does 5000000000, which is beyond the range of int.
    if constexpr (std::is_same_v<T, int>) {
        // A count: a whole number that fits (1e300 would not survive the conversion).
        if (!it->is_number_integer() || *it < std::numeric_limits<int>::min() || *it > std::numeric_limits<int>::max()) {
            Engine::Log::Warningf("BrisaData: \"{}\" is not a whole number; using the default", key);
            return fallback;
        }
    }
    try {
        return it->get<T>();
    } catch (const nlohmann::json::exception&) {
        Engine::Log::Warningf("BrisaData: \"{}\" has the wrong type; using the default", key);
        return fallback;
    }
}

}  // namespace

AdsData AdsData::Load() {
    AdsData d;
    auto json = Engine::Resources::LoadJson("BrisaData");
    if (!json || !json->is_object()) {
        Engine::Log::Error("BrisaData is missing or not an object; using the test units");
        return d;
    }
    // Each field passes its present value as the fallback, so the defaults are written only in the
    // struct.
    d.isTest = Field(*json, "isTest", d.isTest);
    d.idAndroid = Field(*json, "idAndroid", d.idAndroid);
    d.idIos = Field(*json, "idIos", d.idIos);
    d.limitVideoReward = Field(*json, "limitVideoReward", d.limitVideoReward);
    auto unit = json->find("videoReward");
    // Without this object enble stays false, and activation then requests no video.
    if (unit != json->end() && unit->is_object()) {
        d.videoReward.enble = Field(*unit, "enble", d.videoReward.enble);
        d.videoReward.idAndroid = Field(*unit, "idAndroid", d.videoReward.idAndroid);
        d.videoReward.idIos = Field(*unit, "idIos", d.videoReward.idIos);
    }
    return d;
}

void BrisaAdvertisement::OnAwake() {
    adsData = AdsData::Load();
    ActivateBrisa();
    // A phone may stop the app in the background without a quit: the count is kept at each of
    // these moments, not only at the end.
    Engine::Ref<BrisaAdvertisement> self(*this);
    // The listeners hold a Ref rather than this, and test it before use, because they can be
    // called after the component is gone.
    pauseListener = Engine::AppEvents::OnPause([self](bool paused) {
        if (paused && self) self->SaveDayCount();
    });
    focusListener = Engine::AppEvents::OnFocus([self](bool focused) {
        if (!focused && self) self->SaveDayCount();
    });
    quitListener = Engine::AppEvents::OnQuit([self] {
        if (self) self->SaveDayCount();
    });
}

void BrisaAdvertisement::DestructionStep() {
    // An instance that is not the registered one leaves the listeners alone.
    if (RegisteredInstance() == this) {
        Engine::AppEvents::Remove(pauseListener);
        Engine::AppEvents::Remove(focusListener);
        Engine::AppEvents::Remove(quitListener);
    }
    SingletonBindAlive<BrisaAdvertisement>::DestructionStep();
}

void BrisaAdvertisement::SaveDayCount() {
    CheckDay::SaveData();
}

void BrisaAdvertisement::ActivateBrisa() {
    // Must come first: it fills the two ids that Initialize and RequestVideoReward read.
    SetupIdBrisa();
    Sdk::MobileAds::Initialize(brisa_app_id, [] {});
    if (adsData.videoReward.enble) RequestVideoReward();
    CheckDay::LoadData();
}

void BrisaAdvertisement::SetupIdBrisa() {
    if (adsData.isTest) {
        brisa_app_id = Sdk::kTestAppId;
        brisa_Reward_id = Sdk::kTestRewardedUnit;
        Engine::Log::Debug("[Game: Ads Brisa] Key Test");
        return;
    }
    brisa_app_id = adsData.idAndroid;
    brisa_Reward_id = adsData.videoReward.idAndroid;
    Engine::Log::Debug("[Game: Ads Brisa] brisa_app_id" + brisa_app_id);
    Engine::Log::Debug("[Game: Ads Brisa] brisa_Reward_id" + brisa_Reward_id);
}

void BrisaAdvertisement::RequestVideoReward() {
    // Each request makes a new ad object, so the handlers below are attached again every time.
    rewardedAd = Sdk::RewardedAd::Create(brisa_Reward_id);
    rewardedAd->LoadAd();
    // Every handler runs on the network's thread.
    rewardedAd->OnAdLoaded([] { Engine::Log::Debug("HandleRewardedAdLoaded event received"); });
    rewardedAd->OnAdFailedToLoad([](const Sdk::AdFailedToLoadEventArgs& args) {
        Engine::Log::Debug("HandleRewardedAdFailedToLoad event received with message: " + args.ToString());
    });
    rewardedAd->OnAdOpening([] { Engine::Log::Debug("HandleRewardedAdOpening event received"); });
    rewardedAd->OnAdFailedToShow([](const Sdk::AdError& error) {
        Engine::Log::Debug("HandleRewardedAdFailedToShow event received with message: " + error.message);
    });
    // The reward handler captures the shared lock and slot instead of this, so both stay valid
    // even if the component is destroyed before the network's thread reports.
    auto lock = completeLock;
    auto complete = completeVideoReward;
    rewardedAd->OnUserEarnedReward([lock, complete](const Sdk::Reward&) {
        std::function<void()> action;
        {
            // Taken, so that a reward reported twice pays once.
            std::lock_guard guard(*lock);
            // A moved-from std::function has no guaranteed state, so the slot is also set to null;
            // that is what a second report finds.
            action = std::move(*complete);
            *complete = nullptr;
        }
        if (!action) return;
        // Counted only when a completion was waiting. The action runs after the lock is released,
        // so it may itself call ShowVideoReward, which takes the same mutex.
        ++CheckDay::NumInDay;
        action();
    });
    // The fresh request goes through the main thread: the ad object belongs to it.
    Engine::Ref<BrisaAdvertisement> self(*this);
    rewardedAd->OnAdClosed([self] {
        Engine::Log::Debug("HandleRewardedAdClosed event received");
        // The component is looked up again inside the job, since it may be destroyed between the
        // close event and the moment the main thread gets to the job.
        CorvoMainThread::AddJob([self] {
            if (BrisaAdvertisement* b = self.Get()) b->RequestVideoReward();
        });
    });
}

void BrisaAdvertisement::ShowVideoReward(std::function<void()> complete) {
    // With no video loaded nothing is stored or shown, and complete is dropped without being run.
    if (!rewardedAd || !rewardedAd->IsLoaded()) return;
    {
        std::lock_guard guard(*completeLock);
        *completeVideoReward = std::move(complete);
    }
    // Shown only after the completion is stored, because the reward arrives on another thread and
    // must find it there.
    rewardedAd->Show();
}

bool BrisaAdvertisement::checkHasVideo() {
    if (!rewardedAd || !rewardedAd->IsLoaded()) {
        // A request already loading is not started again.
        if (!rewardedAd) RequestVideoReward();
        else rewardedAd->LoadAd();
    }
    // Read straight after asking, so a request still under way gives false; callers have to ask
    // again later.
    return rewardedAd && rewardedAd->IsLoaded();
}

bool BrisaAdvertisement::CheckLimitVideo() {
    const int count = CheckDay::NumInDay.load();
    Engine::Log::Debug("video in day = " + std::to_string(count) +
                       "    limitvideo = " + std::to_string(adsData.limitVideoReward));
    // The limit itself is excluded: with a limit of 3, counts 0 to 2 pass and 3 does not. The
    // default limit of 0 refuses at once.
    return count < adsData.limitVideoReward;
}

// Shares ownership, so a caller's pointer stays valid after a later request replaces the ad. Null
// until the first request.
std::shared_ptr<Engine::Brisa::RewardedAd> BrisaAdvertisement::CurrentAd() const {
    return rewardedAd;
}

}  // namespace GameCommon::GameAdvertisment
