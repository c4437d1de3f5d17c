/*
 * Turns SDL's touch, mouse, keyboard, wheel, file-drop and controller events into calls on the
 * engine's input layer. Attach registers HandleEvent with the event pump; InjectKey builds a key
 * event and sends it through the same pump, so scripted keys meet the same code as real ones. Held
 * keys, the stick and open controllers live in one shared state, from which the aim axes are
 * worked out again after a change. Positions are converted from window to drawn-area pixels and
 * flipped to y up, and times are moved onto the game's unscaled clock.
 */
#include "platform/backend/sdl/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <unordered_map>

#include "platform/backend/display.h"
#include "platform/backend/sdl/event_pump.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/core/time.h"
#include "platform/input/dropped_files.h"
#include "platform/input/input.h"
#include "platform/input/screen.h"

namespace Engine {
namespace {

// When an event happened on the game's unscaled clock: SDL stamps it in milliseconds of its own
// clock, so its age now is subtracted from the game clock's now.
double EventTime(Uint32 timestamp) {
    // With now at 5000, a stamp of 4985 is 0.015 s old, so at game time 12.0 the event happened at
    // 11.985. A stamp ahead of now counts as age 0, since the unsigned subtraction would wrap to a
    // huge number.
    const Uint32 now = SDL_GetTicks();
    const double age = timestamp <= now ? static_cast<double>(now - timestamp) / 1000.0 : 0.0;
    return std::max(0.0, Time::unscaledTime() - age);
}

// A stick inside this part of its range is treated as centred (worn pads drift).
constexpr float kStickDeadZone = 0.25f;
// Mouse presses use a device id no SDL finger id collides with in practice.
constexpr int64_t kMouseDevice = -1;

// Each held key has its own flag, so letting go of one does not cancel another that steers the
// same way. All controllers share one stick value and one pair of d-pad flags.
struct State {
    bool keyLeft = false, keyRight = false;  // arrows
    bool keyA = false, keyD = false;
    bool padLeft = false, padRight = false;  // d-pad
    float stick = 0.f;
    bool mouseDown = false;
    bool controllersTried = false;
    std::unordered_map<SDL_JoystickID, SDL_GameController*> pads;
};

State& S() {
    static State s;
    return s;
}

// Controllers are closed before the state is replaced, because the map holds the handles needed to
// close them. The fresh state also clears controllersTried, so the next event looks for
// controllers again.
[[maybe_unused]] const bool registered = ResetList::Add([] {
    SdlInput::CloseControllers();
    S() = State{};
});

// Drawn-area pixels come y down; the game reads y up.
Vector2 FlipY(Vector2 p) {
    return {p.x, static_cast<float>(Screen::height()) - p.y};
}

Vector2 FromWindow(float x, float y) {
    return FlipY(Display::WindowToOutput({x, y}));
}

// Left and A together still give -1, and opposite directions cancel to 0. Releasing A while Left
// is held keeps -1.
void PushKeyboardAim() {
    const auto& s = S();
    float v = 0.f;
    if (s.keyLeft || s.keyA) v -= 1.f;
    if (s.keyRight || s.keyD) v += 1.f;
    Input::SetAimAxis(AimSource::Keyboard, v);
}

// Stick and d-pad add up before the clamp: a stick at 0.6 with d-pad right gives 1.6 and is sent
// as 1, while 0.5 with d-pad left gives -0.5.
void PushPadAim() {
    const auto& s = S();
    float v = s.stick;
    if (s.padLeft) v -= 1.f;
    if (s.padRight) v += 1.f;
    Input::SetAimAxis(AimSource::Gamepad, Mathf::Clamp(v, -1.f, 1.f));
}

void HandleKey(const SDL_KeyboardEvent& k, bool down) {
    auto& s = S();
    // Holding a key makes SDL send repeated key-downs; just the first counts as a press. SDL gives
    // an empty name for a key it has no name for, and such a key is not reported.
    if (down && !k.repeat) {
        const char* name = SDL_GetScancodeName(k.keysym.scancode);
        if (name && *name) Input::PushKeyDown(name);
    }
    switch (k.keysym.scancode) {
        case SDL_SCANCODE_LEFT:
            s.keyLeft = down;
            break;
        case SDL_SCANCODE_RIGHT:
            s.keyRight = down;
            break;
        case SDL_SCANCODE_A:
            s.keyA = down;
            break;
        case SDL_SCANCODE_D:
            s.keyD = down;
            break;
        case SDL_SCANCODE_SPACE:
            if (down && !k.repeat) Input::PushSpacePress(EventTime(k.timestamp));
            break;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            // Returns early because going back does not touch the aim.
            if (down && !k.repeat) Input::InjectBack();
            return;
        default:
            return;
    }
    // Space also ends up here; it sends the same aim value again, which is the one the held keys
    // already give.
    PushKeyboardAim();
}

void HandlePadButton(const SDL_ControllerButtonEvent& b, bool down) {
    auto& s = S();
    switch (b.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            s.padLeft = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            s.padRight = down;
            break;
        case SDL_CONTROLLER_BUTTON_BACK:
        case SDL_CONTROLLER_BUTTON_B:
            // Acts on the press alone, so one push of the button goes back once.
            if (down) Input::InjectBack();
            return;
        default:
            return;
    }
    PushPadAim();
}

// A device index is valid only for opening, as it shifts when devices come and go. The map is
// keyed by the instance id, which stays with the controller while it is connected and is what the
// removal event carries.
void OpenPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        Log::Warningf("Input: could not open game controller {}: {}", deviceIndex, SDL_GetError());
        return;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    auto& pads = S().pads;
    // The scan in OpenControllers and SDL's own device-added event can both report the same
    // controller. SDL counts opens, so this close gives back the extra one and leaves the stored
    // handle open.
    if (pads.count(id)) {
        SDL_GameControllerClose(pad);
        return;
    }
    pads[id] = pad;
    Log::Infof("Input: game controller \"{}\" connected",
               SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
}

}  // namespace

void SdlInput::OpenControllers() {
    // A run without SDL video leaves controllers alone. If the subsystem fails to start, the
    // warning is all that happens and the other inputs carry on.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warningf("Input: no game-controller support: {}", SDL_GetError());
        return;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenPad(i);
}

void SdlInput::CloseControllers() {
    auto& pads = S().pads;
    // Shutting down the controller subsystem already closes its controllers, so after that the
    // handles are stale and are only forgotten.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        for (auto& [id, pad] : pads) SDL_GameControllerClose(pad);
    pads.clear();
}

bool SdlInput::InjectKey(std::string_view keyName, bool down) {
    // SDL needs a terminated string, which a string_view does not promise.
    const std::string name(keyName);
    const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
    if (code == SDL_SCANCODE_UNKNOWN) return false;
    // Starts zeroed, so repeat is 0 and HandleKey takes a key-down as a fresh press.
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    // Stamped now, as the keyboard would stamp it: a Space tap reads its time from here.
    e.key.timestamp = SDL_GetTicks();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    // Without a video subsystem SDL has no keymap; the US layout's key is what a script means.
    SDL_Keycode sym = SDL_GetKeyFromScancode(code);
    // SDL_SCANCODE_TO_KEYCODE builds a key code from the scancode, so a key missing from the
    // keymap still gets a usable one.
    if (sym == SDLK_UNKNOWN) sym = SDL_SCANCODE_TO_KEYCODE(code);
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        sym = std::tolower(static_cast<unsigned char>(name[0]));
    e.key.keysym.sym = sym;
    // Listeners run inside this call, so the key has taken effect by the time it returns. A down
    // needs a matching up, or a steering key stays held.
    EventPump::Dispatch(e);
    return true;
}

// A reset of the event pump drops its listeners, so input has to be attached again after one.
void SdlInput::Attach() {
    EventPump::AddListener([](const SDL_Event& e) { SdlInput::HandleEvent(e); });
}

void SdlInput::HandleEvent(const SDL_Event& e) {
    auto& s = S();
    // The display may open after input is installed; the first event means SDL is up.
    if (!s.controllersTried) {
        // Set before trying, so a failed start is not repeated, with its warning, on every event.
        s.controllersTried = true;
        OpenControllers();
    }
    switch (e.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const auto& f = e.tfinger;
            // SDL gives finger positions as fractions of the window from 0 to 1, so they need a
            // different conversion from mouse pixels.
            Vector2 p = FlipY(Display::NormalizedToOutput({f.x, f.y}));
            TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
            Input::PushPointer(TouchSource::Finger, static_cast<int64_t>(f.fingerId), phase, p,
                               EventTime(f.timestamp));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const auto& b = e.button;
            // SDL also reports fingers as mouse presses; those already came in as fingers.
            if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) break;
            Vector2 p = FromWindow(static_cast<float>(b.x), static_cast<float>(b.y));
            // The position is set before the press is pushed, so both agree on where it happened.
            Input::SetMousePosition(p);
            s.mouseDown = e.type == SDL_MOUSEBUTTONDOWN;
            Input::PushPointer(TouchSource::Mouse, kMouseDevice,
                               s.mouseDown ? TouchPhase::Began : TouchPhase::Ended, p, EventTime(b.timestamp));
            break;
        }
        case SDL_MOUSEMOTION: {
            const auto& m = e.motion;
            if (m.which == SDL_TOUCH_MOUSEID) break;
            Vector2 p = FromWindow(static_cast<float>(m.x), static_cast<float>(m.y));
            Input::SetMousePosition(p);
            // A move with the button up only updates the position; with it down it is also a drag
            // of the pointer that began at the press.
            if (s.mouseDown)
                Input::PushPointer(TouchSource::Mouse, kMouseDevice, TouchPhase::Moved, p, EventTime(m.timestamp));
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            float y = e.wheel.preciseY;
            // SDL marks the wheel as flipped under natural scrolling; negating it gives the same
            // sign either way, so a flipped 1 becomes -1.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            Input::InjectScroll(y);
            break;
        }
        case SDL_DROPFILE:
            // SDL hands over ownership of the file name with the event, so it has to be released
            // with SDL_free after use.
            if (e.drop.file) {
                DroppedFiles::Push(e.drop.file);
                SDL_free(e.drop.file);
            }
            break;
        case SDL_KEYDOWN:
            HandleKey(e.key, true);
            break;
        case SDL_KEYUP:
            HandleKey(e.key, false);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // Here which is a device index, whereas in the removal event below it is an instance
            // id.
            OpenPad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = s.pads.find(e.cdevice.which);
            if (it != s.pads.end()) {
                SDL_GameControllerClose(it->second);
                s.pads.erase(it);
                // A controller pulled out while steering sends no release, so its last stick and
                // d-pad values would go on aiming. The values are shared, so another controller's
                // held input is cleared too until its next event.
                s.stick = 0.f;
                s.padLeft = s.padRight = false;
                PushPadAim();
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                // The raw value runs from -32768 to 32767, so full left comes out a hair beyond -1
                // and the clamp in PushPadAim trims it. Past the dead zone 0.25 to 1 is stretched
                // to 0 to 1: a push of 0.625 gives 0.375 / 0.75 = 0.5, with the sign put back by
                // copysign.
                float v = static_cast<float>(e.caxis.value) / 32767.f;
                float mag = std::fabs(v);
                // Rescale past the dead zone so the slowest push still moves smoothly from zero.
                s.stick = mag < kStickDeadZone
                              ? 0.f
                              : std::copysign((mag - kStickDeadZone) / (1.f - kStickDeadZone), v);
                PushPadAim();
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            HandlePadButton(e.cbutton, true);
            break;
        case SDL_CONTROLLERBUTTONUP:
            HandlePadButton(e.cbutton, false);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys released while another window has focus never reach us.
                s.keyLeft = s.keyRight = s.keyA = s.keyD = false;
                // The release may also happen outside the window; without this, later moves would
                // count as a drag.
                s.mouseDown = false;
                PushKeyboardAim();
                Input::CancelAll();
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            // The release may not arrive while the app is in the background, so the press is
            // dropped now.
            s.mouseDown = false;
            Input::CancelAll();
            break;
        default:
            break;
    }
}

}  // namespace Engine
