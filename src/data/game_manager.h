#pragma once
#include "data/game_state.h"
#include "data/song_info.h"
#include "foundation/singleton_bind_alive.h"

// The persistent manager of the current round's state and the run-wide play values: aiming
// sensitivity, latency offset and the lane half-width derived from the screen shape. It must be
// created after SaveData, whose first-launch values it reads.
class GameManager : public GameCommon::SingletonBindAlive<GameManager> {
public:
    // Scene settings: every tile in the middle of the lane; the round-transition hook runs its
    // continuation without counting it.
    bool isTest = false;
    bool isBuildTest = false;
    GameState gameState = GameState::None;
    // The catalog's record of the song stored under "CurrentSong" at creation.
    SongInfo* songInfo = nullptr;
    float sensitive = 1.f;
    // Half-width of the lane: the largest sideways offset of the aim.
    float travelDistance = 0.f;
    // Latency offset added to every tile's lane position, in lane units.
    float musicAdjustment = 0.f;
    // The range of the latency offset, in seconds: half a second either way covers a display's
    // lag and a wireless headset's, and keeps every tile of a song above the hit line when the
    // round starts (the earliest first note of the catalog comes seconds into its song; the chart
    // player also holds the offset to the current song's first note).
    static constexpr float kMinMusicAdjustment = -0.5f;
    static constexpr float kMaxMusicAdjustment = 0.5f;
    // An offset in range; NaN reads as 0. `what` names a value read from the store, which is then
    // logged when it had to change.
    static float ClampMusicAdjustment(float value, const char* what = nullptr);

private:
    // Reference aspect ratio (9:16) and the device's, both width / height.
    float resolution = 1.f;
    float newResolution = 0.f;

public:
    float width = 0.f;
    // The menu has been opened once in this run.
    bool isOpen = false;

    void SetStateNone() { gameState = GameState::None; }
    void SetStateReadyPlay() { gameState = GameState::ReadyPlay; }
    void SetStatePlaying() { gameState = GameState::Playing; }
    void SetStateWin() { gameState = GameState::Win; }
    void SetStateLose() { gameState = GameState::Lose; }

protected:
    void OnAwake() override;
    void Start() override;
};
