/*
 * Fills a song card from its songInfo and turns a press into playing or buying that song. Press
 * sends a bought song straight to Play; otherwise it tries the purchase, and on success redraws
 * the card through Initiate before calling Play. Play stores the choice under
 * SaveKeys::currentSong, then has UIController load the game scene.
 */
#include "play_screen/song_card.h"

#include <cmath>
#include <string>

#include "audio/audio_manager.h"
#include "data/game_manager.h"
#include "data/purchases.h"
#include "data/save_keys.h"
#include "foundation/event_dispatcher_extension.h"
#include "platform/storage/prefs.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "play_screen/ui_controller.h"

void SongCard::Initiate() {
    // An empty slot hides the whole card; a later call with a song shows it again.
    if (!songInfo) {
        gameObject().SetActive(false);
        return;
    }
    gameObject().SetActive(true);
    if (cover) cover->sprite = Engine::Sprite::Load(songInfo->songImage);
    if (title) title->text = songInfo->songName;
    if (buttonLabel) buttonLabel->text = songInfo->isBought ? "PLAY" : std::to_string(songInfo->coinsOpen);
    if (coinIcon) coinIcon->SetActive(!songInfo->isBought);
}

void SongCard::Press() {
    if (!songInfo) return;
    if (songInfo->isBought) {
        Play(true);
        return;
    }
    // The click sounds here for a purchase attempt, so the Play(false) below does not sound it
    // twice.
    if (AudioManager* audio = AudioManager::Instance()) audio->SoundPlayOneShot(0);
    const Purchases::Result result = Purchases::BuyWithCoins(ShopItem::Song, songInfo->id);
    if (result == Purchases::Result::NotEnoughCoins) {
        // Not enough coins: the price shakes; nothing is bought.
        if (buttonLabel) {
            // Ends a running shake before baseX is read: a base sampled mid-swing would leave the
            // label displaced.
            Engine::TweenManager::Kill(*buttonLabel, true);
            Engine::RectTransform& rt = buttonLabel->rectTransform();
            const float baseX = rt.anchoredPosition.x;
            Engine::TweenManager::To(*buttonLabel, 0.35f, [&rt, baseX](float k) {
                // Three full sine swings that fade out: at k = 0.25 the offset is -14 * 0.75 =
                // -10.5, and at k = 1 it is zero, back on baseX.
                rt.anchoredPosition.x = baseX + 14.f * std::sin(k * 6.f * Engine::kPi) * (1.f - k);
            }).SetEase(Engine::Ease::Linear);
        }
        return;
    }
    if (result != Purchases::Result::Obtained) return;
    Initiate();
    Play(false);
}

void SongCard::Play(bool btnClick) {
    if (!songInfo) return;
    if (btnClick)
        if (AudioManager* audio = AudioManager::Instance()) audio->SoundPlayOneShot(0);
    Engine::Prefs::SetInt(SaveKeys::currentSong, songInfo->id);
    UIController* ui = UIController::Instance();
    if (!ui) return;
    GameManager* gm = GameManager::Instance();
    // Without a GameManager the round counts as not over, and the song starts directly.
    const bool roundOver = gm && (gm->gameState == GameState::Win || gm->gameState == GameState::Lose);
    if (!roundOver) {
        ui->PlaySong();
        return;
    }
    // The callback holds a Ref and looks the controller up again when it runs, so a controller
    // gone by then means no call.
    Engine::Ref<UIController> target(*ui);
    ui->ShowInterstitial(
        [target] {
            if (UIController* u = target.Get()) u->PlaySong();
        },
        2);
}
