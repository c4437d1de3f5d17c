#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/sdk/ad_sim.h"

namespace Engine {
class SdkWorker;
}

// A simulated "CorvoAds" network: rewarded videos and a banner per placement. Initialising and
// loading take the times of AdSimSettings and finish on the SDK's own thread; a show opens the
// full-screen video overlay and reports its result on that thread.
namespace Engine::CorvoAds {

using ShowResult = AdShowResult;
enum class BannerPosition { TopCenter, BottomCenter };
enum class PlacementKind { Rewarded, Banner };

struct Placement {
    std::string id;
    PlacementKind kind = PlacementKind::Rewarded;
};

class Advertisement {
public:
    // Main thread. The placements are the game's set-up at the network; every placement starts
    // loading once initialisation completes, and a rewarded one loads again after each show.
    static void Initialize(const std::string& gameId, std::vector<Placement> placements, bool testMode = false);
    // Any thread.
    static bool isInitialized();
    static bool IsReady(const std::string& placement);
    // Main thread. onResult runs once, on the SDK's thread.
    static void Show(const std::string& placement, std::function<void(ShowResult)> onResult);
    static bool IsShowing();

    // A scriptable double for tests of the game: every rewarded placement is ready (or not),
    // and a show reports `result` at once, from a thread of its own, `reports` times, without
    // the overlay. EndScript goes back to the simulation.
    static void Script(bool ready, ShowResult result, int reports = 1);
    static void EndScript();

    // The SDK's callback thread, for tests that wait for it.
    static SdkWorker& Worker();
};

class Banner {
public:
    // Main thread.
    static void SetPosition(BannerPosition position);
    // Shows the placement's banner if it has loaded; else nothing.
    static void Show(const std::string& placement);
    // Hides, keeping the loaded banner.
    static void Hide();
    static bool IsShowing();
    // The height the showing banner takes from that screen edge, margin included (reference
    // units of a 1080 x 1920 canvas); 0 when no banner shows there.
    static float CoveredHeight(BannerPosition edge);
};

}  // namespace Engine::CorvoAds
