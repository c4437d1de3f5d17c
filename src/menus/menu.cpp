#include "menus/menu.h"

#include "ads/corvo_advertisement.h"
#include "audio/audio_manager.h"
#include "data/game_manager.h"
#include "data/save_keys.h"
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
    if (!menuScreen) menuScreen = MenuScreen::Instance();
}

void Menu::OnEnable() {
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
    CorvoAdvertisement::ShowBanner(BannerPosition::TopCenter);
}

void Menu::OnDisable() {
    CorvoAdvertisement::HideBanner();
}

void Menu::Start() {
    if (!gameManager || gameManager->isOpen) return;
    if (MenuScreen* screen = menuScreen.Get())
        if (SongController* all = screen->allSongController.Get()) all->OnFirstOpening();
    gameManager->isOpen = true;
}
