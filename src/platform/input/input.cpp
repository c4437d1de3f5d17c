#include "platform/input/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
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
    double time = 0.0;
};

struct ScheduledEvent {
    int64_t dueFrame;
    PointerEvent event;
};

struct ActiveTouch {
    Touch touch;
    int64_t deviceId = 0;
    double lastMoveTime = 0;
    bool beganThisFrame = false;
};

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

    float aim[2] = {0.f, 0.f};
    float fingerSpeed = 1.2f;
    bool fingerEnabled = true;
    bool installed = false;
    int64_t updates = 0;
};

State& S() {
    static State s;
    return s;
}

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
});

constexpr int64_t kVirtualDevice = 0;

int SmallestFreeFingerId(const State& s) {
    for (int id = 0;; ++id) {
        bool used = std::any_of(s.active.begin(), s.active.end(),
                                [id](const ActiveTouch& a) { return a.touch.fingerId == id; });
        if (!used) return id;
    }
}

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
                if (!a->beganThisFrame) a->touch.time = e.time;
            }
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (!a) return true;
            if (a->beganThisFrame) return false;
            MoveTo(*a, e.position);
            a->touch.phase = e.phase;
            a->touch.time = e.time;
            return true;
    }
    return true;
}

void UpdateVirtualFinger(State& s) {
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
    const float dx = axis * s.fingerSpeed * static_cast<float>(Screen::width()) * dt;
    MoveTo(*a, a->touch.position + Vector2{dx, 0.f});
}

}  // namespace

int Input::touchCount() {
    EnsureInstalled();
    return static_cast<int>(S().frameTouches.size());
}

Touch Input::GetTouch(int index) {
    EnsureInstalled();
    const auto& t = S().frameTouches;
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
    if (std::isnan(time)) time = Time::unscaledTime();
    std::lock_guard lock(S().queueMutex);
    S().spaceQueued.push_back(time);
}

bool Input::GetKeyDown(std::string_view keyName) {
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
    auto& s = S();
    std::lock_guard lock(s.queueMutex);
    s.scheduled.push_back(
        {s.updates + 1 + std::max(0, framesFromNow), {TouchSource::Script, fingerId, phase, position}});
}

void Input::InjectBack() {
    EnsureInstalled();
    std::lock_guard lock(S().queueMutex);
    ++S().backCount;
}

void Input::InjectScroll(float notches) {
    EnsureInstalled();
    std::lock_guard lock(S().queueMutex);
    S().scrollQueued += notches;
}

void Input::PushPointer(TouchSource source, int64_t deviceId, TouchPhase phase, Vector2 position, double time) {
    EnsureInstalled();
    auto& s = S();
    if (std::isnan(time)) time = Time::unscaledTime();
    std::lock_guard lock(s.queueMutex);
    s.queue.push_back({source, deviceId, phase, position, time});
}

void Input::SetAimAxis(AimSource source, float value) {
    EnsureInstalled();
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
    auto& s = S();
    std::lock_guard lock(s.queueMutex);
    for (const auto& a : s.active)
        s.queue.push_back({a.touch.source, a.deviceId, TouchPhase::Canceled, a.touch.position, Time::unscaledTime()});
    s.aim[0] = s.aim[1] = 0.f;
}

namespace {
void (*platformSource)() = nullptr;
}

void Input::EnsureInstalled() {
    auto& s = S();
    if (s.installed || !World::IsBooted()) return;
    s.installed = true;
    World::AddHook(World::Stage::Input, [] { Input::Update(); });
    if (platformSource) platformSource();
}

void Input::SetPlatformSource(void (*attach)()) {
    platformSource = attach;
}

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
    {
        std::lock_guard lock(s.queueMutex);
        for (auto it = s.scheduled.begin(); it != s.scheduled.end();) {
            if (it->dueFrame <= s.updates) {
                s.queue.push_back(it->event);
                s.queue.back().time = Time::unscaledTime();
                it = s.scheduled.erase(it);
            } else {
                ++it;
            }
        }
        events.insert(events.end(), s.queue.begin(), s.queue.end());
        s.queue.clear();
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

    for (const auto& e : events) {
        // Once one event of a finger waits for the next frame, its later events wait with it.
        bool waits = std::any_of(s.deferred.begin(), s.deferred.end(),
                                 [&](const PointerEvent& d) { return SameFinger(d, e); });
        if (waits || !Apply(s, e)) s.deferred.push_back(e);
    }
    UpdateVirtualFinger(s);

    const double now = Time::unscaledTime();
    s.frameTouches.clear();
    for (auto& a : s.active) {
        a.touch.deltaTime = static_cast<float>(now - a.lastMoveTime);
        s.frameTouches.push_back(a.touch);
    }
}

}  // namespace Engine
