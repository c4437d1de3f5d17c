#include "gameplay/game_controller.h"

#include <algorithm>

#include "ads/corvo_advertisement.h"
#include "audio/audio_manager.h"
#include "data/game_manager.h"
#include "data/save_data.h"
#include "data/save_keys.h"
#include "data/song_data.h"
#include "data/tile_data.h"
#include "foundation/event_dispatcher_extension.h"
#include "foundation/object_pool_extensions.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/material.h"
#include "platform/render/materials.h"
#include "platform/storage/prefs.h"
#include "play_screen/play_ui_controller.h"
#include "play_screen/ui_controller.h"

using GameCommon::ObjectPoolExtensions;
using Observer::EventDispatcherExtension;
using Observer::EventID;
using Observer::EventParam;

namespace {
constexpr int kKindSingle = 0;
constexpr int kKindInvisible = 10;
}  // namespace

void GameController::CreationStep() {
    gameManager = GameManager::Instance();
    uiController = UIController::Instance();
    audioManager = AudioManager::Instance();
    SongData& songs = SongData::Instance();
    songInfo = songs.Find(SaveData::CurrentSongId(songs));
    TileData& tiles = TileData::Instance();
    tileInfos = &tiles.tileInfos;
    currentTile = SaveData::CurrentTileId(tiles);
    songLength = 0.f;
    if (songInfo) {
        const auto clip = Engine::AudioClip::Load(songInfo->audioClip);
        if (clip && clip->IsValid()) songLength = clip->length();
        if (songLength <= 0.f) {
            // Without its audio the chart still lays out over the song's charted length.
            songLength = static_cast<float>(songInfo->noteLength) / 1000.f;
            Engine::Log::Errorf("Song '{}' has no playable audio '{}'; its chart is laid out over {} s",
                                songInfo->songName, songInfo->audioClip, songLength);
        }
    }
}

void GameController::Start() {
    if (uiController) uiController->gameController = Engine::Ref<GameController>(this);
    if (audioManager) audioSource = audioManager->song;

    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerPause, {this, &GameController::OnPlayerPause});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerResume, {this, &GameController::OnPlayerResume});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerContinue,
                                               {this, &GameController::OnPlayerContinue});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerMiss, {this, &GameController::OnPlayerMiss});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerTakeCoin,
                                               {this, &GameController::OnPlayerTakeCoin});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerWin, {this, &GameController::OnPlayerEnd});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerLose, {this, &GameController::OnPlayerEnd});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnStar, {this, &GameController::OnStar});

    // Persistent managers lost their registrations with the last scene's bus.
    if (audioManager) audioManager->Register();
    if (uiController) uiController->Register();

    if (tileInfos && currentTile >= 0 && currentTile < static_cast<int>(tileInfos->size())) {
        const auto skin = Engine::Materials::Get((*tileInfos)[static_cast<size_t>(currentTile)].longMaterial);
        for (const auto& shared : longMeshRenderer)
            if (shared) *shared = *skin;
    }
    xStar = 1;
    if (gameManager) {
        travelDistance = gameManager->travelDistance;
        musicAdjustment = gameManager->musicAdjustment;
    }
    GameCommon::GameAdvertisment::CorvoAdvertisement::ShowBanner(
        GameCommon::GameAdvertisment::BannerPosition::BottomCenter);
}

void GameController::OnDisable() { GameCommon::GameAdvertisment::CorvoAdvertisement::HideBanner(); }

float GameController::SongLength() const { return songLength; }

void GameController::SelectMode(float modeSpeed, int lives, bool hard, bool loop) {
    speed = modeSpeed * baseSpeed;
    pitch = modeSpeed;
    maxLife = lives;
    isHard = hard;
    isLoop = loop;
    isEndSpawned = false;
    if (audioSource) audioSource->SetPitch(pitch);
}

void GameController::EasyMode() { SelectMode(1.f, 3, false, false); }
void GameController::HardMode() { SelectMode(1.5f, 3, true, false); }
void GameController::EndLessMode() { SelectMode(1.f, 1, false, true); }

void GameController::Starting() {
    if (gameManager) gameManager->SetStateReadyPlay();
    for (int i = 0; i < 5; ++i) NextPos(i);
    currentLife = maxLife;
    if (playUI) playUI->AfterStart(maxLife, songLength);
}

void GameController::Play() {
    if (gameManager) gameManager->SetStatePlaying();
    isPlaying = true;
    // Endless passes need the song to run on; a normal round stops it at the end marker anyway.
    if (audioSource) audioSource->SetLoop(isLoop);
    if (audioManager) audioManager->Play(Engine::Prefs::GetInt(SaveKeys::currentSong), 0.f);
}

const Engine::Template* GameController::TemplateFor(int kind) const {
    switch (kind) {
        case kKindSingle: return cube;
        case 1: return long1Cube;
        case 2: return long2Cube;
        case 3: return long3Cube;
        case 4: return long4Cube;
        case kKindInvisible: return inviCube;
        default: return nullptr;
    }
}

void GameController::NextPos(int i) {
    if (!songInfo || i < 0 || i >= static_cast<int>(songInfo->typeSpawn.size())) return;
    const Engine::Template* recipe = TemplateFor(songInfo->typeSpawn[static_cast<size_t>(i)]);
    // A kind without a template holds the chart at this entry.
    if (!recipe) return;
    Engine::SceneObject& tile = ObjectPoolExtensions::Spawn(*recipe);
    SetPos(tile, i);
}

void GameController::SetPos(Engine::SceneObject& obj, int i) {
    const auto k = static_cast<size_t>(i);
    if (fallingNote) obj.transform().SetParent(&fallingNote->transform(), false);
    const bool centred = gameManager && gameManager->isTest;
    const float x = centred ? 0.f : songInfo->spawnPosition[k] * travelDistance * 0.9f;
    const float fraction = songInfo->noteStart[k] / static_cast<float>(songInfo->noteLength);
    const float y = startPos + musicAdjustment + baseSpeed * fraction * songLength +
                    baseSpeed * static_cast<float>(currentLoop) * songLength;
    obj.transform().localPosition = {x, y, 0.f};
    currentNote += 1;
}

void GameController::SpawnNote() {
    if (!songInfo) return;
    const int n = static_cast<int>(songInfo->NoteCount());
    if (loopPending) {
        // The pass has ended but its reset is a frame away: the note is placed after it.
        ++pendingArrivals;
        return;
    }
    if (currentNote < n) {
        NextPos(currentNote);
        return;
    }
    if (currentNote != n) return;
    if (isLoop) {
        loopPending = true;
        pendingArrivals = 0;
        StartCoroutine(NextLoop());
    } else if (!isEndSpawned) {
        if (endCube) {
            Engine::SceneObject& marker = ObjectPoolExtensions::Spawn(*endCube);
            if (fallingNote) marker.transform().SetParent(&fallingNote->transform(), false);
            marker.transform().localPosition = {0.f, baseSpeed * songLength, 0.f};
        }
        SpawnCoin();
        isEndSpawned = true;
    }
}

void GameController::SpawnCoin() {
    if (!coinContainer) return;
    Engine::SceneObject& run = ObjectPoolExtensions::Spawn(*coinContainer);
    if (fallingNote) run.transform().SetParent(&fallingNote->transform(), false);
    run.transform().localPosition = {0.f, coinDistant + baseSpeed * songLength, 0.f};
}

Engine::Routine GameController::NextLoop() {
    if (nextCube) {
        Engine::SceneObject& marker = ObjectPoolExtensions::Spawn(*nextCube);
        if (fallingNote) marker.transform().SetParent(&fallingNote->transform(), false);
        marker.transform().localPosition = {0.f, baseSpeed * static_cast<float>(currentLoop + 1) * songLength, 0.f};
    }
    co_await Engine::NextFrame{};
    currentNote = 0;
    currentLoop += 1;
    nextSpeed = std::clamp(RunningSpeed() + speedPlus, baseSpeed, 3.f * baseSpeed);
    co_await Engine::NextFrame{};
    loopPending = false;
    NextPos(currentNote);
    // Tiles that arrived while the reset was pending each place their note now, so the lane
    // keeps its five tiles ahead.
    const int owed = std::exchange(pendingArrivals, 0);
    for (int k = 0; k < owed; ++k) SpawnNote();
}

float GameController::RunningSpeed() const {
    // A pass may end while the lane is stopped (the last tile of the pass took the last life);
    // the next pass must still speed up from the speed the lane runs at.
    return speed > 0.f ? speed : currentSpeed;
}

void GameController::SpeedUp() {
    if (speed > 0.f) pitch = nextSpeed / speed * pitch;
    if (audioSource) audioSource->SetPitch(pitch);
    // The lane moved this frame at the old speed, but the frame's music is mixed after this at
    // the new pitch: the lane takes the difference now, so the two never drift apart pass by pass.
    if (fallingNote && isPlaying) {
        Engine::Transform& lane = fallingNote->transform();
        const Engine::Vector3 down = lane.localRotation * Engine::Vector3{0.f, -1.f, 0.f};
        lane.localPosition += down * ((nextSpeed - speed) * Engine::Time::deltaTime());
    }
    speed = nextSpeed;
}

void GameController::StopLane() {
    // Stopping a lane that already stands (a pause while a continue waits for the hand button)
    // keeps the speed saved first; saving its 0 would leave the lane stopped for good.
    if (speed > 0.f) currentSpeed = speed;
    speed = 0.f;
}

void GameController::OnPlayerPause(EventParam) { StopLane(); }

void GameController::OnPlayerResume(EventParam) { speed = currentSpeed; }

void GameController::OnPlayerContinue(EventParam) {
    currentLife = 1;
    if (!fallingNote) return;
    for (const auto& child : fallingNote->children()) {
        if (!child->IsAlive()) continue;
        Engine::Vector3& p = child->transform().localPosition;
        p.x = 0.f;
    }
}

void GameController::OnPlayerMiss(EventParam) {
    if (isMissing) return;
    currentLife -= 1;
    if (playUI) playUI->OnPlayerMiss(currentLife);
    if (currentLife <= 0) {
        EventDispatcherExtension::PostEvent(*this, EventID::OnPlayerNearDeath);
        StopLane();
    }
    StartCoroutine(WaitNextMiss());
}

Engine::Routine GameController::WaitNextMiss() {
    isMissing = true;
    co_await Engine::WaitForSeconds{1.0};
    isMissing = false;
}

void GameController::OnPlayerTakeCoin(EventParam) { speed = coinSpeed; }

void GameController::OnPlayerEnd(EventParam) { EndGame(); }

void GameController::EndGame() {
    isPlaying = false;
    speed = 0.f;
    if (!songInfo || !playUI) return;
    SaveData::RecordRound(*songInfo, SaveData::ModeOf(isLoop, isHard), playUI->currentScore, playUI->currentStar);
}

void GameController::OnStar(EventParam param) {
    const int x = param.AsInt();
    if (x == 1)
        xStar = 2;
    else if (x == 2)
        xStar = 3;
}
