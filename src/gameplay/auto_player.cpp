#include "gameplay/auto_player.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/reset_list.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/screen.h"
#include "platform/input/touch_script.h"
#include "platform/render/renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/rect_transform.h"

namespace {
// The aiming finger and the tapping finger are different fingers.
constexpr int kAimFinger = 0;
constexpr int kTapFinger = 1;
// A tap is down for one frame and up the next; leave the UI a few frames to react before the next.
constexpr float kTapGap = 0.12f;
// Keeps the aiming finger this far from the screen's sides.
constexpr float kEdgeMargin = 60.f;

AutoPlaySettings& Settings() {
    static AutoPlaySettings s;
    return s;
}
[[maybe_unused]] const bool registered = Engine::ResetList::Add([] { Settings() = AutoPlaySettings{}; });

bool Drawn(const Engine::SceneObject& obj) {
    for (const auto& c : obj.components())
        if (auto* r = dynamic_cast<const Engine::Renderer*>(c.get()); r && r->isActiveAndEnabled()) return true;
    for (const auto& child : obj.children())
        if (child->IsAlive() && child->activeInHierarchy() && Drawn(*child)) return true;
    return false;
}
bool OnTop(const Engine::SceneObject& button, Engine::Vector2 at) {
    const Engine::Graphic* hit = Engine::PointerRouter::Raycast(at);
    for (const Engine::SceneObject* o = hit ? &hit->gameObject() : nullptr; o; o = o->parent())
        if (o == &button) return true;
    return false;
}
}  // namespace

AutoPlaySettings& AutoPlaySettings::Current() { return Settings(); }

bool AutoPlayer::Shown(const Engine::Ref<Engine::SceneObject>& obj) const { return obj && obj->activeInHierarchy(); }

bool AutoPlayer::TapWhenReady(const Engine::Ref<Engine::SceneObject>& button) {
    if (!Shown(button)) {
        seenFor = 0.f;
        return false;
    }
    if (const auto* b = button->GetComponent<Engine::Button>(); b && !b->IsInteractable()) return false;
    seenFor += Engine::Time::unscaledDeltaTime();
    if (seenFor < reaction || cooldown > 0.f) return false;
    // A finger on the lane would make the tap a second touch; lift it first.
    if (fingerDown) {
        FingerUp();
        return false;
    }
    const Engine::Vector2 at = Engine::RectTransform::Of(*button).GetScreenRect().center();
    // Only what is on top at that spot takes the tap: wait while a cover or a panel hides it.
    if (!OnTop(*button, at)) return false;
    Engine::TouchScript::Tap(at, kTapFinger);
    ++taps;
    seenFor = 0.f;
    cooldown = kTapGap;
    return true;
}

void AutoPlayer::LateUpdate() {
    cooldown = std::max(0.f, cooldown - Engine::Time::unscaledDeltaTime());
    if (Shown(winPanel) || Shown(losePanel)) {
        if (fingerDown) FingerUp();
        step = Step::Done;
        return;
    }
    // Someone else (a script, a person at the window) may have pressed a button before the bot
    // did: it goes on from what the screen shows rather than wait for a button that is gone.
    if (step == Step::Mode || step == Step::Start || step == Step::Play) {
        if (Shown(playPanel) && !Shown(playButton)) {
            step = Step::Aim;
            seenFor = 0.f;
        } else if (step != Step::Play && Shown(playButton)) {
            step = Step::Play;
            seenFor = 0.f;
        }
    }
    switch (step) {
        case Step::Mode:
            if (TapWhenReady(modeButton)) step = Step::Start;
            return;
        case Step::Start:
            if (TapWhenReady(startButton)) step = Step::Play;
            return;
        case Step::Play:
            if (TapWhenReady(playButton)) step = Step::Aim;
            return;
        case Step::Aim:
            if (Shown(continuePanel)) {
                if (TapWhenReady(reviveButton)) ++revives;
                return;
            }
            if (Shown(handButton)) {
                TapWhenReady(handButton);
                return;
            }
            Aim();
            return;
        case Step::Done: return;
    }
}

bool AutoPlayer::NextTarget(float& x) const {
    if (!lane) return false;
    float nearest = std::numeric_limits<float>::max();
    bool found = false;
    const auto visit = [&](const Engine::SceneObject& obj, const auto& self) -> void {
        for (const auto& child : obj.children()) {
            if (!child->IsAlive() || !child->activeInHierarchy()) continue;
            if (aimLayers & Engine::LayerBit(child->layer)) {
                // Only what is drawn can be aimed at: a player never sees an invisible tile.
                if (!Drawn(*child)) continue;
                const Engine::Vector3 p = child->transform().position();
                if (p.y < nearest) {
                    nearest = p.y;
                    x = p.x;
                    found = true;
                }
                continue;
            }
            self(*child, self);  // a group, such as the coin run
        }
    };
    visit(*lane, visit);
    return found;
}

void AutoPlayer::Aim() {
    if (!crossHair) return;
    const float aim = crossHair->transform().position().x;
    if (!fingerDown) {
        FingerDown({Engine::Screen::width() * 0.5f, Engine::Screen::height() * 0.2f});
        lastAim = aim;
        return;
    }
    // What the last slide did to the aim teaches the finger's gain.
    if (std::fabs(lastDx) >= 3.f) {
        const float observed = (aim - lastAim) / lastDx;
        if (observed > 0.2f * gain) gain = 0.7f * gain + 0.3f * observed;
    }
    lastAim = aim;
    lastDx = 0.f;
    float target = 0.f;
    if (!NextTarget(target)) return;
    const float error = target - aim;
    if (std::fabs(error) < 0.004f || gain <= 0.f) return;
    const float reach = fingerSpeed * std::max(Engine::Time::unscaledDeltaTime(), 1e-3f);
    MoveFinger(std::clamp(error / gain, -reach, reach));
}

void AutoPlayer::FingerDown(Engine::Vector2 at) {
    finger = {std::round(at.x), std::round(at.y)};
    Engine::Input::InjectTouch(Engine::TouchPhase::Began, finger, kAimFinger);
    fingerDown = true;
    lastDx = 0.f;
}

void AutoPlayer::FingerUp() {
    Engine::Input::InjectTouch(Engine::TouchPhase::Ended, finger, kAimFinger);
    fingerDown = false;
    lastDx = 0.f;
}

void AutoPlayer::MoveFinger(float dx) {
    const float width = static_cast<float>(Engine::Screen::width());
    float x = std::round(finger.x + dx);
    if (x < kEdgeMargin || x > width - kEdgeMargin) {
        // Out of room: lift and put the finger down again where the slide can go on.
        FingerUp();
        const float restart = dx > 0.f ? width * 0.3f : width * 0.7f;
        FingerDown({restart, finger.y});
        return;
    }
    if (x == finger.x) return;
    lastDx = x - finger.x;
    finger.x = x;
    Engine::Input::InjectTouch(Engine::TouchPhase::Moved, finger, kAimFinger);
}

void AutoPlayer::OnDisable() {
    if (fingerDown) FingerUp();
}
