#include "menus/intro.h"

#include <algorithm>
#include <exception>

#include "data/gun_data.h"
#include "data/scene_index.h"
#include "data/song_data.h"
#include "data/tile_data.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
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
    return std::min(std::clamp(progress, 0.f, 1.f) / 0.9f, 1.f);
}

std::string Intro::LoadingText(float progress) {
    return "Loading... " + std::to_string(static_cast<int>(BarValue(progress) * 100.f)) + "%";
}

void Intro::ShowProgress(float progress) {
    if (loadingSlider) loadingSlider->SetValue(BarValue(progress));
    if (text) text->text = LoadingText(progress);
}

Engine::Routine Intro::LoadAsynchronously() {
    co_await Engine::WaitForSeconds{kWaitSeconds};
    const auto load = Engine::SceneManager::LoadSceneAsync(static_cast<int>(SceneIndex::Menu));
    // The switch destroys this component, and the routine with it, before a done load is seen.
    while (!load->isDone) {
        ShowProgress(load->progress);
        co_await Engine::NextFrame{};
    }
}
