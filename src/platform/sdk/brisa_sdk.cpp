/*
 * Simulates a rewarded-advert network whose initialisation, load outcomes and events run as tasks
 * on one worker. A RewardedAd goes from LoadAd through a random fill to Show, which opens the
 * video overlay and turns its result into events. Network-wide flags sit behind one mutex, each
 * advert's flags and handlers behind its own. Tasks hold adverts weakly, and the initialisation
 * and load tasks also compare a generation number that a reset changes.
 */
#include "platform/sdk/brisa_sdk.h"

#include <atomic>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/sdk/sdk_worker.h"

namespace Engine::Brisa {
namespace {

constexpr unsigned int kAccent = 0x2ec4b6;
// Sent with every failed load, offline ones included; only the message tells the two apart.
constexpr int kNoFill = 3;

struct State {
    std::mutex lock;
    bool initialized = false;
    bool initializing = false;
    // Raised by each reset, so that a task started before it can tell that its result no longer
    // counts.
    unsigned long long generation = 0;
};
State& S() {
    static State s;
    return s;
}

unsigned long long Generation() {
    std::lock_guard guard(S().lock);
    return S().generation;
}

// Clear is called before the lock is taken, since worker tasks take the same lock. The raised
// generation covers a task that still gets to run.
const bool s_reset = ResetList::Add([] {
    MobileAds::Worker().Clear();
    std::lock_guard guard(S().lock);
    S().initialized = S().initializing = false;
    ++S().generation;
});

}  // namespace

SdkWorker& MobileAds::Worker() {
    static SdkWorker worker("Brisa");
    return worker;
}

// A call during or after initialisation returns at once, and its onComplete is not run.
void MobileAds::Initialize(const std::string& appId, std::function<void()> onComplete) {
    SdkClock::Attach();
    unsigned long long generation = 0;
    {
        std::lock_guard guard(S().lock);
        if (S().initialized || S().initializing) return;
        S().initializing = true;
        generation = S().generation;
    }
    Log::Debugf("[Brisa] initialising {}", appId);
    Worker().Post(AdSim::Settings().initSeconds, [generation, done = std::move(onComplete)] {
        {
            std::lock_guard guard(S().lock);
            if (S().generation != generation) return;
            S().initializing = false;
            S().initialized = true;
        }
        if (done) done();
    });
}

bool MobileAds::IsInitialized() {
    std::lock_guard guard(S().lock);
    return S().initialized;
}

std::string AdFailedToLoadEventArgs::ToString() const {
    return "code " + std::to_string(code) + ": " + message;
}

// The constructor is private, so make_shared cannot reach it. LoadAd, Show and Post need a
// shared_ptr owner for weak_from_this to give a usable pointer.
std::shared_ptr<RewardedAd> RewardedAd::Create(std::string unitId) {
    return std::shared_ptr<RewardedAd>(new RewardedAd(std::move(unitId)));
}

// The loading flag turns away a second request until the outcome is in. After a failed load both
// flags are false and the caller may ask again; nothing here retries by itself.
void RewardedAd::LoadAd() {
    {
        std::lock_guard guard(lock);
        if (loaded || loading) return;
        loading = true;
    }
    std::weak_ptr<RewardedAd> self = weak_from_this();
    const unsigned long long generation = Generation();
    // By default the wait is 1.5 s, or 1.5 + 0.5 = 2 s before initialisation is done; the whole
    // initSeconds is added however far it has got.
    const AdSimSettings settings = AdSim::Settings();
    // Before initialisation has finished, a load waits for it as well.
    const double wait = settings.loadSeconds + (MobileAds::IsInitialized() ? 0.0 : settings.initSeconds);
    MobileAds::Worker().Post(wait, [self, generation] {
        auto ad = self.lock();
        if (!ad || Generation() != generation) return;
        const bool filled = AdSim::RollFill();
        {
            std::lock_guard guard(ad->lock);
            ad->loading = false;
            ad->loaded = filled;
        }
        if (filled)
            ad->Post(Event::Loaded);
        else
            ad->Post(Event::FailedToLoad, AdSim::Settings().offline ? "Network error: offline" : "No fill");
    });
}

bool RewardedAd::IsLoaded() const {
    std::lock_guard guard(lock);
    return loaded;
}

// An object plays at most one video: shown stays true, so even after another load it reports
// failed to show. With failShows the advert stays loaded.
void RewardedAd::Show() {
    {
        std::lock_guard guard(lock);
        if (!loaded || shown || AdSim::Settings().failShows) {
            Post(Event::FailedToShow, loaded ? "The ad could not be shown" : "The ad is not loaded");
            return;
        }
        shown = true;
        loaded = false;
    }
    Post(Event::Opening);
    std::weak_ptr<RewardedAd> self = weak_from_this();
    const AdSimSettings settings = AdSim::Settings();
    AdVideoOverlay::Open({"Brisa", kAccent}, settings.videoSeconds, settings.skipAfterSeconds,
                         [self](AdShowResult result) {
                             auto ad = self.lock();
                             if (!ad) return;
                             if (result == AdShowResult::Failed) {
                                 ad->Post(Event::FailedToShow, "The ad could not be shown");
                                 return;
                             }
                             // Earned is posted before Closed, and only for a finished video:
                             // reportsPerShow 2 gives Earned, Earned, Closed, and 0 still counts
                             // as 1. A skip gives Closed alone.
                             if (result == AdShowResult::Finished) {
                                 const int reports = std::max(1, AdSim::Settings().reportsPerShow);
                                 for (int i = 0; i < reports; ++i) ad->Post(Event::Earned);
                             }
                             ad->Post(Event::Closed);
                         });
}

// The handler is looked up when the task runs, so one set after the event was posted but before
// its delivery still gets it.
void RewardedAd::Post(Event event, std::string message) {
    std::weak_ptr<RewardedAd> self = weak_from_this();
    MobileAds::Worker().Post(0.0, [self, event, message = std::move(message)] {
        auto ad = self.lock();
        if (!ad) return;
        // Copied out: a handler may replace handlers.
        std::unique_lock guard(ad->lock);
        // Each case unlocks before the call, because a handler may call LoadAd, Show or a setter,
        // which lock the same non-recursive mutex.
        switch (event) {
            case Event::Loaded: {
                auto h = ad->loadedHandler;
                guard.unlock();
                if (h) h();
                return;
            }
            case Event::FailedToLoad: {
                auto h = ad->failedToLoadHandler;
                guard.unlock();
                if (h) h(AdFailedToLoadEventArgs{kNoFill, message});
                return;
            }
            case Event::Opening: {
                auto h = ad->openingHandler;
                guard.unlock();
                if (h) h();
                return;
            }
            case Event::FailedToShow: {
                auto h = ad->failedToShowHandler;
                guard.unlock();
                if (h) h(AdError{message});
                return;
            }
            case Event::Earned: {
                auto h = ad->earnedHandler;
                guard.unlock();
                if (h) h(Reward{});
                return;
            }
            case Event::Closed: {
                auto h = ad->closedHandler;
                guard.unlock();
                if (h) h();
                return;
            }
        }
    });
}

// Each setter replaces the earlier handler; past events are not repeated for the new one.
void RewardedAd::OnAdLoaded(std::function<void()> handler) {
    std::lock_guard guard(lock);
    loadedHandler = std::move(handler);
}
void RewardedAd::OnAdFailedToLoad(std::function<void(const AdFailedToLoadEventArgs&)> handler) {
    std::lock_guard guard(lock);
    failedToLoadHandler = std::move(handler);
}
void RewardedAd::OnAdOpening(std::function<void()> handler) {
    std::lock_guard guard(lock);
    openingHandler = std::move(handler);
}
void RewardedAd::OnAdFailedToShow(std::function<void(const AdError&)> handler) {
    std::lock_guard guard(lock);
    failedToShowHandler = std::move(handler);
}
void RewardedAd::OnUserEarnedReward(std::function<void(const Reward&)> handler) {
    std::lock_guard guard(lock);
    earnedHandler = std::move(handler);
}
void RewardedAd::OnAdClosed(std::function<void()> handler) {
    std::lock_guard guard(lock);
    closedHandler = std::move(handler);
}

}  // namespace Engine::Brisa
