#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/singleton_bind_alive.h"

namespace Engine::Brisa {
class RewardedAd;
}

namespace GameCommon::GameAdvertisment {

// One ad unit of the first network.
struct AdsInfor {
    bool enble = false;
    std::string idAndroid;
    std::string idIos;
};

// The first network's data asset ("BrisaData").
struct AdsData {
    bool isTest = true;
    std::string idAndroid;
    std::string idIos;
    int limitVideoReward = 0;
    AdsInfor videoReward;

    // Missing or malformed: a log line and these defaults (test units, no daily videos).
    static AdsData Load();
};

// The first network: initialised at start, it keeps one rewarded video loaded, answers the daily
// limit, and loads and saves the day counter. The facade never asks it to show a video.
class BrisaAdvertisement : public GameCommon::SingletonBindAlive<BrisaAdvertisement> {
public:
    static inline std::string brisa_app_id;
    static inline std::string brisa_Reward_id;

    AdsData adsData;

    void ActivateBrisa();
    // Shows the loaded video, with complete run (once) when the player earns the reward.
    void ShowVideoReward(std::function<void()> complete);
    // Starts a request when nothing is loaded; whether a video is loaded now.
    bool checkHasVideo();
    // Logs the count and the limit; whether today's completed videos are under the limit.
    bool CheckLimitVideo();

    std::shared_ptr<Engine::Brisa::RewardedAd> CurrentAd() const;
    // The live component, or null (without the lookup's error line).
    static BrisaAdvertisement* Live() { return RegisteredInstance(); }

protected:
    void OnAwake() override;
    void DestructionStep() override;

private:
    void SetupIdBrisa();
    void RequestVideoReward();
    void SaveDayCount();

    std::shared_ptr<Engine::Brisa::RewardedAd> rewardedAd;
    // Set on the main thread, taken on the network's thread.
    std::shared_ptr<std::mutex> completeLock = std::make_shared<std::mutex>();
    std::shared_ptr<std::function<void()>> completeVideoReward = std::make_shared<std::function<void()>>();
    int pauseListener = 0, focusListener = 0, quitListener = 0;
};

}  // namespace GameCommon::GameAdvertisment
