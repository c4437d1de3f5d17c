/*
 * Simulates an advert network that keeps its registered placements loaded by itself. Initialize
 * records the placements and, after a delay, starts a load for each; a load ends in ready or in a
 * timed retry. Showing a rewarded placement uses up its ready state, opens the video overlay,
 * reports the result on the worker and starts the next load. One mutex guards the shared state and
 * is released before handlers or the overlay are called. A scripted mode replaces readiness and
 * results for rewarded videos with preset ones.
 */
#include "platform/sdk/corvo_ads_sdk.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/sdk/sdk_worker.h"

namespace Engine::CorvoAds {
namespace {

constexpr unsigned int kAccent = 0xff7a3d;

// The two flags are never both true: Load refuses a ready placement, and FinishLoad clears loading
// as it sets ready. Both false means not yet started, waiting for a retry, or just shown.
struct PlacementState {
    PlacementKind kind = PlacementKind::Rewarded;
    bool ready = false;
    bool loading = false;
};

struct State {
    std::mutex lock;
    std::string gameId;
    bool initialized = false;
    bool initializing = false;
    bool testMode = false;
    std::map<std::string, PlacementState> placements;
    // Bumped by every reset: a task of an earlier world finds it changed and does nothing.
    unsigned long long generation = 0;
    // True from a successful Show until the overlay reports its end; a second video is refused
    // meanwhile.
    bool showing = false;
    // The test double.
    bool scripted = false;
    bool scriptReady = false;
    ShowResult scriptResult = ShowResult::Finished;
    int scriptReports = 1;
    // Banner, main thread only.
    BannerPosition bannerPosition = BannerPosition::BottomCenter;
};

// Built on first use, so it does not depend on the order of static initialisation.
State& S() {
    static State s;
    return s;
}

const bool s_reset = ResetList::Add([] {
    Advertisement::Worker().Clear();
    std::lock_guard guard(S().lock);
    const unsigned long long next = S().generation + 1;
    S().gameId.clear();
    S().initialized = S().initializing = S().testMode = S().showing = false;
    S().placements.clear();
    S().scripted = S().scriptReady = false;
    S().scriptResult = ShowResult::Finished;
    S().scriptReports = 1;
    S().bannerPosition = BannerPosition::BottomCenter;
    S().generation = next;
});

void Load(const std::string& id, unsigned long long generation);

// Worker thread.
void FinishLoad(const std::string& id, unsigned long long generation) {
    // On no fill the placement goes back to idle and Load runs again after retrySeconds, without a
    // limit on attempts. With the default times a rewarded placement gets its next outcome 5 + 1.5
    // = 6.5 s later.
    const bool filled = AdSim::RollFill();
    double retry = 0.0;
    {
        std::lock_guard guard(S().lock);
        if (S().generation != generation) return;
        auto it = S().placements.find(id);
        if (it == S().placements.end()) return;
        it->second.loading = false;
        it->second.ready = filled;
        if (!filled) retry = AdSim::Settings().retrySeconds;
    }
    if (filled) {
        Log::Debugf("[CorvoAds] placement '{}' loaded", id);
        return;
    }
    Log::Infof("[CorvoAds] no fill for placement '{}'{}", id, AdSim::Settings().offline ? " (offline)" : "");
    Advertisement::Worker().Post(retry, [id, generation] { Load(id, generation); });
}

// Any thread.
void Load(const std::string& id, unsigned long long generation) {
    double seconds = 0.0;
    {
        std::lock_guard guard(S().lock);
        if (S().generation != generation) return;
        auto it = S().placements.find(id);
        // Initialisation, a retry and a closed video can all ask for the same placement. The first
        // one sets loading, and the others return here, so one placement has one load under way.
        if (it == S().placements.end() || it->second.loading || it->second.ready) return;
        it->second.loading = true;
        const AdSimSettings settings = AdSim::Settings();
        seconds = it->second.kind == PlacementKind::Banner ? settings.bannerLoadSeconds : settings.loadSeconds;
    }
    Advertisement::Worker().Post(seconds, [id, generation] { FinishLoad(id, generation); });
}

}  // namespace

SdkWorker& Advertisement::Worker() {
    static SdkWorker worker("CorvoAds");
    return worker;
}

// An empty game id leaves both flags false, so a later call with a proper id still works.
void Advertisement::Initialize(const std::string& gameId, std::vector<Placement> placements, bool testMode) {
    SdkClock::Attach();
    unsigned long long generation = 0;
    {
        std::lock_guard guard(S().lock);
        if (S().initialized || S().initializing) return;
        if (gameId.empty()) {
            Log::Error("[CorvoAds] initialise: no game id");
            return;
        }
        S().gameId = gameId;
        S().testMode = testMode;
        S().initializing = true;
        // Creates the entry if it is new; when an id is listed twice, the last kind wins.
        for (Placement& p : placements) S().placements[p.id].kind = p.kind;
        generation = S().generation;
    }
    Worker().Post(AdSim::Settings().initSeconds, [generation] {
        std::vector<std::string> ids;
        {
            std::lock_guard guard(S().lock);
            if (S().generation != generation) return;
            S().initializing = false;
            S().initialized = true;
            // The ids are copied out because Load takes the lock itself, and std::mutex must not
            // be locked twice by one thread.
            for (const auto& [id, state] : S().placements) ids.push_back(id);
        }
        Log::Debug("[CorvoAds] initialised");
        for (const std::string& id : ids) Load(id, generation);
    });
}

bool Advertisement::isInitialized() {
    std::lock_guard guard(S().lock);
    return S().initialized || S().scripted;
}

// In scripted mode a banner still answers with its own state; any other id, even an unregistered
// one, gets scriptReady.
bool Advertisement::IsReady(const std::string& placement) {
    std::lock_guard guard(S().lock);
    if (S().scripted) {
        auto it = S().placements.find(placement);
        const bool banner = it != S().placements.end() && it->second.kind == PlacementKind::Banner;
        return banner ? it->second.ready : S().scriptReady;
    }
    auto it = S().placements.find(placement);
    return S().initialized && it != S().placements.end() && it->second.ready;
}

bool Advertisement::IsShowing() {
    std::lock_guard guard(S().lock);
    return S().showing;
}

// The handler sits in a shared_ptr so that repeated reports call one and the same function object.
void Advertisement::Show(const std::string& placement, std::function<void(ShowResult)> onResult) {
    auto report = std::make_shared<std::function<void(ShowResult)>>(std::move(onResult));
    unsigned long long generation = 0;
    {
        std::unique_lock guard(S().lock);
        generation = S().generation;
        // The scripted result arrives on another thread, yet before Show returns, because of the
        // join; a handler must not wait for the calling thread. Script(true, Finished, 2) gives
        // two Finished calls, Script(false, Finished, 2) a single Failed.
        if (S().scripted) {
            const bool ready = S().scriptReady;
            const ShowResult result = ready ? S().scriptResult : ShowResult::Failed;
            const int reports = ready ? S().scriptReports : 1;
            guard.unlock();
            std::thread callback([report, result, reports] {
                for (int i = 0; i < reports; ++i)
                    if (*report) (*report)(result);
            });
            callback.join();
            return;
        }
        auto it = S().placements.find(placement);
        const bool ready = S().initialized && it != S().placements.end() && it->second.ready &&
                           it->second.kind == PlacementKind::Rewarded && !S().showing;
        const AdSimSettings settings = AdSim::Settings();
        if (!ready || settings.failShows) {
            guard.unlock();
            Log::Warningf("[CorvoAds] cannot show placement '{}'", placement);
            // Posted instead of called directly, so the handler runs on the worker as it does
            // after a real video. The placement keeps its ready state.
            Worker().Post(0.0, [report] {
                if (*report) (*report)(ShowResult::Failed);
            });
            return;
        }
        // Cleared under the same lock as the check above, so two calls cannot both use one loaded
        // video.
        it->second.ready = false;
        S().showing = true;
    }
    const AdSimSettings settings = AdSim::Settings();
    AdVideoOverlay::Open({"CorvoAds", kAccent}, settings.videoSeconds, settings.skipAfterSeconds,
                         [report, placement, generation](ShowResult result) {
                             {
                                 std::lock_guard guard(S().lock);
                                 // A video opened before a reset must not clear the new world's
                                 // showing flag, report a result or start a load.
                                 if (S().generation != generation) return;
                                 S().showing = false;
                             }
                             // Skipped and Failed are repeated as well as Finished; a setting of 0
                             // still gives one report.
                             const int reports = std::max(1, AdSim::Settings().reportsPerShow);
                             for (int i = 0; i < reports; ++i)
                                 Worker().Post(0.0, [report, result] {
                                     if (*report) (*report)(result);
                                 });
                             // The next video starts loading as soon as this one closes.
                             Load(placement, generation);
                         });
}

// Stays in force until EndScript or a reset, and leaves the placements untouched.
void Advertisement::Script(bool ready, ShowResult result, int reports) {
    std::lock_guard guard(S().lock);
    S().scripted = true;
    S().scriptReady = ready;
    S().scriptResult = result;
    S().scriptReports = reports;
}

// Only the switch is cleared, so IsReady and Show go back to the placements' own state.
void Advertisement::EndScript() {
    std::lock_guard guard(S().lock);
    S().scripted = false;
}

// Takes effect at the next Show; a banner already on screen is not moved from here.
void Banner::SetPosition(BannerPosition position) {
    std::lock_guard guard(S().lock);
    S().bannerPosition = position;
}

// Unlike a video, a banner stays ready after it is shown, so it can be hidden and shown again
// without another load.
void Banner::Show(const std::string& placement) {
    BannerPosition position;
    {
        std::lock_guard guard(S().lock);
        auto it = S().placements.find(placement);
        if (it == S().placements.end() || it->second.kind != PlacementKind::Banner || !it->second.ready) {
            Log::Warningf("[CorvoAds] banner '{}' is not loaded", placement);
            return;
        }
        position = S().bannerPosition;
    }
    AdBannerView::Show(position == BannerPosition::TopCenter ? AdBannerView::Position::TopCenter
                                                             : AdBannerView::Position::BottomCenter,
                       "CorvoAds", kAccent);
}

// The view alone knows whether a banner is up, so hiding changes no placement state.
void Banner::Hide() {
    AdBannerView::Hide();
}

bool Banner::IsShowing() {
    return AdBannerView::IsShowing();
}

float Banner::CoveredHeight(BannerPosition edge) {
    return AdBannerView::CoveredHeight(edge == BannerPosition::TopCenter ? AdBannerView::Position::TopCenter
                                                                         : AdBannerView::Position::BottomCenter);
}

}  // namespace Engine::CorvoAds
