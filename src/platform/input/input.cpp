/*
 * Turns raw input from devices, scripts and recordings into one steady picture per frame.
 * Producers add to queues at any point; Update, hooked to the world's Input stage, drains them,
 * reports the new input to a recorder, applies pointer events to the active touches, moves a
 * virtual finger by the aim axes and publishes a list of touches. Getters read that published
 * result, so it stays the same from one Update to the next. During playback the device and script
 * entry points refuse input, and Play feeds the queues instead.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>

#include "platform/core/reset_list.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/screen.h"

namespace Engine {
namespace {

struct PointerEvent {
    TouchSource source;
    int64_t deviceId;
    TouchPhase phase;
    Vector2 position;
    // Seconds on the real clock. ScheduleTouch leaves it at 0, and Update stamps it when the event
    // falls due.
    double time = 0.0;
};

struct ScheduledEvent {
    // Counted in State::updates, not in Time's frame count.
    int64_t dueFrame;
    PointerEvent event;
};

// A finger that is down, with the bookkeeping that game code does not see. The entry stays for the
// whole frame in which it ended, so that the end is published, and is erased at the start of the
// next Update.
struct ActiveTouch {
    Touch touch;
    int64_t deviceId = 0;
    double lastMoveTime = 0;
    bool beganThisFrame = false;
};

// Holds both sides of a frame. queueMutex guards the input that waits for the next Update;
// backPressed, scrollDelta, keysDown, spacePresses and frameTouches are what the last Update took
// from it, and the getters read those without the lock.
struct State {
    std::mutex queueMutex;
    std::vector<PointerEvent> queue;
    std::vector<ScheduledEvent> scheduled;
    int backCount = 0;
    float scrollQueued = 0.f;
    std::vector<double> spaceQueued;
    std::vector<double> spacePresses;
    std::vector<std::string> keysQueued;
    std::vector<std::string> keysDown;

    std::vector<ActiveTouch> active;
    std::vector<PointerEvent> deferred;
    // This frame's events; a member so that its room is kept from frame to frame.
    std::vector<PointerEvent> events;
    std::vector<Touch> frameTouches;
    bool backPressed = false;
    float scrollDelta = 0.f;
    Vector2 mouse{};

    // Index 0 is the keyboard and 1 the gamepad, each from -1 to 1.
    float aim[2] = {0.f, 0.f};
    // Screen widths per second at full axis.
    float fingerSpeed = 1.2f;
    bool fingerEnabled = true;
    bool installed = false;
    // Calls to Update since the last reset; the clock for scheduled events.
    int64_t updates = 0;

    InputRecorder* recorder = nullptr;
    // The axis values last given to the recorder, so that only changes are sent.
    float recordedAim[2] = {0.f, 0.f};
    std::atomic<bool> playbackOnly{false};
    std::atomic<int> refusedBack{0};
};

State& S() {
    static State s;
    return s;
}

// The fields are reset one by one because a State holds a mutex and atomics and cannot be assigned
// from a fresh one. The starting values here must match the initialisers in the struct.
[[maybe_unused]] const bool registered = ResetList::Add([] {
    auto& s = S();
    std::lock_guard lock(s.queueMutex);
    s.queue.clear();
    s.scheduled.clear();
    s.backCount = 0;
    s.scrollQueued = 0.f;
    s.spaceQueued.clear();
    s.spacePresses.clear();
    s.keysQueued.clear();
    s.keysDown.clear();
    s.active.clear();
    s.deferred.clear();
    s.events.clear();
    s.frameTouches.clear();
    s.backPressed = false;
    s.scrollDelta = 0.f;
    s.mouse = {};
    s.aim[0] = s.aim[1] = 0.f;
    s.fingerSpeed = 1.2f;
    s.fingerEnabled = true;
    s.installed = false;  // the World drops its hooks at shutdown
    s.updates = 0;
    s.recorder = nullptr;
    s.recordedAim[0] = s.recordedAim[1] = 0.f;
    s.playbackOnly = false;
    s.refusedBack = 0;
});

// True when a device, bot or script may not feed the queue now.
bool Refused() { return S().playbackOnly.load(std::memory_order_relaxed); }

constexpr int64_t kVirtualDevice = 0;

// With ids 0 and 2 in the list the result is 1. A touch that ended this frame still holds its id,
// so a press in the same frame cannot be mistaken for it.
int SmallestFreeFingerId(const State& s) {
    for (int id = 0;; ++id) {
        bool used = std::any_of(s.active.begin(), s.active.end(),
                                [id](const ActiveTouch& a) { return a.touch.fingerId == id; });
        if (!used) return id;
    }
}

// Skips touches that have ended, so a finger pressed again in the frame of its release starts a
// new touch instead of reviving the old one.
ActiveTouch* FindActive(State& s, TouchSource source, int64_t deviceId) {
    for (auto& a : s.active)
        if (a.touch.source == source && a.deviceId == deviceId && a.touch.phase != TouchPhase::Ended &&
            a.touch.phase != TouchPhase::Canceled)
            return &a;
    return nullptr;
}

bool SameFinger(const PointerEvent& a, const PointerEvent& b) {
    return a.source == b.source && a.deviceId == b.deviceId;
}

// Adds up the frame's movement: from x 100 to 110 and then to 125 gives a delta of 10 + 15 = 25. A
// touch that began this frame changes its position only, so it is still published as Began with no
// delta. An unchanged position leaves the phase and lastMoveTime alone.
void MoveTo(ActiveTouch& a, Vector2 position) {
    if (a.touch.position == position) return;
    if (!a.beganThisFrame) {
        a.touch.deltaPosition += position - a.touch.position;
        a.touch.phase = TouchPhase::Moved;
    }
    a.touch.position = position;
    a.lastMoveTime = Time::unscaledTime();
}

// Applies one event; returns false when it has to wait for the next frame (a release of a touch
// that only began this frame, so that game code sees Began and Ended in separate frames).
bool Apply(State& s, const PointerEvent& e) {
    ActiveTouch* a = FindActive(s, e.source, e.deviceId);
    switch (e.phase) {
        case TouchPhase::Began: {
            // A second press of a finger that is already down counts as a move, so one finger
            // never holds two live touches.
            if (a) {
                MoveTo(*a, e.position);
                return true;
            }
            ActiveTouch t;
            t.touch.fingerId = SmallestFreeFingerId(s);
            t.touch.phase = TouchPhase::Began;
            t.touch.position = e.position;
            t.touch.source = e.source;
            t.touch.time = e.time;
            t.deviceId = e.deviceId;
            t.lastMoveTime = Time::unscaledTime();
            t.beganThisFrame = true;
            s.active.push_back(t);
            return true;
        }
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            if (a) {
                MoveTo(*a, e.position);
                // In its first frame a touch keeps the time of the press, even if it has moved
                // since.
                if (!a->beganThisFrame) a->touch.time = e.time;
            }
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            // A release with no live touch is used up here; returning false would put it off again
            // at every frame.
            if (!a) return true;
            if (a->beganThisFrame) return false;
            // The move comes first because it may set the phase to Moved, which the next line has
            // to replace.
            MoveTo(*a, e.position);
            a->touch.phase = e.phase;
            a->touch.time = e.time;
            return true;
    }
    return true;
}

// Lets the aim axes act as a finger: a nonzero axis presses and drags it, and zero lifts it. It
// works on the active touches directly rather than through the queue, and runs after the frame's
// events have been applied.
void UpdateVirtualFinger(State& s) {
    // The sources add up, so keyboard 1 and gamepad -1 cancel out, and two sources at 1 move no
    // faster than one. A disabled finger reads 0, which also lifts one that is down.
    const float axis = s.fingerEnabled ? Mathf::Clamp(s.aim[0] + s.aim[1], -1.f, 1.f) : 0.f;
    ActiveTouch* a = FindActive(s, TouchSource::Virtual, kVirtualDevice);
    if (axis == 0.f) {
        if (a && !a->beganThisFrame) a->touch.phase = TouchPhase::Ended;
        return;
    }
    if (!a) {
        // Each press starts a fresh drag from the middle of the lower half, where a thumb would be.
        Apply(s, {TouchSource::Virtual,
                  kVirtualDevice,
                  TouchPhase::Began,
                  {Screen::width() * 0.5f, Screen::height() * 0.25f},
                  Time::unscaledTime()});
        return;
    }
    // Input runs before time advances, so the last frame's real duration is the best estimate.
    const float dt = Time::unscaledDeltaTime();
    // Half axis at speed 1.2 on a screen 1000 wide, over 0.1 s, moves 0.5 * 1.2 * 1000 * 0.1 = 60.
    const float dx = axis * s.fingerSpeed * static_cast<float>(Screen::width()) * dt;
    MoveTo(*a, a->touch.position + Vector2{dx, 0.f});
}

}  // namespace

int Input::touchCount() {
    // Asking for touches also installs the input hook, so a game that only reads still gets its
    // updates.
    EnsureInstalled();
    return static_cast<int>(S().frameTouches.size());
}

Touch Input::GetTouch(int index) {
    EnsureInstalled();
    const auto& t = S().frameTouches;
    // A bad index gives a default Touch instead of throwing.
    if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
    return t[static_cast<size_t>(index)];
}

const std::vector<Touch>& Input::touches() {
    EnsureInstalled();
    return S().frameTouches;
}

bool Input::BackPressed() {
    return S().backPressed;
}

const std::vector<double>& Input::SpacePresses() {
    return S().spacePresses;
}

void Input::PushSpacePress(double time) {
    EnsureInstalled();
    if (Refused()) return;
    // NaN stands for an unknown time, which becomes the current real time.
    if (std::isnan(time)) time = Time::unscaledTime();
    std::lock_guard lock(S().queueMutex);
    S().spaceQueued.push_back(time);
}

bool Input::GetKeyDown(std::string_view keyName) {
    // Compares without regard to case. Sizes are checked first because this form of std::equal
    // would read past a shorter keyName, and the casts are there because tolower is undefined for
    // negative char values.
    const auto same = [keyName](const std::string& k) {
        return k.size() == keyName.size() && std::equal(k.begin(), k.end(), keyName.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    };
    const auto& down = S().keysDown;
    return std::any_of(down.begin(), down.end(), same);
}

void Input::PushKeyDown(std::string_view keyName) {
    EnsureInstalled();
    if (Refused()) return;
    std::lock_guard lock(S().queueMutex);
    S().keysQueued.emplace_back(keyName);
}
Vector2 Input::mousePosition() {
    return S().mouse;
}
float Input::mouseScrollDelta() {
    return S().scrollDelta;
}
float Input::virtualFingerSpeed() {
    return S().fingerSpeed;
}
void Input::SetVirtualFingerSpeed(float screenWidthsPerSecond) {
    S().fingerSpeed = std::max(0.f, screenWidthsPerSecond);
}

void Input::InjectTouch(TouchPhase phase, Vector2 position, int fingerId) {
    PushPointer(TouchSource::Script, fingerId, phase, position);
}

void Input::ScheduleTouch(int framesFromNow, TouchPhase phase, Vector2 position, int fingerId) {
    EnsureInstalled();
    if (Refused()) return;
    auto& s = S();
    std::lock_guard lock(s.queueMutex);
    // Update raises its counter before it compares, hence the 1: with updates at 10, a delay of 0
    // is due at 11, the next Update, and a delay of 3 at 14. A negative delay counts as 0.
    s.scheduled.push_back(
        {s.updates + 1 + std::max(0, framesFromNow), {TouchSource::Script, fingerId, phase, position}});
}

void Input::InjectBack() {
    EnsureInstalled();
    if (Refused()) {
        // Counted rather than dropped without trace, so that TakeRefusedBackPresses can tell that
        // someone pressed back during a playback.
        ++S().refusedBack;
        return;
    }
    std::lock_guard lock(S().queueMutex);
    ++S().backCount;
}

void Input::InjectScroll(float notches) {
    EnsureInstalled();
    if (Refused()) return;
    std::lock_guard lock(S().queueMutex);
    // Scrolling within a frame adds up: 1 and then 2 notches are published as 3.
    S().scrollQueued += notches;
}

void Input::PushPointer(TouchSource source, int64_t deviceId, TouchPhase phase, Vector2 position, double time) {
    EnsureInstalled();
    if (Refused()) return;
    auto& s = S();
    if (std::isnan(time)) time = Time::unscaledTime();
    std::lock_guard lock(s.queueMutex);
    s.queue.push_back({source, deviceId, phase, position, time});
}

void Input::SetAimAxis(AimSource source, float value) {
    EnsureInstalled();
    if (Refused()) return;
    // A NaN would otherwise spread into the virtual finger's position. Infinite values also read
    // as 0 instead of being clamped to full axis.
    S().aim[source == AimSource::Keyboard ? 0 : 1] =
        std::isfinite(value) ? Mathf::Clamp(value, -1.f, 1.f) : 0.f;
}

float Input::aimAxis(AimSource source) {
    return S().aim[source == AimSource::Keyboard ? 0 : 1];
}

void Input::SetVirtualFingerEnabled(bool enabled) {
    S().fingerEnabled = enabled;
}
bool Input::virtualFingerEnabled() {
    return S().fingerEnabled;
}

void Input::SetMousePosition(Vector2 position) {
    S().mouse = position;
}

void Input::CancelAll() {
    if (Refused()) return;
    auto& s = S();
    std::lock_guard lock(s.queueMutex);
    // The cancels go behind events already queued and take effect at the next Update. One for a
    // touch that has already ended finds no live touch there and does nothing.
    for (const auto& a : s.active)
        s.queue.push_back({a.touch.source, a.deviceId, TouchPhase::Canceled, a.touch.position, Time::unscaledTime()});
    s.aim[0] = s.aim[1] = 0.f;
}

void Input::SetRecorder(InputRecorder* recorder) {
    auto& s = S();
    s.recorder = recorder;
    // An axis already held when recording starts is recorded at its first frame.
    s.recordedAim[0] = s.recordedAim[1] = 0.f;
}

// Acts on a change of mode only; setting the same value again drops and lifts nothing. Entering
// playback clears the waiting input and the active touches, and leaving it queues a cancel for
// each finger in the list.
void Input::SetPlaybackOnly(bool on) {
    auto& s = S();
    if (on && !s.playbackOnly) {
        // What devices had queued or held is dropped: the recording starts from rest.
        std::lock_guard lock(s.queueMutex);
        s.queue.clear();
        s.scheduled.clear();
        s.backCount = 0;
        s.keysQueued.clear();
        s.spaceQueued.clear();
        s.scrollQueued = 0.f;
        s.aim[0] = s.aim[1] = 0.f;
        s.refusedBack = 0;
        // Fingers still down from before start the playback lifted, as they were when it was
        // recorded (the bot's and the scripts' fingers are up between scenes).
        s.active.clear();
        s.deferred.clear();
    } else if (!on && s.playbackOnly) {
        // The recording's fingers still down at its end are lifted: no device owns them.
        std::lock_guard lock(s.queueMutex);
        // Pushed straight into the queue, since the lock is already held and PushPointer would
        // still refuse: the flag drops only at the end.
        for (const auto& a : s.active)
            s.queue.push_back(
                {a.touch.source, a.deviceId, TouchPhase::Canceled, a.touch.position, Time::unscaledTime()});
    }
    s.playbackOnly = on;
}

bool Input::PlaybackOnly() { return S().playbackOnly; }

// Read and cleared in one step, so a press counted in between is not lost.
int Input::TakeRefusedBackPresses() { return S().refusedBack.exchange(0); }

// Puts one recorded event back into the queue it came from. There is no Refused check, because
// this is how a recording gets in while devices are shut out. Pointer and space events keep their
// recorded times.
void Input::Play(const InputEvent& e) {
    EnsureInstalled();
    auto& s = S();
    std::lock_guard lock(s.queueMutex);
    switch (e.kind) {
        case InputEvent::Kind::Pointer: s.queue.push_back({e.source, e.deviceId, e.phase, e.position, e.time}); break;
        case InputEvent::Kind::Back: ++s.backCount; break;
        case InputEvent::Kind::Key: s.keysQueued.push_back(e.key); break;
        case InputEvent::Kind::Space: s.spaceQueued.push_back(e.time); break;
        case InputEvent::Kind::Scroll: s.scrollQueued += e.value; break;
        case InputEvent::Kind::Aim:
            s.aim[e.axis == AimSource::Keyboard ? 0 : 1] = std::isfinite(e.value) ? Mathf::Clamp(e.value, -1.f, 1.f) : 0.f;
            break;
    }
}

namespace {
// Kept outside State, so a reset leaves it in place and it is attached again after the next Boot.
void (*platformSource)() = nullptr;

// Sends the recorder what this Update took in. Events before firstNew were held over from the last
// frame and were recorded when they first arrived, so sending them again would double them in the
// recording.
void Record(State& s, size_t firstNew) {
    InputRecorder* r = s.recorder;
    if (!r) return;
    const double now = Time::unscaledTime();
    InputEvent e;
    for (size_t i = firstNew; i < s.events.size(); ++i) {
        const PointerEvent& p = s.events[i];
        e.kind = InputEvent::Kind::Pointer;
        e.source = p.source;
        e.deviceId = p.deviceId;
        e.phase = p.phase;
        e.position = p.position;
        e.time = p.time;
        r->OnInputEvent(e);
    }
    e = InputEvent{};
    e.time = now;
    for (int k = 0; k < (s.backPressed ? 1 : 0); ++k) {
        e.kind = InputEvent::Kind::Back;
        r->OnInputEvent(e);
    }
    for (const std::string& key : s.keysDown) {
        e.kind = InputEvent::Kind::Key;
        e.key = key;
        r->OnInputEvent(e);
    }
    // The same event object is reused, so the last key's name must not travel on into the other
    // kinds.
    e.key.clear();
    for (double t : s.spacePresses) {
        e.kind = InputEvent::Kind::Space;
        e.time = t;
        r->OnInputEvent(e);
    }
    // The loop above left the time of a space press here.
    e.time = now;
    if (s.scrollDelta != 0.f) {
        e.kind = InputEvent::Kind::Scroll;
        e.value = s.scrollDelta;
        r->OnInputEvent(e);
    }
    // An axis held at 1 for 60 frames gives one event, and its return to 0 another. The virtual
    // finger's own steps are not queued, so these values are what carries it into a recording.
    for (int axis = 0; axis < 2; ++axis) {
        if (s.aim[axis] == s.recordedAim[axis]) continue;
        s.recordedAim[axis] = s.aim[axis];
        e.kind = InputEvent::Kind::Aim;
        e.axis = axis == 0 ? AimSource::Keyboard : AimSource::Gamepad;
        e.value = s.aim[axis];
        r->OnInputEvent(e);
    }
}
}  // namespace

// Hooks input into the world at first use. Before Boot it does nothing, and a later call tries
// again; a shutdown drops the hook and clears installed, so the next world gets its own.
void Input::EnsureInstalled() {
    auto& s = S();
    if (s.installed || !World::IsBooted()) return;
    // Set before the platform source runs, so that a source which pushes input at once does not
    // come round to install again.
    s.installed = true;
    World::AddHook(World::Stage::Input, [] { Input::Update(); });
    // A held finger, key or stick, or events queued for coming frames, keep every frame: a
    // drag, a held aim and a long press are read frame by frame.
    World::AddWakeSource([] {
        auto& st = S();
        if (!st.active.empty() || !st.deferred.empty() || st.aim[0] != 0.f || st.aim[1] != 0.f)
            return 0.0;
        std::lock_guard lock(st.queueMutex);
        const bool queued = !st.queue.empty() || !st.scheduled.empty() || st.backCount > 0 ||
                            st.scrollQueued != 0.f || !st.spaceQueued.empty() || !st.keysQueued.empty();
        // Infinity says that input by itself will change nothing until something new arrives.
        return queued ? 0.0 : std::numeric_limits<double>::infinity();
    });
    if (platformSource) platformSource();
}

// Takes effect at the next install; if input is already installed, attach waits until after the
// next Boot.
void Input::SetPlatformSource(void (*attach)()) {
    platformSource = attach;
}

// Builds the frame's input in a fixed order: age the touches, gather held-over, scheduled and
// queued events, record the new ones, apply them, move the virtual finger, and publish copies.
void Input::Update() {
    auto& s = S();
    ++s.updates;

    // Touches that ended last frame are gone; the rest start the frame at rest.
    std::erase_if(s.active, [](const ActiveTouch& a) {
        return a.touch.phase == TouchPhase::Ended || a.touch.phase == TouchPhase::Canceled;
    });
    for (auto& a : s.active) {
        a.touch.phase = TouchPhase::Stationary;
        a.touch.deltaPosition = {};
        a.beganThisFrame = false;
    }

    // Last frame's deferred events come first. Swapping keeps both lists' room.
    s.events.clear();
    std::swap(s.events, s.deferred);
    std::vector<PointerEvent>& events = s.events;
    size_t firstNew = 0;
    {
        std::lock_guard lock(s.queueMutex);
        // Events that fall due join the end of the queue, behind input already waiting, in the
        // order they were scheduled.
        for (auto it = s.scheduled.begin(); it != s.scheduled.end();) {
            if (it->dueFrame <= s.updates) {
                s.queue.push_back(it->event);
                s.queue.back().time = Time::unscaledTime();
                it = s.scheduled.erase(it);
            } else {
                ++it;
            }
        }
        // The number of held-over events: with 2 of them and 3 from the queue it is 2, and Record
        // sends indexes 2 to 4.
        firstNew = events.size();
        events.insert(events.end(), s.queue.begin(), s.queue.end());
        s.queue.clear();
        // Several back presses within one frame are published as a single press.
        s.backPressed = s.backCount > 0;
        // Swapping keeps both lists' room.
        s.keysDown.clear();
        std::swap(s.keysDown, s.keysQueued);
        s.backCount = 0;
        // Swapping keeps both lists' room.
        s.spacePresses.clear();
        std::swap(s.spacePresses, s.spaceQueued);
        s.scrollDelta = s.scrollQueued;
        s.scrollQueued = 0.f;
    }

    // Recorded before they are applied, so the recording holds the events as they arrived and a
    // playback puts off releases by the same rule.
    Record(s, firstNew);
    for (const auto& e : events) {
        // Once one event of a finger waits for the next frame, its later events wait with it.
        bool waits = std::any_of(s.deferred.begin(), s.deferred.end(),
                                 [&](const PointerEvent& d) { return SameFinger(d, e); });
        // For a quick press, release and press of one finger in a frame, the first press is
        // applied, the release waits, and the second press waits behind it. The next frame applies
        // both: the old touch ends and a new one begins.
        if (waits || !Apply(s, e)) s.deferred.push_back(e);
    }
    // Runs before the copies are made, so its touch is published in this same frame.
    UpdateVirtualFinger(s);

    const double now = Time::unscaledTime();
    s.frameTouches.clear();
    for (auto& a : s.active) {
        // Time since the touch last moved, not the length of the frame: a finger held still reads
        // a growing value, and one that moved or began in this Update reads 0.
        a.touch.deltaTime = static_cast<float>(now - a.lastMoveTime);
        s.frameTouches.push_back(a.touch);
    }
}

}  // namespace Engine
