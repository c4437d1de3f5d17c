#pragma once
#include <array>
#include <string>
#include <vector>

#include "data/song_info.h"
#include "foundation/callback.h"
#include "foundation/event_param.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "play_screen/image_look.h"

namespace Engine {
class Animator;
class Image;
class Text;
}  // namespace Engine

class AudioManager;
class GameManager;
class UIController;

// The face of the buy-with-coins button: gold while the player can pay, quiet while not.
struct PriceLook {
    Engine::Color top = Engine::Color::White();
    Engine::Color bottom = Engine::Color::White();
    Engine::Color label = Engine::Color::White();
};

// One catalog song as an entry of a song list (or a list's top entry): cover, name, author,
// price and the stars of each mode. It previews the song, starts it, unlocks it with coins or a
// rewarded video and marks it as a favourite. Only one preview plays at a time: the entry that
// starts one announces it with OnPlayMusic and every other entry resets its preview buttons.
class Song : public Engine::Component {
public:
    // Shown while this entry's preview plays.
    Engine::Ref<Engine::SceneObject> uiParticle;
    // Index 0: star not earned, 1: earned.
    std::array<ImageLook, 2> normalStarSprite, hardStarSprite, endlessStarSprite;
    Engine::Ref<Engine::Image> songImage;
    Engine::Ref<Engine::SceneObject> playMusicButton;
    Engine::Ref<Engine::SceneObject> pauseMusicButton;
    Engine::Ref<Engine::Text> nameText, authorText;
    // The song's difficulty on its cover, its chip tinted from calm to hot.
    Engine::Ref<Engine::Text> levelText;
    Engine::Ref<Engine::Image> levelChip;
    std::array<Engine::Ref<Engine::Image>, 3> normalStar, hardStar, endLessStar;
    // Shown only for owned songs.
    Engine::Ref<Engine::SceneObject> stars;
    Engine::Ref<Engine::SceneObject> playButton;
    // Shown only for songs not owned.
    Engine::Ref<Engine::SceneObject> buyByWatchAds;
    Engine::Ref<Engine::SceneObject> buyByCoin;
    Engine::Ref<Engine::Text> coinsText;
    // Shown only for owned songs; holds loveBtn and unloveButton.
    Engine::Ref<Engine::SceneObject> love;
    Engine::Ref<Engine::SceneObject> loveBtn;
    Engine::Ref<Engine::SceneObject> unloveButton;
    // Set by the favourites list for its own entries, which refuse to unmark.
    bool isInFavourite = false;
    // Animators reacting to the bool "Play"; started out of step with other entries.
    std::vector<Engine::Ref<Engine::Animator>> flash;
    bool isInitialization = false;
    // False after the player stopped the preview from this entry.
    bool isPlayingMusicBackground = true;
    // The catalog's record; assigned by the owner before Initiate.
    SongInfo* songInfo = nullptr;
    Engine::Ref<UIController> ui;
    Engine::Ref<AudioManager> au;
    Engine::Ref<GameManager> gameManager;
    Observer::Callback _OnPlayMusic;

    // The lock shown over a song not owned, beside its buy buttons.
    Engine::Ref<Engine::SceneObject> lockBadge;
    // The coin button's face and price, drawn by whether the player can pay the price.
    Engine::Ref<Engine::Image> buyByCoinFace;
    PriceLook affordableLook, unaffordableLook;
    Observer::Callback _OnCoinChanged;

    // Shows songInfo; the owner calls it after each assignment.
    void Initiate();
    // Listens to OnPlayMusic (and OnCoinChanged) on the current scene's bus; a second call adds a
    // second registration. Nothing is registered before the entry's first frame.
    void Register();
    void RemoveListener();

    void PlayMusic();
    void PauseMusic();
    // The play button passes true; the unlocks pass false (no click sound).
    void Play(bool btnClick);
    void BuyByWatchVideo();
    void BuyByCoins();
    void Love();
    void UnLove();

    // The chip colour of a difficulty level.
    static Engine::Color LevelColor(int level);

    // Whether the coin button currently shows the affordable look.
    bool ShowsAffordable() const { return affordable; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    void NameControls();
    void ChangeStar(int normalStarCount, int hardStarCount, int endlessStarCount);
    void CheckPlayButton();
    void CheckLoveButton();
    void CheckPreviewButtons();
    void CheckPrice();
    void OnPlayMusic(int songId);
    void OnPlayMusicEvent(Observer::EventParam param);
    void OnCoinChangedEvent(Observer::EventParam param);
    // The reward action of BuyByWatchVideo; it may run on a network's thread, so it only queues
    // the unlock on the main thread. The song is the one the video was asked for, even if the
    // entry shows another one by the time the video ends.
    static void TakeSongByAds(Engine::Ref<Song> entry, SongInfo* song, std::string rewardId);
    void StartSong(int id, bool btnClick);
    void ShowNotEnoughCoins();
    void ClickSound();
    UIController* Ui();
    Engine::Routine RandomTime(Engine::Ref<Engine::Animator> animator);
    Engine::Routine PlayMusicEnumerator(int id);

    Engine::RoutineHandle previewStart;
    bool affordable = false;
};
