#include "gameplay/game_controller.h"

#include "gameplay/replay_tape.h"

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

using GameCommon::ObjectPoolExtensions;
using Observer::EventDispatcherExtension;
using Observer::EventID;
using Observer::EventParam;

namespace {
// Encoders pad or trim a few milliseconds; only a clip shorter than that is a short clip.
constexpr float kClipSlackSeconds = 0.05f;
constexpr int kKindSingle = 0;
constexpr int kKindInvisible = 10;
}  // namespace

void GameController::CreationStep() {
    gameManager = GameManager::Instance();
    audioManager = AudioManager::Instance();
    SongData& songs = SongData::Instance();
    songInfo = songs.Find(SaveData::CurrentSongId(songs));
    // Play buttons read the chart first and refuse a broken one; this reads it for any other way in.
    if (songInfo) songInfo->LoadChart();
    TileData& tiles = TileData::Instance();
    tileInfos = &tiles.tileInfos;
    currentTile = SaveData::CurrentTileId(tiles);
    songLength = 0.f;
    chartLength = 0.f;
    if (songInfo) {
        // The chart's times are its own: a clip that is shorter or longer than the chart (a
        // truncated or replaced file) must not squeeze or stretch where the notes fall.
        chartLength = static_cast<float>(songInfo->noteLength) / 1000.f;
        const auto& clip = songInfo->LoadAudioClip();
        const float clipLength = clip && clip->IsValid() ? clip->length() : 0.f;
        const std::string audio =
            songInfo->externalAudio.empty() ? songInfo->audioClip : songInfo->externalAudio.string();
        if (clipLength <= 0.f)
            Engine::Log::Errorf("Song '{}' has no playable audio '{}'; its chart is laid out over {} s",
                                songInfo->songName, audio, chartLength);
        else if (clipLength + kClipSlackSeconds < chartLength)
            Engine::Log::Errorf("Song '{}': audio '{}' decodes to {:.3f} s, shorter than its chart ({:.3f} s); "
                                "the round runs the chart's length and the music ends early",
                                songInfo->songName, audio, clipLength, chartLength);
        // The song ends at the later of the two.
        songLength = std::max(chartLength, clipLength);
    }
}

void GameController::Start() {
    if (audioManager) audioSource = audioManager->song;

    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerPause, {this, &GameController::OnPlayerPause});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerResume, {this, &GameController::OnPlayerResume});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerContinue,
                                               {this, &GameController::OnPlayerContinue});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerMiss, {this, &GameController::OnPlayerMiss});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerTakeCoin,
                                               {this, &GameController::OnPlayerTakeCoin});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerWin, {this, &GameController::OnPlayerWin});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerLose, {this, &GameController::OnPlayerLose});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnStar, {this, &GameController::OnStar});
    // The round's score and coins are counted here, before any screen hears of the shot.
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerShoot, {this, &GameController::OnPlayerShoot});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerHitCoin,
                                               {this, &GameController::OnPlayerHitCoin});

    // The audio manager lost its registrations with the last scene's bus. (The UI controller,
    // which sits above the play field, registers again from the HUD's start step.)
    if (audioManager) audioManager->Register();

    if (tileInfos && currentTile >= 0 && currentTile < static_cast<int>(tileInfos->size())) {
        const auto skin = Engine::Materials::Get((*tileInfos)[static_cast<size_t>(currentTile)].longMaterial);
        for (const auto& shared : longMeshRenderer)
            if (shared) *shared = *skin;
    }
    xStar = 1;
    if (gameManager) {
        travelDistance = gameManager->travelDistance;
        musicAdjustment = GameManager::ClampMusicAdjustment(gameManager->musicAdjustment);
    }
    // However the offset was set, the song's first tile must not start below the hit line.
    if (songInfo && !songInfo->noteStart.empty() && songInfo->noteLength > 0) {
        const float firstNote = songInfo->noteStart.front() / static_cast<float>(songInfo->noteLength) * songLength;
        musicAdjustment = std::max(musicAdjustment, -firstNote);
    }
    GameCommon::GameAdvertisment::CorvoAdvertisement::ShowBanner(
        GameCommon::GameAdvertisment::BannerPosition::BottomCenter);
}

void GameController::LateUpdate() {
    // Progress is the lane's distance from its start, read after every mover has moved.
    if (!fallingNote || !isPlaying) return;
    const int mark = round.Progress(std::fabs(fallingNote->transform().position().y));
    if (mark > 0) EventDispatcherExtension::PostEvent(*this, EventID::OnStar, EventParam(mark));
}

RoundView* GameController::View() const { return dynamic_cast<RoundView*>(playUI.Get()); }

void GameController::OnDisable() { GameCommon::GameAdvertisment::CorvoAdvertisement::HideBanner(); }

float GameController::SongLength() const { return songLength; }

void GameController::SelectMode(float modeSpeed, int lives, bool hard, bool loop) {
    round.SelectMode(modeSpeed * baseSpeed, lives);
    pitch = modeSpeed;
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
    round.Begin(songLength);
    endOutcome = RoundModel::Outcome::None;
    if (RoundView* view = View()) view->AfterStart(round.MaxLives(), songLength);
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
    // The offset is seconds of song, like the calibration panel's; on a scaled lane it moves the
    // tile baseSpeed units per second.
    const float y = startPos + baseSpeed * musicAdjustment + baseSpeed * fraction * chartLength +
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
    nextSpeed = std::clamp(round.RunningSpeed() + speedPlus, baseSpeed, 3.f * baseSpeed);
    co_await Engine::NextFrame{};
    loopPending = false;
    NextPos(currentNote);
    // Tiles that arrived while the reset was pending each place their note now, so the lane
    // keeps its five tiles ahead.
    const int owed = std::exchange(pendingArrivals, 0);
    for (int k = 0; k < owed; ++k) SpawnNote();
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

void GameController::OnPlayerPause(EventParam) { round.Stop(RoundModel::Halt::Paused); }

void GameController::OnPlayerResume(EventParam) { round.Resume(); }

void GameController::OnPlayerContinue(EventParam) {
    round.Revive();
    if (!fallingNote) return;
    for (const auto& child : fallingNote->children()) {
        if (!child->IsAlive()) continue;
        Engine::Vector3& p = child->transform().localPosition;
        p.x = 0.f;
    }
}

void GameController::OnPlayerMiss(EventParam) {
    round.RecordMiss();
    if (!round.CountMiss()) return;
    if (RoundView* view = View()) view->OnPlayerMiss(round.Lives());
    if (round.Lives() <= 0) {
        EventDispatcherExtension::PostEvent(*this, EventID::OnPlayerNearDeath);
        round.Stop(RoundModel::Halt::NearDeath);
    }
    StartCoroutine(WaitNextMiss());
}

Engine::Routine GameController::WaitNextMiss() {
    round.SetMissGrace(true);
    co_await Engine::WaitForSeconds{1.0};
    round.SetMissGrace(false);
}

void GameController::OnPlayerShoot(EventParam param) { round.Shoot(param.AsInt()); }

void GameController::OnPlayerHitCoin(EventParam param) { round.AddCoins(param.AsBool() ? 3 : 1); }

void GameController::OnPlayerTakeCoin(EventParam) { round.SetRunningSpeed(coinSpeed); }

void GameController::OnPlayerWin(EventParam) {
    endOutcome = RoundModel::Outcome::Won;
    EndGame();
}

void GameController::OnPlayerLose(EventParam) {
    endOutcome = RoundModel::Outcome::Lost;
    EndGame();
}

bool GameController::QuitRound() {
    if (!isPlaying || roundLeft || round.GetOutcome() != RoundModel::Outcome::None) return false;
    roundLeft = true;
    isPlaying = false;
    speed = 0.f;
    if (!songInfo) return false;
    const bool best = SaveData::RecordRound(*songInfo, SaveData::ModeOf(isLoop, isHard), round.Score(), round.Stars());
    ReplayTape::RoundLeft(best);
    return best;
}

void GameController::EndGame() {
    isPlaying = false;
    const RoundModel::Outcome how = endOutcome == RoundModel::Outcome::None ? RoundModel::Outcome::Lost : endOutcome;
    // A round ends once; a second end event (a finish marker behind a lost round) changes nothing.
    if (round.GetOutcome() != RoundModel::Outcome::None) {
        speed = 0.f;
        return;
    }
    bool best = false;
    if (songInfo)
        best = SaveData::RecordRound(*songInfo, SaveData::ModeOf(isLoop, isHard), round.Score(), round.Stars());
    round.End(how, best);
}

void GameController::OnStar(EventParam param) {
    const int x = param.AsInt();
    if (x == 1)
        xStar = 2;
    else if (x == 2)
        xStar = 3;
}
