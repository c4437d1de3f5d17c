#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/touch.h"

namespace Engine {

// Which device holds the aiming axis that drives the virtual finger.
enum class AimSource { Keyboard, Gamepad };

// One event as a frame's Input stage takes it in: what a recording keeps and a playback gives back.
struct InputEvent {
    enum class Kind : std::uint8_t { Pointer, Back, Key, Space, Scroll, Aim };
    Kind kind = Kind::Pointer;
    // Pointer: which finger of which source, and what it did where (pixels, y up).
    TouchSource source = TouchSource::Finger;
    TouchPhase phase = TouchPhase::Began;
    std::int64_t deviceId = 0;
    Vector2 position{};
    // When it happened, on Time::unscaledTime()'s clock (Pointer and Space; the others carry the
    // frame's time).
    double time = 0.0;
    // Scroll: notches. Aim: the axis's new value.
    float value = 0.f;
    // Aim: which axis.
    AimSource axis = AimSource::Keyboard;
    // Key: its name.
    std::string key;
};

// Sees every event a frame's Input stage takes in, in order, before game code reads the frame.
class InputRecorder {
public:
    virtual ~InputRecorder() = default;
    virtual void OnInputEvent(const InputEvent& event) = 0;
};

// What game code reads: the touches of this frame (mouse and keyboard/gamepad aiming appear as
// touches too), the back action and the mouse wheel. Every source writes into one queue that is
// read once per frame in the World's Input stage, so tests and bots that inject touches drive
// the game exactly like a finger does.
class Input {
public:
    static int touchCount();
    // Out of range gives a canceled touch with fingerId -1.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    // Escape, the Android back key or the gamepad's back button, pressed this frame.
    static bool BackPressed();
    // This frame's presses of Space, the tap key of the rhythm panels, each with when it happened
    // on Time::unscaledTime()'s clock.
    static const std::vector<double>& SpacePresses();
    static void PushSpacePress(double time = kUnknownTime);
    // A key went down this frame, by SDL's key name ("Space", "Return", "F11", "A"; case is
    // ignored). Repeats of a held key do not count.
    static bool GetKeyDown(std::string_view keyName);
    // Last known mouse position (pixels, y up) and wheel notches this frame (positive = up).
    static Vector2 mousePosition();
    static float mouseScrollDelta();

    // The keyboard/gamepad finger moves sideways at this many screen widths per second.
    static float virtualFingerSpeed();
    static void SetVirtualFingerSpeed(float screenWidthsPerSecond);

    // Sources. Injected touches take effect at the next frame's Input stage.
    static void InjectTouch(TouchPhase phase, Vector2 position, int fingerId = 0);
    // Queues a touch event framesFromNow frames ahead (0 = the next frame), for scripted drags.
    static void ScheduleTouch(int framesFromNow, TouchPhase phase, Vector2 position, int fingerId = 0);
    static void InjectBack();
    // A key press from a device translation; it reads as down at the next frame's Input stage.
    static void PushKeyDown(std::string_view keyName);
    static void InjectScroll(float notches);
    // For device translations: deviceId tells fingers of one source apart. `time` is when the
    // event happened on Time::unscaledTime()'s clock; left out (NaN), the push moment stands in.
    static void PushPointer(TouchSource source, int64_t deviceId, TouchPhase phase, Vector2 position,
                            double time = kUnknownTime);
    static constexpr double kUnknownTime = std::numeric_limits<double>::quiet_NaN();
    // value in [-1, 1]; the virtual finger exists while any aim source is non-zero.
    static void SetAimAxis(AimSource source, float value);
    // The axis a source holds now (keys: -1, 0 or 1; a stick: its tilt past the dead zone).
    static float aimAxis(AimSource source);
    // A screen that aims with the axes itself (the play field) turns the virtual finger off, so
    // a key or a stick does not also drag; menus keep it on for scrolling and sliders.
    static void SetVirtualFingerEnabled(bool enabled);
    static bool virtualFingerEnabled();
    static void SetMousePosition(Vector2 position);
    // Cancels every touch (focus lost, app sent to the background).
    static void CancelAll();

    // Recording: one recorder at a time sees each frame's events; null stops it.
    static void SetRecorder(InputRecorder* recorder);
    // Playback: devices, bots and scripts are shut out (their events are dropped, the axes held
    // at rest) and only Play feeds the queue, so nothing but the recording steers the game.
    static void SetPlaybackOnly(bool on);
    static bool PlaybackOnly();
    // Queues a recorded event as its source would have (an Aim event sets its axis at once).
    static void Play(const InputEvent& event);
    // Back presses refused during playback since the last call: the player asking to leave it.
    static int TakeRefusedBackPresses();

    // Registers the per-frame read in the World's Input stage; safe to call any number of times.
    static void EnsureInstalled();
    // The platform's event source (the backend's) attaches through this at every install.
    static void SetPlatformSource(void (*attach)());
    // Reads the queue into this frame's touches. The Input stage calls it; tests rarely need to.
    static void Update();
};

}  // namespace Engine
