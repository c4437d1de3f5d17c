#pragma once
#include <memory>
#include <vector>

#include "data/song_info.h"
#include "data/tile_info.h"
#include "foundation/event_param.h"
#include "foundation/singleton_bind.h"
#include "gameplay/round_model.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/core/template_object.h"

namespace Engine {
class AudioSource;
class Material;
}  // namespace Engine

class AudioManager;
class GameManager;

// The chart player of the play scene. Every tile is placed once, at a lane position that encodes
// the moment of its note (one lane unit is one second of song at normal speed); the lane then
// moves `speed` units per second while the music plays at `pitch`, and the two always change
// together, so a tile meets the check box when the music reaches its note. At most five chart
// tiles are ahead of the check box: the round starts with five and each arrival places one more.
//
// The round's state (lives, speed, score, combo, stars, coins, outcome) lives in its RoundModel;
// the chart player owns it and applies the round's events to it, so that the HUD and the
// outcome panels only show it.
class GameController : public GameCommon::SingletonBind<GameController> {
    RoundModel round;

public:
    float baseSpeed = 1.f;
    // The lane's speed, held by the round.
    float& speed = round.speed;
    float speedPlus = 0.2f;

private:
    float nextSpeed = 1.f;

public:
    float pitch = 1.f;

    // Lane speed of the coin run after the song (scene).
    float coinSpeed = 1.f;
    SongInfo* songInfo = nullptr;

private:
    Engine::Ref<Engine::AudioSource> audioSource;

public:
    // Templates (scene): chart kinds 0, 1 to 4 and 10, the end marker, the endless loop marker and
    // the coin run (coins, then the finish marker).
    const Engine::Template* cube = nullptr;
    const Engine::Template* long1Cube = nullptr;
    const Engine::Template* long2Cube = nullptr;
    const Engine::Template* long3Cube = nullptr;
    const Engine::Template* long4Cube = nullptr;
    const Engine::Template* inviCube = nullptr;
    const Engine::Template* endCube = nullptr;
    const Engine::Template* nextCube = nullptr;
    const Engine::Template* coinContainer = nullptr;
    // Lane distance between the end marker and the coin run (scene).
    float coinDistant = 1.f;
    // The lane container: every tile, marker and coin run is its child (scene).
    Engine::Ref<Engine::SceneObject> fallingNote;

private:
    bool isHard = false;
    bool isLoop = false;

public:
    bool isPlaying = false;
    bool isEndSpawned = false;

private:
    float musicAdjustment = 0.f;

public:
    // Lane offset of every tile, so that its collider's front edge meets the check box's edge
    // exactly at its note (scene).
    float startPos = 0.f;

private:
    int currentNote = 0;
    int currentLoop = 0;
    float travelDistance = 0.f;
    Engine::Ref<GameManager> gameManager;
    Engine::Ref<AudioManager> audioManager;

public:
    // The play HUD (scene): told when the round is laid out and of every counted miss. It must
    // implement RoundView; a round plays the same without one.
    Engine::Ref<Engine::Component> playUI;

private:
    std::vector<TileInfo>* tileInfos = nullptr;

public:
    // The long tiles' shared look (scene): every long-tile copy draws its body with these
    // materials, so giving them the equipped skin's longMaterial restyles pooled copies too.
    std::vector<std::shared_ptr<Engine::Material>> longMeshRenderer;

private:
    int currentTile = 0;

public:
    // Tile variant 1, 2 or 3, raised by the star marks of the round.
    int xStar = 1;

    void EasyMode();
    void HardMode();
    void EndLessMode();
    void Starting();
    void Play();
    void SpawnNote();
    void SpeedUp();
    void EndGame();
    // Leaves a round that has not ended (home from the pause panel, a signal, the window closed,
    // endless after its --loops): it keeps what a lost round keeps of the score, the best score
    // and its stars by the best-score rule; the coins of an unfinished round are not paid. True
    // when a new best was stored. Once per round; nothing after a win or a loss.
    bool QuitRound();

    // The round's state; the HUD, the outcome panels, the round runner and tests read it here.
    RoundModel& Round() { return round; }
    const RoundModel& Round() const { return round; }
    int CurrentLife() const { return round.Lives(); }
    int MaxLife() const { return round.MaxLives(); }
    int CurrentLoop() const { return currentLoop; }
    int CurrentNote() const { return currentNote; }
    bool IsHard() const { return isHard; }
    bool IsLoop() const { return isLoop; }
    bool IsMissing() const { return round.InMissGrace(); }
    float MusicAdjustment() const { return musicAdjustment; }
    float TravelDistance() const { return travelDistance; }
    Engine::AudioSource* MusicSource() const { return audioSource.Get(); }
    // Length in seconds of one pass: the later of the chart's end and the audio's end.
    float SongLength() const;
    // The chart's own length in seconds (noteLength); notes are placed along it.
    float ChartLength() const { return chartLength; }

protected:
    // Replaces the singleton's creation step: the instance is registered by the first lookup.
    void CreationStep() override;
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void SelectMode(float modeSpeed, int lives, bool hard, bool loop);
    void NextPos(int i);
    void SetPos(Engine::SceneObject& obj, int i);
    void SpawnCoin();
    Engine::Routine NextLoop();
    Engine::Routine WaitNextMiss();
    const Engine::Template* TemplateFor(int kind) const;
    RoundView* View() const;

    void OnPlayerPause(Observer::EventParam);
    void OnPlayerResume(Observer::EventParam);
    void OnPlayerContinue(Observer::EventParam);
    void OnPlayerMiss(Observer::EventParam);
    void OnPlayerTakeCoin(Observer::EventParam);
    void OnPlayerWin(Observer::EventParam);
    void OnPlayerLose(Observer::EventParam);
    void OnStar(Observer::EventParam param);
    void OnPlayerShoot(Observer::EventParam param);
    void OnPlayerHitCoin(Observer::EventParam param);

    // Arrivals while a loop's reset is pending; each places one note of the new pass after it.
    int pendingArrivals = 0;
    bool loopPending = false;
    float songLength = 0.f;
    RoundModel::Outcome endOutcome = RoundModel::Outcome::None;
    float chartLength = 0.f;
    bool roundLeft = false;
};
