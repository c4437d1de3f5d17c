/*
 * Scrolls a content rectangle inside a viewport by changing the content's anchoredPosition. Drag
 * and wheel handlers move it at once, while LateUpdate runs the glide and the spring and then
 * reports any change. Each of these starts from ComputeBounds, which puts view and content in
 * viewport units; CalculateOffset says how far the content is out of range, and MoveContentBy
 * converts the result back to anchored units. The velocity is shared: LateUpdate measures it
 * during a drag and spends it afterwards.
 */
#include "platform/ui/scroll_view.h"

#include <cmath>
#include <limits>

#include "platform/core/time.h"

namespace Engine {
namespace {

// Resistance of an elastic pull: the further past the end, the less the content follows.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    // Approaches viewSize but never reaches it. In a view of 1000, a pull of 100 gives (1 - 1 /
    // 1.055) * 1000, about 52; the sign follows the pull.
    return (1.f - 1.f / (std::fabs(overStretching) * 0.55f / viewSize + 1.f)) * viewSize *
           (overStretching < 0 ? -1.f : 1.f);
}

// A critically damped spring towards target (the usual game-engine SmoothDamp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    const float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Never overshoot the target.
    if ((target - current > 0.f) == (out > target)) {
        // The test above covers both directions. With out equal to target the next line makes the
        // velocity 0; it divides by dt, so callers must pass dt above zero.
        out = target;
        velocity = (out - target) / dt;
    }
    return out;
}

float& Axis(Vector2& v, int i) {
    return i == 0 ? v.x : v.y;
}
float Axis(const Vector2& v, int i) {
    return i == 0 ? v.x : v.y;
}

}  // namespace

void ScrollView::Awake() {
    RectTransform::Of(gameObject());
}

void ScrollView::OnEnable() {
    // A fresh baseline, so movement made while disabled is not reported as a change.
    if (content) prevPosition = content->anchoredPosition;
    hasPrev = static_cast<bool>(content);
}

// Scene builders set the content after adding the component; what they left is the start.
void ScrollView::Start() {
    if (!content) return;
    prevPosition = content->anchoredPosition;
    hasPrev = true;
}

void ScrollView::OnDisable() {
    // Without this a drag cut off by disabling would stay on and block the glide; OnDrag now
    // ignores the finger until a new OnBeginDrag.
    dragging = false;
    vel = {};
}

RectTransform& ScrollView::View() const {
    if (RectTransform* v = viewport.Get()) return *v;
    return RectTransform::Of(gameObject());
}

// Fails without content or when the viewport is scaled to zero on an axis; b is then not usable
// and callers must stop.
bool ScrollView::ComputeBounds(Bounds& b) const {
    RectTransform* c = content.Get();
    if (!c) return false;
    const RectTransform& view = View();
    const RectPlacement vp = view.ComputePlacement();
    if (vp.scale.x == 0 || vp.scale.y == 0) return false;
    b.view = vp.rect;
    // Goes through screen pixels, so content and viewport may sit under different parents and
    // scales.
    const Rect cs = c->GetScreenRect();
    b.content = {(cs.x - vp.pivotScreen.x) / vp.scale.x, (cs.y - vp.pivotScreen.y) / vp.scale.y,
                 cs.width / vp.scale.x, cs.height / vp.scale.y};
    // Content smaller than the view rests against its pivot's side.
    const Vector2 pivot = c->pivot;
    if (b.content.width < b.view.width) {
        const float d = b.view.width - b.content.width;
        b.content.x -= d * pivot.x;
        b.content.width += d;
    }
    // Content 600 high with pivot.y 1 in a view of 1000 has d = 400: its lower edge drops by 400
    // while the top stays, so its range is the single position with the tops aligned.
    if (b.content.height < b.view.height) {
        const float d = b.view.height - b.content.height;
        b.content.y -= d * pivot.y;
        b.content.height += d;
    }
    // anchoredPosition is in the units of the content's parent, whose scale can differ from the
    // viewport's; with equal scales the factor is 1.
    RectPlacement parent = c->parentRect() ? c->parentRect()->ComputePlacement() : vp;
    b.toContent[0] = parent.scale.x != 0 ? vp.scale.x / parent.scale.x : 1.f;
    b.toContent[1] = parent.scale.y != 0 ? vp.scale.y / parent.scale.y : 1.f;
    return true;
}

// ComputeBounds makes the content at least as large as the view, so beyond rounding only one end
// per axis can show a gap. With the view at -500 to 500 and content at -1500 to 500, a delta.y of
// -80 leaves the top at 420 and returns 80. The 0.001 margins ignore rounding noise.
Vector2 ScrollView::CalculateOffset(const Bounds& b, Vector2 delta) const {
    Vector2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    if (horizontal) {
        const float mn = b.content.xMin() + delta.x, mx = b.content.xMax() + delta.x;
        const float minOffset = b.view.xMin() - mn, maxOffset = b.view.xMax() - mx;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        const float mn = b.content.yMin() + delta.y, mx = b.content.yMax() + delta.y;
        const float minOffset = b.view.yMin() - mn, maxOffset = b.view.yMax() - mx;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollView::SetContentAnchored(Vector2 p) {
    RectTransform* c = content.Get();
    if (!c) return;
    // Axis locks are enforced here, where drag, wheel, glide and SetNormalizedPosition all end up.
    if (!horizontal) p.x = c->anchoredPosition.x;
    if (!vertical) p.y = c->anchoredPosition.y;
    c->anchoredPosition = p;
}

void ScrollView::MoveContentBy(const Bounds& b, Vector2 viewDelta) {
    if (RectTransform* c = content.Get())
        SetContentAnchored(c->anchoredPosition +
                           Vector2{viewDelta.x * b.toContent[0], viewDelta.y * b.toContent[1]});
}

void ScrollView::NotifyIfMoved() {
    RectTransform* c = content.Get();
    if (!c) return;
    // With no baseline yet, the first position is recorded silently.
    if (!hasPrev) {
        prevPosition = c->anchoredPosition;
        hasPrev = true;
        return;
    }
    if (c->anchoredPosition == prevPosition) return;
    // Updated before the listeners run, so a listener that moves the content causes another
    // notification next frame instead of being lost.
    prevPosition = c->anchoredPosition;
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollView::OnBeginDrag(const PointerEventData& e) {
    if (!content) return;
    dragging = true;
    vel = {};
    // From where the finger went down, so the content stays under it despite the drag threshold.
    pointerStart = View().ScreenToLocal(e.pressPosition);
    contentStart = content->anchoredPosition;
}

void ScrollView::OnDrag(const PointerEventData& e) {
    if (!dragging || !content) return;
    Bounds b;
    if (!ComputeBounds(b)) return;
    const Vector2 cursor = View().ScreenToLocal(e.position);
    // Measured from the drag's start rather than added up from frame deltas, so after a pull past
    // the end the content meets the finger again when it returns.
    const Vector2 pointerDelta = cursor - pointerStart;
    // Where the drag wants the content, measured from where it started, in viewport units.
    const Vector2 wanted =
        contentStart + Vector2{pointerDelta.x * b.toContent[0], pointerDelta.y * b.toContent[1]};
    const Vector2 current = content->anchoredPosition;
    Vector2 viewDelta{b.toContent[0] != 0 ? (wanted.x - current.x) / b.toContent[0] : 0.f,
                      b.toContent[1] != 0 ? (wanted.y - current.y) / b.toContent[1] : 0.f};
    if (!horizontal) viewDelta.x = 0;
    if (!vertical) viewDelta.y = 0;
    const Vector2 offset = CalculateOffset(b, viewDelta);
    viewDelta += offset;
    // Adding offset above put the content exactly at its end. For a pull 100 past the end of a
    // 1000 view, offset is -100 and RubberDelta about -52; subtracting that lets the content go 52
    // beyond.
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) viewDelta.x -= RubberDelta(offset.x, b.view.width);
        if (offset.y != 0) viewDelta.y -= RubberDelta(offset.y, b.view.height);
    }
    MoveContentBy(b, viewDelta);
}

void ScrollView::OnEndDrag(const PointerEventData&) {
    // The velocity is kept on purpose: LateUpdate turns it into the glide.
    dragging = false;
}

void ScrollView::OnScroll(const PointerEventData&, float notches) {
    Bounds b;
    if (!ComputeBounds(b)) return;
    // Wheel up shows what lies above: the content moves down.
    Vector2 delta{0, 0};
    // Vertical wins when both axes are enabled.
    if (vertical)
        delta.y = -notches * scrollSensitivity;
    else if (horizontal)
        delta.x = notches * scrollSensitivity;
    // The wheel stops at the ends even in elastic mode; only a finger can pull past them.
    if (movementType == MovementType::Clamped || movementType == MovementType::Elastic)
        delta += CalculateOffset(b, delta);
    vel = {};
    MoveContentBy(b, delta);
}

void ScrollView::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    const float dt = Time::unscaledDeltaTime();
    Bounds b;
    // dt is a divisor below and in SmoothDamp, so a frame with no elapsed time skips the motion
    // but still notifies.
    if (dt > 0 && ComputeBounds(b)) {
        const Vector2 offset = CalculateOffset(b, {});
        if (!dragging && (offset.x != 0 || offset.y != 0 || vel.x != 0 || vel.y != 0)) {
            Vector2 move{};
            for (int i = 0; i < 2; ++i) {
                if (!(i == 0 ? horizontal : vertical)) {
                    Axis(vel, i) = 0;
                    continue;
                }
                const float off = Axis(offset, i);
                float& v = Axis(vel, i);
                if (movementType == MovementType::Elastic && off != 0) {
                    // Springs in viewport units; velocity is kept in the same units.
                    if (std::fabs(off) < 0.05f) {
                        Axis(move, i) = off;
                        v = 0;
                    } else {
                        float speed = v;
                        // The spring runs from 0 to off, so its result is this frame's move, not a
                        // position. The glide's speed carries into it.
                        const float next = SmoothDamp(0.f, off, speed, elasticity, dt);
                        v = std::fabs(speed) < 1.f ? 0.f : speed;
                        Axis(move, i) = next;
                    }
                } else if (inertia) {
                    // Raising to dt makes the decay independent of frame rate: at 0.135, a speed
                    // of 1000 is 135 after one second whatever the frame length. Below 1 unit per
                    // second it stops.
                    v *= std::pow(decelerationRate, dt);
                    if (std::fabs(v) < 1.f) v = 0;
                    Axis(move, i) = v * dt;
                } else {
                    v = 0;
                }
            }
            if (movementType == MovementType::Clamped) move += CalculateOffset(b, move);
            MoveContentBy(b, move);
        }
        if (dragging && inertia) {
            // The fling speed is what the finger did lately, in viewport units per second.
            const Vector2 moved = c->anchoredPosition - prevPosition;
            const Vector2 now{b.toContent[0] != 0 ? moved.x / b.toContent[0] / dt : 0.f,
                              b.toContent[1] != 0 ? moved.y / b.toContent[1] / dt : 0.f};
            // Blends over recent frames: at 60 frames per second k is about 0.17, and from 0.1
            // seconds up the newest speed replaces the old. A finger held still before release
            // thus fades the fling away.
            const float k = std::min(1.f, dt * 10.f);
            vel = {Mathf::Lerp(vel.x, now.x, k), Mathf::Lerp(vel.y, now.y, k)};
        }
    }
    // Must come last, because the fling speed above needs prevPosition from the previous frame.
    NotifyIfMoved();
}

Vector2 ScrollView::normalizedPosition() const {
    Bounds b;
    if (!ComputeBounds(b)) return {};
    Vector2 n{};
    // With a view of 1000 at -500 and content of 2000 starting at -1500, y is 1000 / 1000 = 1, the
    // top. Elastic pulls give values outside 0 to 1. When nothing is hidden, the result is just 0
    // or 1.
    const float hiddenX = b.content.width - b.view.width;
    const float hiddenY = b.content.height - b.view.height;
    n.x = hiddenX > 0.001f ? (b.view.xMin() - b.content.xMin()) / hiddenX
                           : (b.view.xMin() > b.content.xMin() ? 1.f : 0.f);
    n.y = hiddenY > 0.001f ? (b.view.yMin() - b.content.yMin()) / hiddenY
                           : (b.view.yMin() > b.content.yMin() ? 1.f : 0.f);
    return n;
}

void ScrollView::SetNormalizedPosition(Vector2 n) {
    Bounds b;
    if (!ComputeBounds(b)) return;
    const float hiddenX = b.content.width - b.view.width;
    const float hiddenY = b.content.height - b.view.height;
    Vector2 delta{};
    // The inverse of normalizedPosition, with n not clamped. Locked axes and those with nothing
    // hidden stay where they are; listeners hear of the move in LateUpdate, not here.
    if (horizontal && hiddenX > 0) delta.x = (b.view.xMin() - n.x * hiddenX) - b.content.xMin();
    if (vertical && hiddenY > 0) delta.y = (b.view.yMin() - n.y * hiddenY) - b.content.yMin();
    vel = {};
    MoveContentBy(b, delta);
}

void ScrollView::SetVerticalNormalizedPosition(float n) {
    // Feeds the other axis its current value, so it does not move; both axes still lose their
    // velocity.
    SetNormalizedPosition({horizontalNormalizedPosition(), n});
}
void ScrollView::SetHorizontalNormalizedPosition(float n) {
    SetNormalizedPosition({n, verticalNormalizedPosition()});
}

}  // namespace Engine
