#pragma once
#include <functional>
#include <string>

namespace Engine {

// How the simulated ad networks behave on this machine: a desktop has no ad server, so fill,
// load times and the video's length are settings. Tests, demos and bug reports set them from
// the command line (--ad-fill, --ad-seconds, --offline) or directly. A freshly booted world's
// networks find nothing (fill 0) until somebody configures them: the app applies Desktop() at
// launch, and a test sets what it needs.
struct AdSimSettings {
    double fill = 0.0;               // chance that a load finds an advert, 0 to 1
    double initSeconds = 0.5;        // initialisation
    double loadSeconds = 1.5;        // one rewarded video
    double bannerLoadSeconds = 1.0;  // one banner
    double retrySeconds = 5.0;       // after a load that found nothing
    double videoSeconds = 15.0;      // the video's length, counted down on screen
    double skipAfterSeconds = 5.0;   // when the skip button appears
    bool offline = false;            // every load reports no fill
    bool failShows = false;          // every show reports a failure (for tests)
    int reportsPerShow = 1;          // a faulty network may report one result more than once

    // What the game runs with on a desktop: every load finds an advert.
    static AdSimSettings Desktop() {
        AdSimSettings s;
        s.fill = 1.0;
        return s;
    }
};

// The network's result when a rewarded video ends.
enum class AdShowResult { Failed, Skipped, Finished };

class AdSim {
public:
    // Any thread.
    static AdSimSettings Settings();
    static void Configure(const AdSimSettings& settings);
    static void SetSeed(unsigned long long seed);
    // One load's outcome: false when offline, else true with the fill rate's chance.
    static bool RollFill();
};

// The full-screen video overlay ("adVideo"), drawn over everything. Main thread.
class AdVideoOverlay {
public:
    struct Look {
        std::string network;  // shown in the corner: "CorvoAds", "Brisa"
        unsigned int accent = 0xff8a3d;
    };
    // Shows a video of `seconds`; the game's sound pauses until it closes. onEnd runs on the main
    // thread once: Finished when closed after the countdown, Skipped when skipped before it.
    static void Open(const Look& look, double seconds, double skipAfter, std::function<void(AdShowResult)> onEnd);
    static bool IsOpen();
    // The back key while a video plays: skips it once the skip button is there.
    static void Back();
};

// The banner strip ("adBanner"), top or bottom centre, drawn over the scenes until hidden.
class AdBannerView {
public:
    enum class Position { TopCenter, BottomCenter };
    static void Show(Position position, const std::string& network, unsigned int accent);
    static void Hide();
    static bool IsShowing();
    static Position CurrentPosition();
    // How far from that edge of the screen the showing banner reaches (reference units of a
    // 1080 x 1920 canvas): what a screen leaves free for it. 0 when none shows at that edge.
    static float CoveredHeight(Position edge);
};

}  // namespace Engine
