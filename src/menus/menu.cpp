/*
 * Sets the menu scene going each time it is enabled and takes back its outward effects when it is
 * disabled. Awake collects the shared managers and the menu screen, OnEnable connects listeners,
 * starts the song preview, subscribes to the daily rewards and shows the banner, and Start applies
 * the saved gun and the opening that happens once per run. The managers and the screen may be
 * absent, so they are tested before use.
 */
#include "menus/menu.h"

#include "ads/corvo_advertisement.h"
#include "audio/audio_manager.h"
#include "data/game_manager.h"
#include "data/save_keys.h"
#include "data/wallet.h"
#include "foundation/event_dispatcher_extension.h"
#include "platform/core/time.h"
#include "platform/sdk/daily_rewards/daily_rewards.h"
#include "platform/sdk/daily_rewards/daily_rewards_panel.h"
#include "menus/menu_coin_display.h"
#include "menus/menu_screen.h"
#include "menus/song_controller.h"
#include "platform/storage/prefs.h"
#include "play_screen/ui_controller.h"

using GameCommon::GameAdvertisment::BannerPosition;
using GameCommon::GameAdvertisment::CorvoAdvertisement;

void Menu::Awake() {
    uiController = UIController::Instance();
    gameManager = GameManager::Instance();
    audioManager = AudioManager::Instance();
    // A screen that is already assigned is kept; the shared instance is only the fallback.
    if (!menuScreen) menuScreen = MenuScreen::Instance();
}

void Menu::OnEnable() {
    Observer::EventDispatcherExtension::RegisterListener(*this, Observer::EventID::OnChooseGun,
                                                         Observer::Callback(this, &Menu::OnChooseGunEvent));
    if (gameManager) gameManager->SetStateNone();
    MenuScreen* screen = menuScreen.Get();
    if (screen && screen->menuPanel) screen->menuPanel->SetActive(true);
    if (uiController) uiController->Register();
    if (screen) {
        if (MenuCoinDisplay* coins = screen->coinDisplay.Get()) coins->Register();
        // Every list that outlives the scene listens again on the new bus; the favourites list
        // builds fresh entries, which register themselves.
        if (SongController* all = screen->allSongController.Get()) all->RegisterListenerForSong();
        if (SongController* hot = screen->hotSongController.Get()) hot->RegisterListenerForSong();
    }
    if (audioManager) {
        audioManager->Register();
        audioManager->PlayDemo(Engine::Prefs::GetInt(SaveKeys::currentSong));
    }
    DailyRewardsKit::DailyRewards& calendar = DailyRewardsKit::DailyRewards::Instance();
    Engine::Ref<Menu> self(*this);
    // The calendar is a shared object that can outlive this menu, so the callback holds a Ref and
    // does nothing once the menu is gone. Subscribing before CheckRewards means that anything
    // reported during that call reaches the menu too.
    claimSubscription = calendar.Subscribe([self](int day) {
        if (Menu* menu = self.Get()) menu->OnClaimPrizeDailyRewards(day);
    });
    calendar.CheckRewards();
    if (screen) {
        // Back from a round the menu opens on its songs tab.
        screen->PressListMusic(false);
        screen->RefreshDailyReward();
        // Asked after CheckRewards, so the answer reflects the check just made; the static switch
        // can keep the panel from opening by itself.
        if (MenuScreen::autoShowDailyReward && calendar.IsClaimable())
            if (auto* panel = screen->dailyRewardsPanel.Get()) panel->Show();
    }
    CorvoAdvertisement::ShowBanner(BannerPosition::TopCenter);
}

void Menu::OnDisable() {
    CorvoAdvertisement::HideBanner();
    // Pairs with the Subscribe in OnEnable. Without it, each return to the menu would leave one
    // more callback in the calendar.
    DailyRewardsKit::DailyRewards::Instance().Unsubscribe(claimSubscription);
    claimSubscription = 0;
    if (MenuScreen* screen = menuScreen.Get())
        if (auto* panel = screen->dailyRewardsPanel.Get()) panel->Hide();
}

void Menu::OnClaimPrizeDailyRewards(int day) {
    DailyRewardsKit::DailyRewards& calendar = DailyRewardsKit::DailyRewards::Instance();
    // The event carries only the day, so the amount is looked up in the calendar.
    const int coins = calendar.GetReward(day).coins;
    // One credit per claim, even if the claim were reported twice; the wallet posts OnCoinChanged.
    Wallet::CreditReward("daily:" + calendar.LastClaimText(), coins, "daily reward");
    // The reward must survive a power loss the moment it is shown as claimed.
    Engine::Prefs::Save();
}

void Menu::OnChooseGunEvent(Observer::EventParam p) {
    OnChooseGun(p.AsInt());
}

void Menu::OnChooseGun(int id) {
    // Shows the model whose index equals the id and hides the others. With three models, id 1
    // shows the second, and an id outside the list hides them all.
    for (size_t i = 0; i < gun.size(); ++i)
        if (Engine::SceneObject* model = gun[i].Get()) model->SetActive(static_cast<int>(i) == id);
}

void Menu::Update() {
    if (Engine::SceneObject* turntable = gunContainer.Get()) {
        Engine::Transform& t = turntable->transform();
        // The step is speed times the frame's duration, so the turn rate does not depend on the
        // frame rate: a speed of 30 over 0.02 s turns by 0.6. Multiplying on the right turns the
        // container about its own vertical axis.
        t.localRotation = t.localRotation * Engine::Quaternion::AngleAxis(speed * Engine::Time::deltaTime(), {0.f, 1.f, 0.f});
    }
}

void Menu::Start() {
    // The event only reports a choice when one is made, so the saved gun has to be applied here
    // for the first display.
    OnChooseGun(Engine::Prefs::GetInt(SaveKeys::currentGun));
    // The flag lives in the game manager and not in this component, so a menu that is loaded again
    // skips the first opening. It is set even when there is no song list to open.
    if (!gameManager || gameManager->isOpen) return;
    if (MenuScreen* screen = menuScreen.Get())
        if (SongController* all = screen->allSongController.Get()) all->OnFirstOpening();
    gameManager->isOpen = true;
}
