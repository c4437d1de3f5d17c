#include "menus/menu_screen.h"

#include "ads/corvo_main_thread.h"
#include "audio/audio_manager.h"
#include "data/wallet.h"
#include "foundation/event_dispatcher.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "play_screen/ui_controller.h"
#include "services/tracking_event.h"

using GameCommon::PyraTracking::TrackingEvent;

void MenuScreen::OnAwake() {
    ui = UIController::Instance();
    audioManager = AudioManager::Instance();
    if (UIController* controller = ui.Get()) {
        controller->menuPanel = menuPanel;
        controller->listMusicPanel = listMusicPanel;
    }
}

void MenuScreen::ClickSound() {
    if (audioManager) audioManager->SoundPlayOneShot(AudioManager::kClick);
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

void MenuScreen::ShowList(int k) {
    ClickSound();
    const std::array<Engine::SceneObject*, 3> lists{allSong.Get(), hotSong.Get(), favouritesSong.Get()};
    // The shown list first, so that it starts sliding in the frame the others slide out.
    if (lists[static_cast<size_t>(k)]) lists[static_cast<size_t>(k)]->SetActive(true);
    for (size_t i = 0; i < lists.size(); ++i)
        if (static_cast<int>(i) != k && lists[i]) lists[i]->SetActive(false);
    CheckListSongImage(k);
}

void MenuScreen::CheckListSongImage(int k) {
    selectedList = k;
    for (size_t i = 0; i < 3; ++i) {
        const bool active = static_cast<int>(i) == k;
        if (Engine::Image* image = listSongImage[i].Get())
            (active ? activeListSongSprite : unactiveListSongSprite)[i].ApplyTo(*image);
        if (Engine::Text* label = listSongLabel[i].Get())
            label->color = active ? activeLabelColor : unactiveLabelColor;
    }
}

void MenuScreen::GetCoins() {
    ClickSound();
    if (UIController* controller = ui.Get()) {
        Engine::Ref<MenuScreen> self(*this);
        controller->WatchAds([self, reward = Wallet::NewRewardId("coin video")] { TakeCoins(self, reward); });
    }
    TrackingEvent::LogEventVideoRewardPosition("GetCoins");
}

void MenuScreen::TakeCoins(Engine::Ref<MenuScreen> menu, std::string rewardId) {
    CorvoMainThread::AddJob([menu, rewardId] {
        // The coins are credited even if the menu went meanwhile; the displays still hear of it.
        // A network reporting the same video twice credits once.
        if (!Wallet::CreditReward(rewardId, kCoinsForVideo, "coin video")) return;
        MenuScreen* self = menu.Get();
        if (self && self->notEnoughtPanel) self->notEnoughtPanel->SetActive(false);
    });
}

void MenuScreen::HideNotEnoughCoinPanel(Engine::SceneObject* panel) {
    ClickSound();
    if (panel) panel->SetActive(false);
}
