#pragma once
#include <array>
#include <functional>
#include <string>

#include "foundation/singleton_bind_alive.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"

namespace Engine {
class AudioMixer;
class AudioSource;
class Slider;
class Text;
class Toggle;
}  // namespace Engine

class AudioManager;
class GameManager;
class UIController;

// The settings side of the persistent UI controller: the music, sound and vibration switches,
// the two volume sliders (the mixers' "volume" in decibels), and the aiming sensitivity with its
// panel, which the menu's settings tab and the play HUD both open. Created once per run, before
// the first scene needs it, so a round started straight from the command line hears the stored
// settings too.
class Settings : public GameCommon::SingletonBindAlive<Settings> {
public:
    // Sensitivity presets: Low, Medium, High (single precision, as stored).
    static constexpr float kLow = 1.7f;
    static constexpr float kMedium = 2.1f;
    static constexpr float kHigh = 3.0f;
    // Slider ranges. The first launch stores up to 4.2 for a wide screen, so the range holds it.
    static constexpr float kMinSensitive = 1.f;
    static constexpr float kMaxSensitive = 4.5f;
    // The volume sliders run from -40 dB (barely there; the switch is for silence) to 0 dB.
    static constexpr float kMinVolume = -40.f;
    static constexpr float kMaxVolume = 0.f;
    // Indices of the preset marks under btnPressed.
    static constexpr int kMarkLow = 0, kMarkMedium = 1, kMarkHigh = 2, kMarkCustomize = 3;

    // Accessibility and controls: the colour-blind palette, fewer flashes, the text size, and the
    // speeds of the keyboard's and the gamepad's aim.
    Engine::Ref<Engine::SceneObject> accessPanel;
    // The selection marks of the colour-vision and text-size choices, in the buttons' order.
    std::array<Engine::Ref<Engine::SceneObject>, 4> visionMarks;
    std::array<Engine::Ref<Engine::SceneObject>, 3> textSizeMarks;
    Engine::Ref<Engine::Text> visionHint;
    Engine::Ref<Engine::Toggle> reduceFlashingButton;
    Engine::Ref<Engine::Slider> keySpeedSlider, stickSpeedSlider;
    Engine::Ref<Engine::Text> keySpeedText, stickSpeedText;
    // The entry row's summary ("Off", "Deuteranopia, 150 %").
    Engine::Ref<Engine::Text> accessSummary;
    // The keyboard's full speed: the lane crossed in this many seconds (the slider runs in
    // crossings a second, so faster is to the right).
    static constexpr float kMinKeyCrossSeconds = 0.1f;
    static constexpr float kMaxKeyCrossSeconds = 0.6f;
    // The stick's aim speed in lane widths a second.
    static constexpr float kMinStickSpeed = 3.f;
    static constexpr float kMaxStickSpeed = 30.f;

    // Sensitivity.
    Engine::Ref<Engine::SceneObject> sensitivePanel;
    Engine::Ref<Engine::Slider> sensitiveSlider;
    Engine::Ref<Engine::Text> sensitiveText;
    // Children 0 to 3: the selection marks of Low, Medium, High and Customize.
    Engine::Ref<Engine::SceneObject> btnPressed;
    // The sensitivity as the settings tab shows it beside its entry.
    Engine::Ref<Engine::Text> sensitiveSummary;

    // Switches; their on and off looks are the switch graphics.
    Engine::Ref<Engine::Toggle> musicButton, soundButton, vibrationButton;
    bool musicIsOn = true, soundIsOn = true, vibrationIsOn = true;

    // Volumes in decibels, with the value shown beside each slider.
    Engine::Ref<Engine::Slider> musicSlider, soundSlider;
    Engine::Ref<Engine::Text> musicVolumeText, soundVolumeText;
    Engine::AudioMixer* musicMixer = nullptr;
    Engine::AudioMixer* soundMixer = nullptr;
    // What the switches mute: the audio manager's music and effects sources unless the scene
    // set others.
    Engine::Ref<Engine::AudioSource> musicSource, soundSource;

    Engine::Ref<AudioManager> audioManager;
    Engine::Ref<GameManager> gameManager;
    Engine::Ref<UIController> ui;

    // Sensitivity panel.
    void PressSensitive();
    void PressLow();
    void PressMedium();
    void PressHigh();
    void PressCustomize();
    void OnSensitiveChange();
    void PressCloseSensitive();
    void ChangeSensitive();

    // Accessibility panel.
    void PressAccess();
    void PressCloseAccess();
    void ChooseVision(int vision);
    void ChooseTextSize(int index);
    void TurnReduceFlashing();
    void ChangeKeySpeed();
    void ChangeStickSpeed();
    static std::string KeySpeedText(float crossSeconds);
    static std::string StickSpeedText(float laneWidthsPerSecond);

    // Switches (the buttons play the click sound, then call these).
    void TurnMusic();
    void TurnSound();
    void TurnVibration();

    void ChangeMusicVolume();
    void ChangeSoundVolume();
    void SaveVolume();
    void LoadVolume();

    // The other buttons of the settings tab.
    void PressMusicAdjustment();
    void PressRate();
    void GetApp();
    void GetAppNoConection();
    void MoreApp();
    void Share();
    // The more-apps panel and the share sheet, set at boot by whoever builds them; without them
    // the buttons say "No conection".
    static inline std::function<void()> openMoreApps;
    static inline std::function<void()> openShare;

    // Shows the current state on every control: a tab built after the settings started shows
    // what they already hold.
    void ShowState();

    // The sensitivity as its panel shows it: v x 10 rounded half to even, over 10, shortest form.
    static std::string SensitiveText(float v);
    // "-12 dB".
    static std::string VolumeText(float decibels);
    // The preset whose mark is shown, -1 for none.
    int MarkedPreset() const;

protected:
    void OnAwake() override;
    void Start() override;

private:
    void ClickSound();
    void Mark(int index);
    void ShowSwitch(Engine::Toggle* toggle, bool on);
    void ShowAccess();
};
