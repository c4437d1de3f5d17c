#pragma once
#include <thread>

#include "ads/brisa_advertisement.h"
#include "ads/corvo_advertisement.h"
#include "platform/sdk/ad_sim.h"
#include "platform/sdk/brisa_sdk.h"
#include "platform/sdk/corvo_ads_sdk.h"
#include "platform/sdk/sdk_worker.h"
#include "platform/storage/resources.h"
#include "play_screen/round_fixture.h"

// A round's run with both simulated networks alive, quick settings (a 2-s video), and the
// shipped advertising data assets next to the fixture catalogs. Frames wait for the networks'
// threads to finish what fell due, so that a test reads the same outcome on every machine.
class AdNetworkTest : public RoundTest {
protected:
    static constexpr double kVideoSeconds = 2.0;

    void SetUp() override {
        RoundTest::SetUp();
        Engine::Resources::SetRoots({folder.Path(), TB_ASSET_DIR});
        Engine::AdSim::Configure(Settings());
        Engine::SceneObject::Create("BrisaAdvertisement")
            .AddComponent<GameCommon::GameAdvertisment::BrisaAdvertisement>();
        Engine::SceneObject::Create("CorvoAdvertisement")
            .AddComponent<GameCommon::GameAdvertisment::CorvoAdvertisement>();
        mainThread = std::this_thread::get_id();
    }

    static Engine::AdSimSettings Settings() {
        Engine::AdSimSettings s = Engine::AdSimSettings::Desktop();
        s.initSeconds = 0.1;
        s.loadSeconds = 0.2;
        s.bannerLoadSeconds = 0.5;
        s.retrySeconds = 1.0;
        s.videoSeconds = kVideoSeconds;
        s.skipAfterSeconds = 0.5;
        return s;
    }
    static void Configure(void (*change)(Engine::AdSimSettings&)) {
        Engine::AdSimSettings s = Engine::AdSim::Settings();
        change(s);
        Engine::AdSim::Configure(s);
    }

    static void Settle() {
        EXPECT_TRUE(Engine::CorvoAds::Advertisement::Worker().WaitIdle());
        EXPECT_TRUE(Engine::Brisa::MobileAds::Worker().WaitIdle());
    }
    static void Run(double seconds) {
        const int n = static_cast<int>(seconds / kDt + 0.5);
        for (int i = 0; i < n; ++i) {
            Step(1);
            Settle();
        }
    }

    static Engine::SceneObject* Overlay() {
        return Engine::SceneManager::PersistentScene().Find("adVideo");
    }
    static Engine::SceneObject* OverlayPart(const char* name) {
        Engine::SceneObject* o = Overlay();
        return o ? o->Find(name) : nullptr;
    }

    std::thread::id mainThread;
};
