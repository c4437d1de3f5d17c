#include "menus/menu_bot.h"

#include <fmt/format.h>

#include <algorithm>

#include "data/scene_index.h"
#include "data/song_data.h"
#include "foundation/scene_lookup.h"
#include "menus/menu_screen.h"
#include "menus/song.h"
#include "menus/song_controller.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/screen.h"
#include "platform/input/touch_script.h"
#include "platform/ui/control_name.h"
#include "platform/ui/rect_transform.h"
#include "play_screen/ui_controller.h"

namespace {
constexpr int kBotFinger = 1;
// A swipe's length as a share of the screen's height, and the pause after it for the list to settle.
constexpr float kSwipe = 0.3f;
constexpr float kSettle = 0.6f;
constexpr int kSwipeFrames = 12;
constexpr int kRestFrames = 10;
// Further than the longest catalog needs; a list that never shows the entry stops the bot.
constexpr int kMaxScrolls = 400;

struct BotState {
    MenuBotSettings settings;
    bool failed = false;
    std::string failure;
};
BotState& State() {
    static BotState s;
    return s;
}
[[maybe_unused]] const bool registered = Engine::ResetList::Add([] { State() = BotState{}; });

bool Shown(const Engine::Ref<Engine::SceneObject>& obj) { return obj && obj->activeInHierarchy(); }
}  // namespace

MenuBotSettings& MenuBotSettings::Current() { return State().settings; }

bool MenuBot::Failed() { return State().failed; }
const std::string& MenuBot::FailureText() { return State().failure; }

void MenuBot::EnsureInMenu() {
    if (!State().settings.enabled || State().failed) return;
    Engine::Scene& scene = Engine::SceneManager::GetActiveScene();
    if (scene.buildIndex != static_cast<int>(SceneIndex::Menu)) return;
    if (scene.FindComponent<MenuBot>(true)) return;
    Engine::SceneObject::Create("MenuBot").AddComponent<MenuBot>();
}

void MenuBot::Fail(std::string why) {
    State().failed = true;
    State().failure = std::move(why);
    State().settings.enabled = false;
    Engine::Log::Error("Menu bot: " + State().failure);
}

void MenuBot::LateUpdate() {
    if (!State().settings.enabled) return;
    const float dt = Engine::Time::unscaledDeltaTime();
    cooldown = std::max(0.f, cooldown - dt);
    if (cooldown > 0.f) return;
    const int id = State().settings.songId;
    try {
        if (!SongData::Instance().Find(id)) return Fail(fmt::format("there is no song {}", id));
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    MenuScreen* screen = GameCommon::FindInLoadedScenes<MenuScreen>();
    // The cover is up while the menu loads; the list is not there to touch yet.
    UIController* ui = GameCommon::FindInLoadedScenes<UIController>();
    if (!screen || !screen->allSongController || (ui && Shown(ui->loadingPanel))) return;
    SongController& list = *screen->allSongController;
    if (!list.gameObject().activeInHierarchy()) {
        // Another tab is open: go back to all songs.
        Engine::VisibleControl tab;
        if (Engine::Controls::Find("allSongTab", tab)) {
            Engine::TouchScript::Tap(tab.screenRect.center(), kBotFinger);
            cooldown = kSettle;
        }
        return;
    }
    const Engine::Rect listRect = Engine::RectTransform::Of(list.gameObject()).GetScreenRect();
    bool laterShown = false;  // an entry of a later song is in view: the song is further up
    for (const auto& ref : list.songs) {
        Song* entry = ref.Get();
        if (!entry || !entry->songInfo || !entry->gameObject().activeInHierarchy()) continue;
        const Engine::Rect r = Engine::RectTransform::Of(entry->gameObject()).GetScreenRect();
        // Wholly inside the list's window, so the tap cannot land on a neighbour or the tabs.
        if (r.yMin() < listRect.yMin() || r.yMax() > listRect.yMax()) continue;
        if (entry->songInfo->id > id) laterShown = true;
        if (entry->songInfo->id != id) continue;
        if (!Shown(entry->playButton)) {
            if (Shown(entry->buyByCoin) || Shown(entry->buyByWatchAds))
                return Fail(fmt::format("song {} is locked: unlock it first, or open it with --play-song", id));
            continue;
        }
        const Engine::Vector2 at = Engine::RectTransform::Of(*entry->playButton).GetScreenRect().center();
        if (!Engine::Controls::TakesTouchAt(*entry->playButton, at)) continue;
        seenFor += dt;
        if (seenFor < reaction) return;
        Engine::TouchScript::Tap(at, kBotFinger);
        // Once a run: a return to the menu after the round does not start another.
        State().settings.enabled = false;
        return;
    }
    seenFor = 0.f;
    if (++scrolls > kMaxScrolls) return Fail(fmt::format("song {} never came into view on the list", id));
    // The entries are in catalog order: slide the list up for later songs, down for earlier ones.
    // The finger rests before it lifts, so the list stops where it was put instead of flying on.
    const float h = static_cast<float>(Engine::Screen::height());
    const float x = listRect.center().x;
    const float low = listRect.yMin() + 0.25f * listRect.height;
    const float high = std::min(listRect.yMax() - 10.f, low + kSwipe * h);
    const Engine::Vector2 from{x, laterShown ? high : low};
    const Engine::Vector2 to{x, laterShown ? low : high};
    Engine::TouchScript::Press(from, kBotFinger);
    Engine::TouchScript::MoveTo(from, to, kSwipeFrames, kBotFinger);
    Engine::Input::ScheduleTouch(kSwipeFrames + kRestFrames, Engine::TouchPhase::Ended, to, kBotFinger);
    cooldown = kSettle;
}
