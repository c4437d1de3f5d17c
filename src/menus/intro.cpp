/*
 * Awake looks up the catalogs, Start launches the coroutine, and the coroutine drives the bar and
 * the text from a single number between 0 and 1. Overall computes that number from the timed wait,
 * which comes first, and from the scene load that follows it.
 */
#include "menus/intro.h"

#include <algorithm>
#include <exception>

#include "data/gun_data.h"
#include "data/scene_index.h"
#include "data/song_data.h"
#include "data/tile_data.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

void Intro::Awake() {
    Engine::Log::SetEnabled(false);
    // A broken catalog has already written its error line (errors pass the switched-off log);
    // the menu then shows what it can.
    try {
        songInfos = &SongData::Instance().songInfos;
    } catch (const std::exception&) {
        songInfos = nullptr;
    }
    // Each catalog has a try of its own, so one that fails does not keep the others from loading.
    try {
        gunInfos = &GunData::Instance().gunInfos;
    } catch (const std::exception&) {
        gunInfos = nullptr;
    }
    try {
        tileInfos = &TileData::Instance().tileInfos;
    } catch (const std::exception&) {
        tileInfos = nullptr;
    }
}

void Intro::Start() {
    StartCoroutine(LoadAsynchronously());
}

float Intro::BarValue(float progress) {
    // A progress of 0.45 gives 0.5, while 0.95 would give about 1.06 and is held at 1.
    return std::min(std::clamp(progress, 0.f, 1.f) / 0.9f, 1.f);
}

float Intro::Overall(double waited, float progress) {
    const float wait = static_cast<float>(std::clamp(waited / kWaitSeconds, 0.0, 1.0));
    // Half the wait with no load gives 0.4 * 0.5 = 0.2; the full wait with a load progress of 0.45
    // gives 0.4 + 0.6 * 0.5 = 0.7.
    return kWaitShare * wait + (1.f - kWaitShare) * BarValue(progress);
}

std::string Intro::LoadingText(float overall) {
    const float v = std::clamp(overall, 0.f, 1.f);
    // The cast cuts off decimals, so the small addition keeps a product that rounding left at
    // 28.99999 from showing as 28%.
    return "Loading... " + std::to_string(static_cast<int>(v * 100.f + 1e-4f)) + "%";
}

void Intro::Show(float overall) {
    if (loadingSlider) loadingSlider->SetValue(overall);
    if (text) text->text = LoadingText(overall);
}

Engine::Routine Intro::LoadAsynchronously() {
    const double start = Engine::Time::time();
    while (Engine::Time::time() - start < kWaitSeconds) {
        Show(Overall(Engine::Time::time() - start, 0.f));
        co_await Engine::NextFrame{};
    }
    const auto load = Engine::SceneManager::LoadSceneAsync(static_cast<int>(SceneIndex::Menu));
    // The switch destroys this component, and the routine with it, before a done load is seen.
    while (!load->isDone) {
        // Passing the full wait keeps its share filled, so the bar carries on from where the wait
        // left it.
        Show(Overall(kWaitSeconds, load->progress));
        co_await Engine::NextFrame{};
    }
}
