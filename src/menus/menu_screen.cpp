/*
 * Runs the menu's tabs, its daily reward button and its coins-for-a-video offer. A press plays the
 * click, switches panels on and off, then repaints the tab buttons from the same index, so the
 * picture, label and selected number agree. On waking it passes its panels to the UI controller,
 * which it later asks to play the reward video. That reward comes back through a job queue, and
 * the wallet, not this class, holds the coins.
 */
#include "menus/menu_screen.h"

#include "ads/corvo_main_thread.h"
#include "audio/audio_manager.h"
#include "data/wallet.h"
#include "foundation/event_dispatcher.h"
#include "menus/shop_controll.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "play_screen/ui_controller.h"
#include "platform/render/animator.h"
#include "platform/sdk/daily_rewards/daily_rewards.h"
#include "platform/sdk/daily_rewards/daily_rewards_panel.h"
#include "services/reward_reminder.h"
#include "services/tracking_event.h"
#include "menus/frame_show.h"
#include "platform/backend/platform_events.h"

using GameCommon::PyraTracking::TrackingEvent;

// Copies the references as they stand at this moment, so they must be set before the screen wakes;
// one assigned later does not reach the controller. The new-item panel is taken from the shop, and
// is left alone when there is no shop.
void MenuScreen::OnAwake() {
    ui = UIController::Instance();
    audioManager = AudioManager::Instance();
    if (UIController* controller = ui.Get()) {
        controller->menuPanel = menuPanel;
        controller->listMusicPanel = listMusicPanel;
        controller->shopPanel = shopPanel;
        controller->settingPanel = settingPanel;
        controller->allSongController = allSongController;
        controller->allSong = allSong;
        controller->hotSong = hotSong;
        controller->favouritesSong = favouritesSong;
        controller->shopControll = shopControll;
        controller->notEnoughtPanel = notEnoughtPanel;
        if (ShopControll* shop = shopControll.Get()) controller->newItemPanel = shop->newItemPanel;
    }
}

void MenuScreen::ClickSound() {
    if (audioManager) audioManager->SoundPlayOneShot(AudioManager::kClick);
}

void MenuScreen::PressListMusic(bool click) {
    if (click) ClickSound();
    ShowTab(0);
}

void MenuScreen::AskQuit() {
    GameCommon::UI::FrameShow::ShowConfirm(kQuitTitle, kQuitText, [] { Engine::PlatformEvents::RequestQuit(); },
                                           nullptr);
}

// The gun tab is asked for after ShowTab, when the shop panel is already active. Before the shop
// has set pressGun the call is skipped, because calling an empty std::function throws.
void MenuScreen::PressShop() {
    ClickSound();
    ShowTab(1);
    if (pressGun) pressGun();
}

void MenuScreen::PressSetting() {
    ClickSound();
    ShowTab(2);
}

void MenuScreen::ShowTab(int k) {
    const std::array<Engine::SceneObject*, 3> panels{listMusicPanel.Get(), shopPanel.Get(), settingPanel.Get()};
    // The others close first: closing the settings stores the volumes.
    for (size_t i = 0; i < panels.size(); ++i)
        if (static_cast<int>(i) != k && panels[i]) panels[i]->SetActive(false);
    // k indexes the array unchecked, so it must be 0 to 2. A missing panel is skipped, yet the
    // buttons still move to the new tab.
    if (panels[static_cast<size_t>(k)]) panels[static_cast<size_t>(k)]->SetActive(true);
    ChangeSpriteMenuBtn(k);
}

void MenuScreen::ChangeSpriteMenuBtn(int k) {
    selectedTab = k;
    for (size_t i = 0; i < 3; ++i) {
        const bool active = static_cast<int>(i) == k;
        // The state picks the array and i picks the look inside it: with k = 1, button 1 takes
        // activeMenuSprite[1], while buttons 0 and 2 take their own entries of unactiveMenuSprite.
        if (Engine::Image* image = menuBtnImage[i].Get()) (active ? activeMenuSprite : unactiveMenuSprite)[i].ApplyTo(*image);
        if (Engine::Text* label = menuBtnLabel[i].Get())
            label->color = active ? activeMenuLabelColor : unactiveMenuLabelColor;
        if (Engine::SceneObject* glow = menuBtnGlow[i].Get()) glow->SetActive(active);
    }
}

void MenuScreen::AllSong() {
    ShowList(0);
}
void MenuScreen::HotSong() {
    ShowList(1);
}
void MenuScreen::FavouriteSong() {
    ShowList(2);
}
void MenuScreen::MyMusicSongs() {
    ShowList(3);
}

void MenuScreen::ShowList(int k) {
    ClickSound();
    const std::array<Engine::SceneObject*, kListCount> lists{allSong.Get(), hotSong.Get(), favouritesSong.Get(),
                                                             myMusicSong.Get()};
    // The shown list first, so that it starts sliding in the frame the others slide out.
    if (lists[static_cast<size_t>(k)]) lists[static_cast<size_t>(k)]->SetActive(true);
    for (size_t i = 0; i < lists.size(); ++i)
        if (static_cast<int>(i) != k && lists[i]) lists[i]->SetActive(false);
    CheckListSongImage(k);
}

void MenuScreen::CheckListSongImage(int k) {
    selectedList = k;
    for (size_t i = 0; i < kListCount; ++i) {
        const bool active = static_cast<int>(i) == k;
        if (Engine::Image* image = listSongImage[i].Get())
            (active ? activeListSongSprite : unactiveListSongSprite)[i].ApplyTo(*image);
        if (Engine::Text* label = listSongLabel[i].Get())
            label->color = active ? activeLabelColor : unactiveLabelColor;
    }
}

void MenuScreen::OpenDailyReward() {
    ClickSound();
    if (dailyRewardsPanel) dailyRewardsPanel->Show();
}

void MenuScreen::ClaimDailyReward() {
    DailyRewardsKit::DailyRewards& calendar = DailyRewardsKit::DailyRewards::Instance();
    // A refused claim changes nothing on screen and schedules no reminder. The panel and badge are
    // refreshed only after a successful claim, so they read the calendar as the claim left it.
    if (!calendar.ClaimPrize()) return;
    if (dailyRewardsPanel) dailyRewardsPanel->Redraw();
    RefreshDailyReward();
    RewardReminder::Schedule();
}

// Two separate conditions: the button is there while the calendar is enabled, but the badge and
// the pulse need a reward that can be claimed now.
void MenuScreen::RefreshDailyReward() {
    DailyRewardsKit::DailyRewards& calendar = DailyRewardsKit::DailyRewards::Instance();
    if (dailyRewardButton) dailyRewardButton->SetActive(calendar.IsEnabled());
    const bool ready = calendar.IsClaimable();
    if (dailyRewardBadge) dailyRewardBadge->SetActive(ready);
    if (dailyRewardPulse) dailyRewardPulse->SetBool("Ready", ready);
}

void MenuScreen::GetCoins() {
    ClickSound();
    if (UIController* controller = ui.Get()) {
        Engine::Ref<MenuScreen> self(*this);
        // The reward id is made here, once per press, and stored in the callback. Calling that
        // callback twice therefore hands over the same id, while a second press gets its own.
        controller->WatchAds([self, reward = Wallet::NewRewardId("coin video")] { TakeCoins(self, reward); });
    }
    TrackingEvent::LogEventVideoRewardPosition("GetCoins");
}

void MenuScreen::TakeCoins(Engine::Ref<MenuScreen> menu, std::string rewardId) {
    CorvoMainThread::AddJob([menu, rewardId] {
        // The coins are credited even if the menu went meanwhile; the displays still hear of it.
        // A network reporting the same video twice credits once.
        if (!Wallet::CreditReward(rewardId, kCoinsForVideo, "coin video")) return;
        // The reference is resolved inside the job, not when it is queued, because the menu may go
        // in between. A repeated report has already returned above and leaves the panel as it is.
        MenuScreen* self = menu.Get();
        if (self && self->notEnoughtPanel) self->notEnoughtPanel->SetActive(false);
    });
}

void MenuScreen::HideNotEnoughCoinPanel(Engine::SceneObject* panel) {
    ClickSound();
    if (panel) panel->SetActive(false);
}
