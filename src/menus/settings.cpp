/*
 * Keeps the widgets, the values held here, the audio mixers and sources, and the stored prefs in
 * step with one another. OnAwake collects the managers and audio targets, then Start replays what
 * was stored, using for the switches the same methods as the buttons. Volume sliders act on the
 * mixers at once but are stored by SaveVolume, while sensitivity is committed when its panel
 * closes. ShowState and ShowAccess work the other way and redraw the widgets from the current
 * values. Widgets are tested before use, so a scene may leave some out.
 */
#include "menus/settings.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include <fmt/format.h>

#include "audio/audio_manager.h"
#include "data/access.h"
#include "gameplay/input_handler.h"
#include "data/game_manager.h"
#include "data/save_keys.h"
#include "data/stored_flag.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/storage/prefs.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "play_screen/ui_controller.h"

// Has to run before Start, which mutes through musicSource and soundSource and passes the
// vibration flag to audioManager.
void Settings::OnAwake() {
    audioManager = AudioManager::Instance();
    gameManager = GameManager::Instance();
    ui = UIController::Instance();
    if (!musicMixer) musicMixer = &Engine::AudioMixer::Music();
    if (!soundMixer) soundMixer = &Engine::AudioMixer::Sound();
    if (AudioManager* audio = audioManager.Get()) {
        if (!musicSource) musicSource = audio->song;
        if (!soundSource) soundSource = audio->sound;
    }
    // The HUD reaches the same panel through the controller.
    if (UIController* controller = ui.Get()) controller->sensitivePanel = sensitivePanel;
}

void Settings::Start() {
    if (Engine::Slider* s = sensitiveSlider.Get()) {
        s->SetValue(Engine::Prefs::GetFloat(SaveKeys::sensitive));
        // A value equal to the slider's previous one sends no notification: show it anyway.
        OnSensitiveChange();
        // The panel opens with the stored preset marked.
        const float v = s->value();
        // OnSensitiveChange marks Customize for a value off the presets but leaves the marks alone
        // on a preset, so the presets are matched here.
        if (v == kLow) Mark(kMarkLow);
        if (v == kMedium) Mark(kMarkMedium);
        if (v == kHigh) Mark(kMarkHigh);
    }
    LoadVolume();
    ShowAccess();
    if (sensitiveSummary) sensitiveSummary->text = SensitiveText(Engine::Prefs::GetFloat(SaveKeys::sensitive));
    // The switches start on; each stored flag that is not set turns its switch off.
    if (!StoredFlag(SaveKeys::music)) TurnMusic();
    // The Turn methods flip their flag, so this relies on the flags still being true: a stored off
    // flips once to false. A second run of Start would flip it back to on and store that.
    if (!StoredFlag(SaveKeys::sound)) TurnSound();
    if (!StoredFlag(SaveKeys::vibration)) TurnVibration();
}

void Settings::ClickSound() {
    if (audioManager) audioManager->SoundPlayOneShot(AudioManager::kClick);
}

// ---- Sensitivity

void Settings::PressSensitive() {
    if (UIController* controller = ui.Get()) {
        controller->PressSensitive();
        return;
    }
    ClickSound();
    if (sensitivePanel) sensitivePanel->SetActive(true);
}

// Mark comes last because a slider notification never lights a preset mark. Nothing is stored yet:
// the new value waits in the slider for ChangeSensitive.
void Settings::PressLow() {
    ClickSound();
    if (sensitiveSlider) sensitiveSlider->SetValue(kLow);
    Mark(kMarkLow);
}
void Settings::PressMedium() {
    ClickSound();
    if (sensitiveSlider) sensitiveSlider->SetValue(kMedium);
    Mark(kMarkMedium);
}
void Settings::PressHigh() {
    ClickSound();
    if (sensitiveSlider) sensitiveSlider->SetValue(kHigh);
    Mark(kMarkHigh);
}
// Moves the mark alone. The slider keeps its value, so closing right after this stores whatever
// was there before.
void Settings::PressCustomize() {
    ClickSound();
    Mark(kMarkCustomize);
}

// Child i is active just when i equals index, so one mark shows at a time; an index such as -1
// hides them all.
void Settings::Mark(int index) {
    Engine::SceneObject* marks = btnPressed.Get();
    if (!marks) return;
    const auto& children = marks->children();
    for (size_t i = 0; i < children.size(); ++i) children[i]->SetActive(static_cast<int>(i) == index);
}

// The choice is not kept in a field, so it is read back from the scene as the first active child,
// 3 meaning Customize.
int Settings::MarkedPreset() const {
    Engine::SceneObject* marks = btnPressed.Get();
    if (!marks) return -1;
    const auto& children = marks->children();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->activeSelf()) return static_cast<int>(i);
    return -1;
}

std::string Settings::SensitiveText(float v) {
    // Halves go to the even neighbour: 2.25 shows 2.2.
    const int previous = std::fegetround();
    // nearbyint follows the current rounding mode, so the mode is set for this one call and put
    // back for other code. For example, 2.75 gives 27.5, then 28, and shows 2.8.
    std::fesetround(FE_TONEAREST);
    const float tenths = std::nearbyint(v * 10.f);
    std::fesetround(previous);
    return fmt::format("{}", tenths / 10.f);
}

// lround takes halves away from zero, so -12.5 reads -13 dB, while -0.4 becomes the integer 0 and
// shows no minus sign.
std::string Settings::VolumeText(float decibels) {
    const long rounded = std::lround(decibels);
    return rounded == 0 ? "0 dB" : fmt::format("{} dB", rounded);
}

void Settings::OnSensitiveChange() {
    if (!sensitiveSlider) return;
    const float v = sensitiveSlider->value();
    if (sensitiveText) sensitiveText->text = SensitiveText(v);
    if (v != kLow && v != kMedium && v != kHigh) Mark(kMarkCustomize);
}

// Closing the panel is what commits the choice; until then the preset buttons and the slider
// change just the panel's own widgets.
void Settings::PressCloseSensitive() {
    ClickSound();
    if (sensitivePanel) sensitivePanel->SetActive(false);
    ChangeSensitive();
}

void Settings::ChangeSensitive() {
    if (!sensitiveSlider) return;
    const float v = sensitiveSlider->value();
    // The aim reads it at the start of the next drag.
    if (gameManager) gameManager->sensitive = v;
    Engine::Prefs::SetFloat(SaveKeys::sensitive, v);
    if (sensitiveSummary) sensitiveSummary->text = SensitiveText(v);
}

void Settings::ShowState() {
    ShowSwitch(musicButton.Get(), musicIsOn);
    ShowSwitch(soundButton.Get(), soundIsOn);
    ShowSwitch(vibrationButton.Get(), vibrationIsOn);
    float db = 0.f;
    // When GetFloat fails the slider stays where it is, so it cannot pick up the 0 or the other
    // mixer's level left in db.
    if (musicSlider && musicMixer && musicMixer->GetFloat("volume", db)) musicSlider->SetValueWithoutNotify(db);
    if (soundSlider && soundMixer && soundMixer->GetFloat("volume", db)) soundSlider->SetValueWithoutNotify(db);
    if (musicVolumeText && musicSlider) musicVolumeText->text = VolumeText(musicSlider->value());
    if (soundVolumeText && soundSlider) soundVolumeText->text = VolumeText(soundSlider->value());
    // Shows the stored value, not the slider's, which may hold a drag that has not been committed.
    if (sensitiveSummary) sensitiveSummary->text = SensitiveText(Engine::Prefs::GetFloat(SaveKeys::sensitive));
    ShowAccess();
}

// ---- Accessibility

namespace {
// Zero, a negative number or NaN counts as not set and gives the fallback unclamped. A positive
// value is clamped: with limits 0.1 and 0.6, a stored 0.9 comes back as 0.6.
float StoredOr(const char* key, float fallback, float lo, float hi) {
    const float v = Engine::Prefs::GetFloat(key);
    return v > 0.f ? std::clamp(v, lo, hi) : fallback;
}
}  // namespace

void Settings::PressAccess() {
    ClickSound();
    ShowAccess();
    if (accessPanel) accessPanel->SetActive(true);
}

// The speed sliders call SetFloat on each change; Save is left until here, so it runs once per
// closing.
void Settings::PressCloseAccess() {
    ClickSound();
    if (accessPanel) accessPanel->SetActive(false);
    Engine::Prefs::Save();
}

// The number is clamped before the cast because ShowAccess uses the result to index tables of
// kVisionCount entries.
void Settings::ChooseVision(int vision) {
    ClickSound();
    Access::SetVision(static_cast<Access::Vision>(std::clamp(vision, 0, Access::kVisionCount - 1)));
    ShowAccess();
}

void Settings::ChooseTextSize(int index) {
    ClickSound();
    const auto i = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(Access::kTextPercents.size()) - 1));
    Access::SetTextPercent(Access::kTextPercents[i]);
    ShowAccess();
}

void Settings::TurnReduceFlashing() {
    Access::SetReduceFlashing(!Access::ReduceFlashing());
    ShowAccess();
}

// The slider counts crossings per second and the prefs hold seconds per crossing, hence the
// reciprocal: 4 is stored as 0.25. The 1e-3 floor prevents a division by zero; a slider at 0 gives
// 1000 s, which the clamp brings down to 0.6.
void Settings::ChangeKeySpeed() {
    if (!keySpeedSlider) return;
    const float seconds =
        std::clamp(1.f / std::max(keySpeedSlider->value(), 1e-3f), kMinKeyCrossSeconds, kMaxKeyCrossSeconds);
    // The next round's aim reads it.
    Engine::Prefs::SetFloat(SaveKeys::keyAimCrossSeconds, seconds);
    if (keySpeedText) keySpeedText->text = KeySpeedText(seconds);
}

void Settings::ChangeStickSpeed() {
    if (!stickSpeedSlider) return;
    const float speed = stickSpeedSlider->value();
    Engine::Prefs::SetFloat(SaveKeys::stickAimSpeed, speed);
    if (stickSpeedText) stickSpeedText->text = StickSpeedText(speed);
}

std::string Settings::KeySpeedText(float crossSeconds) {
    return fmt::format("{:.2f} s", crossSeconds);
}

std::string Settings::StickSpeedText(float laneWidthsPerSecond) {
    return fmt::format("{}/s", std::lround(laneWidthsPerSecond));
}

// Redraws the whole panel and its summary from Access and the prefs, so a handler changes one
// value and then calls this.
void Settings::ShowAccess() {
    const int vision = static_cast<int>(Access::CurrentVision());
    for (size_t i = 0; i < visionMarks.size(); ++i)
        if (visionMarks[i]) visionMarks[i]->SetActive(static_cast<int>(i) == vision);
    const int percent = Access::TextPercent();
    for (size_t i = 0; i < textSizeMarks.size(); ++i)
        if (textSizeMarks[i]) textSizeMarks[i]->SetActive(Access::kTextPercents[i] == percent);
    static constexpr const char* kHints[Access::kVisionCount] = {
        "The game's own colours", "For green-weak vision: blue, green, yellow, vermillion",
        "For red-weak vision: blue, green, yellow, vermillion", "For blue-weak vision: teal, pink, white, red"};
    if (visionHint) visionHint->text = kHints[vision];
    ShowSwitch(reduceFlashingButton.Get(), Access::ReduceFlashing());
    const float seconds = StoredOr(SaveKeys::keyAimCrossSeconds, InputHandler::kDefaultKeyCrossSeconds,
                                   kMinKeyCrossSeconds, kMaxKeyCrossSeconds);
    // The inverse of ChangeKeySpeed: 0.25 s puts the slider at 4. No notification is sent, so
    // showing a value does not count as changing it.
    if (keySpeedSlider) keySpeedSlider->SetValueWithoutNotify(1.f / seconds);
    if (keySpeedText) keySpeedText->text = KeySpeedText(seconds);
    const float stick =
        StoredOr(SaveKeys::stickAimSpeed, InputHandler::kDefaultStickSpeed, kMinStickSpeed, kMaxStickSpeed);
    if (stickSpeedSlider) stickSpeedSlider->SetValueWithoutNotify(stick);
    if (stickSpeedText) stickSpeedText->text = StickSpeedText(stick);
    if (accessSummary) {
        // Default choices are left out: vision 0 at 100 % gives an empty summary, and vision 0 at
        // 150 % gives "150 %" with no leading gap.
        static constexpr const char* kShort[Access::kVisionCount] = {"", "Deutan", "Protan", "Tritan"};
        accessSummary->text = kShort[vision];
        if (percent != 100) accessSummary->text += fmt::format("{}{} %", vision == 0 ? "" : "  ", percent);
    }
}

// ---- Switches

void Settings::ShowSwitch(Engine::Toggle* toggle, bool on) {
    // A tap has already moved the switch (and animates it); code moves it without a notification.
    if (toggle && toggle->isOn() != on) toggle->SetIsOnWithoutNotify(on);
}

// Flips the held flag without reading the toggle, so it must run once per tap. Muting the source
// leaves the mixer's volume, and with it the slider, as it was.
void Settings::TurnMusic() {
    musicIsOn = !musicIsOn;
    if (musicSource) musicSource->SetMute(!musicIsOn);
    ShowSwitch(musicButton.Get(), musicIsOn);
    StoreFlag(SaveKeys::music, musicIsOn);
}

void Settings::TurnSound() {
    soundIsOn = !soundIsOn;
    if (soundSource) soundSource->SetMute(!soundIsOn);
    ShowSwitch(soundButton.Get(), soundIsOn);
    StoreFlag(SaveKeys::sound, soundIsOn);
}

void Settings::TurnVibration() {
    vibrationIsOn = !vibrationIsOn;
    ShowSwitch(vibrationButton.Get(), vibrationIsOn);
    if (audioManager) audioManager->isVbration = vibrationIsOn;
    StoreFlag(SaveKeys::vibration, vibrationIsOn);
}

// ---- Volumes

void Settings::ChangeMusicVolume() {
    if (!musicSlider) return;
    // Just the mixer and the text follow the slider here; without SaveVolume the next LoadVolume
    // brings the old level back.
    if (musicMixer) musicMixer->SetFloat("volume", musicSlider->value());
    if (musicVolumeText) musicVolumeText->text = VolumeText(musicSlider->value());
}

void Settings::ChangeSoundVolume() {
    if (!soundSlider) return;
    if (soundMixer) soundMixer->SetFloat("volume", soundSlider->value());
    if (soundVolumeText) soundVolumeText->text = VolumeText(soundSlider->value());
}

// The sliders are set first because their clamped values go on to the mixers: with a range of -40
// to 0, a stored -60 is shown and played as -40. Without a slider the mixer gets the stored value
// as it is.
void Settings::LoadVolume() {
    const float music = Engine::Prefs::GetFloat(SaveKeys::musicVolume);
    const float sound = Engine::Prefs::GetFloat(SaveKeys::soundVolume);
    if (musicSlider) musicSlider->SetValueWithoutNotify(music);
    if (soundSlider) soundSlider->SetValueWithoutNotify(sound);
    // The sliders clamp to their range; the mixers play what the sliders show.
    if (musicMixer) musicMixer->SetFloat("volume", musicSlider ? musicSlider->value() : music);
    if (soundMixer) soundMixer->SetFloat("volume", soundSlider ? soundSlider->value() : sound);
    if (musicVolumeText && musicSlider) musicVolumeText->text = VolumeText(musicSlider->value());
    if (soundVolumeText && soundSlider) soundVolumeText->text = VolumeText(soundSlider->value());
}

// A missing slider leaves its stored volume untouched.
void Settings::SaveVolume() {
    if (musicSlider) Engine::Prefs::SetFloat(SaveKeys::musicVolume, musicSlider->value());
    if (soundSlider) Engine::Prefs::SetFloat(SaveKeys::soundVolume, soundSlider->value());
}

// ---- The other buttons

void Settings::PressMusicAdjustment() {
    if (UIController* controller = ui.Get()) controller->PressMusicAdjustment();
}

void Settings::PressRate() {
    // The controller's rating prompt plays the click itself.
    if (UIController* controller = ui.Get())
        controller->PressRate();
    else
        ClickSound();
}

void Settings::GetApp() {
    ClickSound();
    // The list of the makers' other games comes from the cross-promotion service; without it
    // the player hears what a failed fetch says.
    if (openMoreApps)
        openMoreApps();
    else
        GetAppNoConection();
}

void Settings::GetAppNoConection() {
    if (UIController* controller = ui.Get()) controller->GetAppNoConection();
}

void Settings::MoreApp() {
    ClickSound();
    // Calling an empty std::function throws, so the hook is tested first; an unset one leads to
    // the same message as in GetApp.
    if (openMoreApps)
        openMoreApps();
    else
        GetAppNoConection();
}

void Settings::Share() {
    ClickSound();
    if (openShare)
        openShare();
    else
        GetAppNoConection();
}
