#pragma once
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "ads/brisa_advertisement.h"
#include "ads/corvo_advertisement.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"

namespace GameCommon::GameAdvertisment {

// The network an offer asks for. Both requested values are served by the second network.
enum class TypeAds { Null = 0, Brisa = 1, CorvoAds = 2 };

inline std::string_view TypeAdsName(TypeAds type) {
    switch (type) {
        case TypeAds::Brisa:
            return "Brisa";
        case TypeAds::CorvoAds:
            return "CorvoAds";
        case TypeAds::Null:
            break;
    }
    return "Null";
}

// The one entry through which screens ask for a rewarded video.
class AdvertismentSynthetic {
public:
    struct Request {
        TypeAds requested = TypeAds::Null;
        TypeAds served = TypeAds::Null;
        bool notAvailableRun = false;
    };

    // Shows a video of the second network when one is ready and a network was asked for; the
    // completion then runs once if the player watches to the end. Otherwise runs adsNotAvailable
    // (when given) at once and returns Null; the completion never runs in that case.
    static TypeAds ShowVideoReward(TypeAds typeAds, std::function<void()> actionComplete,
                                   std::function<void()> adsNotAvailable = nullptr) {
        Request request{typeAds};
        if (typeAds != TypeAds::Null && CorvoAdvertisement::CheckHasVideoReward()) {
            Engine::Log::Debugf("video reward asked for {}, served by CorvoAds", TypeAdsName(typeAds));
            request.served = TypeAds::CorvoAds;
            requests().push_back(request);
            CorvoAdvertisement::ShowVideoReward(std::move(actionComplete));
            return TypeAds::CorvoAds;
        }
        Engine::Log::Debugf("video reward asked for {}: not available", TypeAdsName(typeAds));
        request.notAvailableRun = static_cast<bool>(adsNotAvailable);
        requests().push_back(request);
        if (adsNotAvailable) adsNotAvailable();
        return TypeAds::Null;
    }

    // Whether today's completed videos are under the daily limit.
    static bool CheckHasVideoOnDay() {
        BrisaAdvertisement* brisa = BrisaAdvertisement::Live();
        return brisa && brisa->CheckLimitVideo();
    }

    // The first network's loaded video first; only without one, the second network's.
    static bool CheckHasVideo() {
        BrisaAdvertisement* brisa = BrisaAdvertisement::Live();
        if (brisa && brisa->checkHasVideo()) return true;
        return CorvoAdvertisement::CheckHasVideoReward();
    }

    // Every ShowVideoReward of the run, oldest first.
    static const std::vector<Request>& Requests() { return requests(); }

private:
    static std::vector<Request>& requests() {
        static std::vector<Request> list;
        static const bool registered = Engine::ResetList::Add([] { list.clear(); });
        (void)registered;
        return list;
    }
};

}  // namespace GameCommon::GameAdvertisment
