#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/sdk/ad_sim.h"

namespace Engine {
class SdkWorker;
}

// A simulated "Brisa" network: initialisation with a completion callback and rewarded-ad
// objects that load, show and report through six events. Everything it reports arrives on the
// SDK's own thread.
namespace Engine::Brisa {

// The network's published test units, used when a game asks for test adverts.
inline constexpr const char* kTestAppId = "brisa-app-test-0000000000000000";
inline constexpr const char* kTestRewardedUnit = "brisa-rewarded-test-0000000001";

class MobileAds {
public:
    // Main thread. onComplete runs on the SDK's thread once initialisation is done.
    static void Initialize(const std::string& appId, std::function<void()> onComplete);
    static bool IsInitialized();
    static SdkWorker& Worker();
};

struct AdError {
    std::string message;
};
struct AdFailedToLoadEventArgs {
    int code = 0;
    std::string message;
    std::string ToString() const;
};
struct Reward {
    std::string type = "coins";
    double amount = 1.0;
};

// One rewarded advert of a unit. Handlers may be set before or after LoadAd; they run on the
// SDK's thread. An object that nobody holds any more reports nothing.
class RewardedAd : public std::enable_shared_from_this<RewardedAd> {
public:
    static std::shared_ptr<RewardedAd> Create(std::string unitId);

    void LoadAd();
    bool IsLoaded() const;
    // Main thread. Shows a loaded advert; else reports failed to show.
    void Show();

    void OnAdLoaded(std::function<void()> handler);
    void OnAdFailedToLoad(std::function<void(const AdFailedToLoadEventArgs&)> handler);
    void OnAdOpening(std::function<void()> handler);
    void OnAdFailedToShow(std::function<void(const AdError&)> handler);
    void OnUserEarnedReward(std::function<void(const Reward&)> handler);
    void OnAdClosed(std::function<void()> handler);

    const std::string& unitId() const { return unit; }

private:
    explicit RewardedAd(std::string unitId) : unit(std::move(unitId)) {}
    enum class Event { Loaded, FailedToLoad, Opening, FailedToShow, Earned, Closed };
    void Post(Event event, std::string message = {});

    const std::string unit;
    mutable std::mutex lock;
    bool loaded = false;
    bool loading = false;
    bool shown = false;
    std::function<void()> loadedHandler, openingHandler, closedHandler;
    std::function<void(const AdFailedToLoadEventArgs&)> failedToLoadHandler;
    std::function<void(const AdError&)> failedToShowHandler;
    std::function<void(const Reward&)> earnedHandler;
};

}  // namespace Engine::Brisa
