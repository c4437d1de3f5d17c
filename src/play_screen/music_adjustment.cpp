/*
 * Lets the player set the music offset by stepping it, by watching test tiles fall to a line in
 * time with a clip, or by tapping along to that clip. A tile test goes from StartTest through
 * PlayTest to UpdateTest; tapping goes from TapAlong through UpdateTapping to FinishTapping. The
 * flags prepared, isStarting and tapping tell which stage is on and turn away buttons that do not
 * fit it. Stepping and tapping change startPos alone, and OK is what stores it.
 */
#include "play_screen/music_adjustment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/audio_manager.h"
#include "data/game_manager.h"
#include "data/save_keys.h"
#include "foundation/object_pool_extensions.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/screen.h"
#include "platform/render/animator.h"
#include "platform/storage/prefs.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "play_screen/ui_controller.h"

using GameCommon::ObjectPoolExtensions;

namespace {

// Positions within the test clip in 64ths of its length; GenerateTestNote multiplies them by 1/64
// and by the length in seconds.
constexpr std::array<float, 8> kTimes = {0.1666666f, 8.166667f, 16.166666f, 24.166666f,
                                         32.166668f, 40.166668f, 48.25f,    56.25f};
// Two presses of plus or minus closer than this (real time) are one bouncing press.
constexpr double kBounceSeconds = 0.08;

float& Y(Engine::SceneObject& obj) { return Engine::RectTransform::Of(obj).anchoredPosition.y; }

}  // namespace

void MusicAdjustment::Awake() {
    ratio = static_cast<float>(Engine::Screen::height()) / 1920.f;
    audioManager = AudioManager::Instance();
    gameManager = GameManager::Instance();
    time = kTimes;
}

void MusicAdjustment::OnEnable() {
    // Reopening starts from the stored offset, so steps that were not confirmed with OK are
    // dropped.
    startPos = gameManager ? GameManager::ClampMusicAdjustment(gameManager->musicAdjustment) : 0.f;
    isStarting = false;
    prepared = false;
    tapping = false;
    ShowTapping(false);
    if (tapResultText) tapResultText->text.clear();
    if (startBtn) startBtn->SetActive(true);
    if (playBtn) playBtn->SetActive(false);
    if (tapBtn) tapBtn->SetActive(true);
    ShowStartPos();
}

void MusicAdjustment::OnDisable() {
    // Closing mid-test or mid-tapping: the tiles go back to their pool and the beat stops.
    const bool sounding = isStarting || tapping;
    RecycleNotes();
    isStarting = false;
    prepared = false;
    tapping = false;
    ShowTapping(false);
    // `sounding` was read before the flags were cleared, so closing an idle panel does not stop
    // music it did not start. Looping is switched off because TapAlong turns it on for the shared
    // song source.
    if (sounding && audioManager) {
        if (Engine::AudioSource* music = audioManager->song.Get()) music->SetLoop(false);
        audioManager->Stop();
    }
}

// Without a valid clip the test still runs, as if the clip lasted 4 seconds.
float MusicAdjustment::L() const { return beatTest && beatTest->IsValid() ? beatTest->length() : 4.f; }

void MusicAdjustment::ClickSound() {
    if (audioManager) audioManager->SoundPlayOneShot(AudioManager::kClick);
}

void MusicAdjustment::ShowStartPos() {
    if (startPosText) startPosText->text = FormatOffset(startPos);
}

std::string MusicAdjustment::FormatOffset(float value) {
    // Two decimals, then trailing zeros and a bare point go: 0.50 becomes "0.5" and 0.00 becomes
    // "0". A tiny negative such as -0.004 prints as "-0.00", shrinks to "-0" and ends as "0".
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    std::string s(buffer);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

float MusicAdjustment::Step(float value, float delta) {
    // Rounding to whole hundredths keeps float errors from adding up over many presses: 0.15 plus
    // 0.05 gives about 20, is rounded to 20 and returns 0.2.
    const float v = (value + delta) * 100.f;
    const float stepped = std::nearbyintf(v) / 100.f;
    return GameManager::ClampMusicAdjustment(stepped);
}

// ---- Buttons

void MusicAdjustment::StartTest() {
    if (isStarting || prepared || tapping) return;
    ClickSound();
    if (startBtn) startBtn->SetActive(false);
    if (playBtn) playBtn->SetActive(true);
    GenerateTestNote();
    prepared = true;
}

void MusicAdjustment::PlayTest() {
    if (!prepared || isStarting) return;
    ClickSound();
    if (playBtn) playBtn->SetActive(false);
    if (tapBtn) tapBtn->SetActive(false);
    prepared = false;
    isStarting = true;
    testStart = Engine::Time::time();
    // A negative value means that no tile has reached the line yet in this run.
    firstCrossing = -1.0;
    if (audioManager) audioManager->PlayTest(beatTest);
}

bool MusicAdjustment::Bounced() {
    const double now = Engine::Time::unscaledTime();
    const bool bounce = lastStepAt >= 0.0 && now - lastStepAt < kBounceSeconds;
    // A rejected press does not move the mark, so the window runs from the last accepted one: of
    // presses at 0, 0.05 and 0.09 s the first and third count. Plus and Minus share the mark and
    // call this last in their checks, so presses blocked by a running test are not recorded.
    if (!bounce) lastStepAt = now;
    return bounce;
}

void MusicAdjustment::Plus() {
    // Nothing at all while a test runs, not even the click.
    if (isStarting || tapping || Bounced()) return;
    ClickSound();
    startPos = Step(startPos, 0.05f);
    ShowStartPos();
}

void MusicAdjustment::Minus() {
    if (isStarting || tapping || Bounced()) return;
    ClickSound();
    startPos = Step(startPos, -0.05f);
    ShowStartPos();
}

void MusicAdjustment::OK() {
    // A further press after the panel has closed must not store or close anything again.
    if (!gameObject().activeInHierarchy()) return;
    startPos = GameManager::ClampMusicAdjustment(startPos);
    if (gameManager) gameManager->musicAdjustment = startPos;
    Engine::Prefs::SetFloat(SaveKeys::musicAdjustment, startPos);
    if (UIController* ui = UIController::Instance())
        ui->CloseMusicAdjustment();
    else
        gameObject().SetActive(false);
}

void MusicAdjustment::TapAlong() {
    if (isStarting || tapping) return;
    ClickSound();
    // Tapping may begin while tiles wait for PlayTest; they go back to the pool, and prepared is
    // cleared with them.
    RecycleNotes();
    prepared = false;
    if (startBtn) startBtn->SetActive(false);
    if (playBtn) playBtn->SetActive(false);
    if (tapBtn) tapBtn->SetActive(false);
    if (tapResultText) tapResultText->text.clear();
    taps.clear();
    onBeat = 0;
    tapping = true;
    ShowTapping(true);
    // Zero point for the tap times, taken in real time just before the clip starts, so beat
    // positions and taps can be compared.
    tapStart = Engine::Time::unscaledTime();
    // The clip loops on the music source, so the beats of every pass lie on one grid.
    if (audioManager && beatTest) {
        if (Engine::AudioSource* music = audioManager->song.Get()) {
            audioManager->Stop();
            music->SetClip(beatTest);
            music->SetLoop(true);
            music->SetVolume(1.f);
            music->Play();
        }
    }
}

// ---- Test tiles

void MusicAdjustment::GenerateTestNote() {
    RecycleNotes();
    if (!fallingContainer || !checkShoot || !noteTemplate) return;
    Y(*fallingContainer) = Y(*checkShoot) + startPos * speed;
    const float length = L();
    for (size_t i = 0; i < note.size(); ++i) {
        Engine::SceneObject& tile = ObjectPoolExtensions::Spawn(*noteTemplate);
        tile.transform().SetParent(&fallingContainer->transform(), false);
        auto& rt = Engine::RectTransform::Of(tile);
        // Height is fall speed times the beat's time. For the second tile and a 4 s clip that is
        // 8.166667 / 64 × 4, about 0.51 s of falling above the container's origin.
        rt.anchoredPosition = {0.f, speed * (time[i] * 0.015625f) * length};
        note[i] = Engine::Ref<Engine::SceneObject>(tile);
    }
}

void MusicAdjustment::RecycleNotes() {
    for (auto& n : note) {
        // Tiles already switched off are not handed to the pool a second time. Every reference is
        // dropped regardless, so a tile the pool gives out again is not moved from here.
        if (n && n->activeSelf()) ObjectPoolExtensions::Recycle(n.Get());
        n.Reset();
    }
}

void MusicAdjustment::Update() {
    if (isStarting) UpdateTest();
    if (tapping) UpdateTapping();
}

void MusicAdjustment::UpdateTest() {
    if (!fallingContainer || !checkShoot) {
        isStarting = false;
        return;
    }
    float& y = Y(*fallingContainer);
    y -= speed * Engine::Time::deltaTime();
    const float line = Y(*checkShoot);
    for (auto& n : note) {
        Engine::SceneObject* tile = n.Get();
        if (!tile || !tile->activeSelf()) continue;
        // Container and tile heights add up to the tile's position, which is still at or above the
        // line here.
        if (y + Y(*tile) >= line) continue;
        if (firstCrossing < 0.0) firstCrossing = Engine::Time::time() - testStart;
        ObjectPoolExtensions::Recycle(tile);
        n.Reset();
        if (Engine::SceneObject* p = particle.Get()) {
            // Switching it off and on restarts the effect even if the previous one is still
            // playing.
            p->SetActive(false);
            p->SetActive(true);
        }
        if (animator) animator->SetTrigger("Shoot");
    }
    // The container began startPos × speed above the line, so the run lasts startPos plus one clip
    // length: 4.1 s for an offset of 0.1 and a 4 s clip. The last tile, at 56.25 / 64 of the clip,
    // has crossed by then.
    if (y < line - L() * speed) {
        isStarting = false;
        RecycleNotes();
        if (startBtn) startBtn->SetActive(true);
        if (tapBtn) tapBtn->SetActive(true);
    }
}

// ---- Tap along

void MusicAdjustment::ShowTapping(bool on) {
    if (tapArea) tapArea->SetActive(on);
    if (tapCountText) tapCountText->text = on ? "Tap on every beat  0 / " + std::to_string(TapAssist::kMinTaps) : "";
}

void MusicAdjustment::UpdateTapping() {
    const int beats = beatsPerClip * tapPasses;
    for (const Engine::Touch& t : Engine::Input::touches()) {
        // Counts the moment a finger goes down, so holding it adds nothing in later frames. Each
        // tap keeps the time of its own event, not that of the frame that reads it.
        if (t.phase != Engine::TouchPhase::Began || t.source == Engine::TouchSource::Virtual) continue;
        taps.push_back(t.time - tapStart);
    }
    for (double at : Engine::Input::SpacePresses()) taps.push_back(at - tapStart);
    // Counted afresh from the whole list in each frame, so no tap is added twice.
    onBeat = 0;
    for (double t : taps)
        if (TapAssist::OnABeat(t, beatFirst, beatPeriod, beats)) ++onBeat;
    if (tapCountText)
        tapCountText->text = "Tap on every beat  " + std::to_string(std::min(onBeat, TapAssist::kMinTaps)) + " / " +
                             std::to_string(TapAssist::kMinTaps);
    const double elapsed = Engine::Time::unscaledTime() - tapStart;
    // Ends early once enough taps lie on a beat, else after the last pass. With a first beat at 0,
    // a period of 0.5 s and 16 beats, the last beat falls at 7.5 s and the limit is 8.25 s, which
    // leaves room for a late tap.
    if (onBeat >= TapAssist::kMinTaps || elapsed > beatPeriod * beats + beatFirst + beatPeriod * 0.5)
        FinishTapping();
}

void MusicAdjustment::FinishTapping() {
    tapping = false;
    ShowTapping(false);
    if (audioManager) {
        if (Engine::AudioSource* music = audioManager->song.Get()) music->SetLoop(false);
        audioManager->Stop();
    }
    // The verdict is based on the full list, including taps that missed a beat; unless it is
    // Accepted, startPos keeps its earlier value.
    tapResult = TapAssist::Evaluate(taps, beatFirst, beatPeriod, beatsPerClip * tapPasses);
    using Verdict = TapAssist::Result::Verdict;
    if (tapResult.verdict == Verdict::Accepted) {
        // Shown, not saved: OK keeps it as it keeps a stepped offset.
        startPos = GameManager::ClampMusicAdjustment(tapResult.offset);
        ShowStartPos();
        if (tapResultText)
            tapResultText->text = "Your taps: " + FormatOffset(startPos) + " s. Press OK to keep it";
    } else if (tapResultText) {
        tapResultText->text =
            tapResult.verdict == Verdict::TooUneven ? "Too uneven \u2014 try again" : "Too few taps \u2014 try again";
    }
    // playBtn stays hidden: TapAlong gave the tiles back, so StartTest has to lay out new ones
    // first.
    if (startBtn) startBtn->SetActive(true);
    if (tapBtn) tapBtn->SetActive(true);
}
