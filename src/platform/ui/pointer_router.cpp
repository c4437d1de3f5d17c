/*
 * Turns the frame's touches and mouse wheel into calls on UI handlers. Process matches touches by
 * finger id against the shared Pointers list and passes them to Begin, Move or End. Begin raycasts
 * once and stores the press and drag targets, so later events go to those components wherever the
 * finger moves. Raycast searches the canvases through RaycastNode, FindHandler climbs from the hit
 * graphic to a component of the wanted kind, and Send makes the guarded call.
 */
#include "platform/ui/pointer_router.h"

#include <algorithm>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/input/input.h"
#include "platform/input/screen.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/ui_tree.h"

namespace Engine {
namespace {

// One finger or mouse press, from Begin until End. Either target may be empty, and both are when
// the touch landed on nothing.
struct PointerState {
    int fingerId = -1;
    TouchSource source = TouchSource::Finger;
    Ref<Component> press;
    Ref<Component> drag;
    bool dragging = false;
    // Screen pixels, fixed at Begin: the drag threshold is measured from here, not from the
    // previous frame.
    Vector2 pressPosition{};
};

std::vector<PointerState>& Pointers() {
    static std::vector<PointerState> p;
    return p;
}
[[maybe_unused]] const bool registered = ResetList::Add([] { Pointers().clear(); });

Graphic* RaycastNode(SceneObject& obj, const RectPlacement& parent, Vector2 p, float alpha, bool isRoot) {
    if (!obj.IsAlive() || !obj.activeInHierarchy()) return nullptr;
    const UiTree::Parts parts = UiTree::Scan(obj);
    if (parts.group) {
        if (!parts.group->blocksRaycasts) return nullptr;
        alpha *= parts.group->alpha;
    }
    if (alpha <= 0.f) return nullptr;
    const RectPlacement self = UiTree::Place(parts, parent, isRoot);
    // Returns before the children are tried, so a point outside the mask also misses descendants
    // that stick out of it.
    if (parts.mask && !self.ScreenRect().Contains(p)) return nullptr;
    const auto& children = obj.children();
    for (size_t i = children.size(); i-- > 0;)
        if (Graphic* g = RaycastNode(*children[i], self, p, alpha, false)) return g;
    if (parts.graphic && parts.graphic->raycastTarget && parts.graphic->HitTest(p, self))
        return parts.graphic;
    return nullptr;
}

// The nearest live, enabled component of kind T at or above the hit graphic.
template <class T>
Component* FindHandler(Graphic* hit) {
    if (!hit) return nullptr;
    // The root canvas's own object is still searched before the climb stops there.
    for (SceneObject* o = &hit->gameObject(); o; o = o->parent()) {
        for (const auto& c : o->components())
            if (c->IsAlive() && c->isActiveAndEnabled())
                if (dynamic_cast<T*>(c.get())) return c.get();
        if (o->GetComponent<Canvas>() && o->GetComponent<Canvas>()->isRootCanvas()) break;
    }
    return nullptr;
}

// One bad handler must not stop the frame; the Input stage has no guard of its own.
template <class T, class F>
void Send(const Ref<Component>& target, F&& f) {
    // Resolved again for each call, since an earlier handler may have destroyed or disabled the
    // target. A control disabled in mid-drag therefore gets no OnEndDrag; ScrollView clears its
    // flag in OnDisable instead.
    Component* c = target.Get();
    if (!c || !c->isActiveAndEnabled()) return;
    auto* h = dynamic_cast<T*>(c);
    if (!h) return;
    try {
        f(*h);
    } catch (const std::exception& ex) {
        Log::Errorf("UI: {} on {} threw: {}", c->TypeName(), c->gameObject().Path(), ex.what());
    } catch (...) {
        Log::Errorf("UI: {} on {} threw", c->TypeName(), c->gameObject().Path());
    }
}

PointerEventData EventFor(const PointerState& s, const Touch& t) {
    PointerEventData e;
    e.pointerId = t.fingerId;
    e.source = t.source;
    e.position = t.position;
    e.delta = t.deltaPosition;
    e.pressPosition = s.pressPosition;
    return e;
}

void Begin(const Touch& t) {
    PointerState s;
    s.fingerId = t.fingerId;
    s.source = t.source;
    s.pressPosition = t.position;
    Graphic* hit = PointerRouter::Raycast(t.position);
    // The two searches are independent: on a press handler inside a ScrollView, press is that
    // handler and drag is the ScrollView. Move later decides between them.
    s.press = FindHandler<PointerPressHandler>(hit);
    s.drag = FindHandler<PointerDragHandler>(hit);
    // Stored before any handler runs, so IsPointerBusy is already true inside OnPointerDown.
    Pointers().push_back(s);
    const PointerEventData e = EventFor(s, t);
    Send<PointerPressHandler>(s.press, [&](PointerPressHandler& h) { h.OnPointerDown(e); });
    if (auto* d = dynamic_cast<PointerDragHandler*>(s.drag.Get()); d && d->DragsImmediately()) {
        Pointers().back().dragging = true;
        Send<PointerDragHandler>(s.drag, [&](PointerDragHandler& h) { h.OnBeginDrag(e); });
    }
}

void Move(PointerState& s, const Touch& t) {
    const PointerEventData e = EventFor(s, t);
    if (!s.dragging && s.drag && (t.position - s.pressPosition).Length() >= PointerRouter::DragThreshold()) {
        s.dragging = true;
        Send<PointerDragHandler>(s.drag, [&](PointerDragHandler& h) { h.OnBeginDrag(e); });
        // The drag takes the finger: a press elsewhere is let go without a click.
        if (s.press && s.press.Get() != s.drag.Get()) {
            // Cleared before the call so that End finds no press and sends neither a second
            // OnPointerUp nor a click. A component that is both press and drag target keeps its
            // press and can still be clicked after a drag.
            Ref<Component> press = s.press;
            s.press.Reset();
            Send<PointerPressHandler>(press, [&](PointerPressHandler& h) { h.OnPointerUp(e); });
        }
    }
    // On the frame the drag starts, OnDrag follows OnBeginDrag with the same event; a resting
    // finger sends nothing.
    if (s.dragging && (t.deltaPosition.x != 0 || t.deltaPosition.y != 0))
        Send<PointerDragHandler>(s.drag, [&](PointerDragHandler& h) { h.OnDrag(e); });
}

// Order matters to handlers: the last movement, OnEndDrag, OnPointerUp, then the click. A canceled
// touch gets everything but the click.
void End(PointerState& s, const Touch& t, bool canceled) {
    const PointerEventData e = EventFor(s, t);
    if (s.dragging) {
        if (t.deltaPosition.x != 0 || t.deltaPosition.y != 0)
            Send<PointerDragHandler>(s.drag, [&](PointerDragHandler& h) { h.OnDrag(e); });
        Send<PointerDragHandler>(s.drag, [&](PointerDragHandler& h) { h.OnEndDrag(e); });
    }
    if (s.press) {
        Ref<Component> press = s.press;
        Send<PointerPressHandler>(press, [&](PointerPressHandler& h) { h.OnPointerUp(e); });
        // The release point is raycast afresh. Sliding onto another graphic of the same control
        // still clicks, because the comparison is between handlers, not graphics.
        if (!canceled && FindHandler<PointerPressHandler>(PointerRouter::Raycast(t.position)) == press.Get())
            Send<PointerPressHandler>(press, [&](PointerPressHandler& h) { h.OnPointerClick(e); });
    }
}

}  // namespace

Graphic* PointerRouter::Raycast(Vector2 screenPoint) {
    // Refilled on every call; kept so that routing a touch does not allocate.
    static std::vector<Canvas*> canvases;
    Canvas::ActiveCanvases(canvases);
    // Backwards, so the last canvas in the list is asked first and wins.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* c = *it;
        if (Graphic* g = RaycastNode(c->gameObject(), c->RootPlacement(), screenPoint, 1.f, true)) return g;
    }
    return nullptr;
}

float PointerRouter::DragThreshold() {
    // About 10 pixels on a 1080-pixel-wide phone, the usual finger jitter.
    return std::max(4.f, 0.01f * static_cast<float>(std::min(Screen::width(), Screen::height())));
}

bool PointerRouter::IsPointerBusy() {
    return std::any_of(Pointers().begin(), Pointers().end(),
                       [](const PointerState& s) { return s.press || s.drag; });
}

void PointerRouter::Reset() {
    // Fingers still down find no entry in Process and are ignored until they touch down again.
    Pointers().clear();
}

void PointerRouter::Process() {
    auto& pointers = Pointers();
    const auto& touches = Input::touches();

    // A pointer whose touch vanished without an end (a reset of Input) is let go quietly.
    std::erase_if(pointers, [&](const PointerState& s) {
        return std::none_of(touches.begin(), touches.end(),
                            [&](const Touch& t) { return t.fingerId == s.fingerId && t.source == s.source; });
    });

    for (const Touch& t : touches) {
        if (t.source == TouchSource::Virtual) continue;
        if (t.phase == TouchPhase::Began) {
            // A stale pointer with the same id would otherwise get this finger's events.
            std::erase_if(pointers, [&](const PointerState& s) { return s.fingerId == t.fingerId; });
            Begin(t);
            continue;
        }
        auto it = std::find_if(pointers.begin(), pointers.end(),
                               [&](const PointerState& s) { return s.fingerId == t.fingerId; });
        if (it == pointers.end()) continue;
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            // Copied and erased first, so the handlers called by End already see this pointer as
            // released.
            PointerState s = *it;
            pointers.erase(it);
            End(s, t, t.phase == TouchPhase::Canceled);
        } else {
            Move(*it, t);
        }
    }

    const float wheel = Input::mouseScrollDelta();
    // The wheel keeps no state: its target is looked up under the mouse for each event, regardless
    // of any drag in progress.
    if (wheel != 0.f) {
        PointerEventData e;
        e.source = TouchSource::Mouse;
        e.position = Input::mousePosition();
        Ref<Component> target = FindHandler<PointerScrollHandler>(Raycast(e.position));
        Send<PointerScrollHandler>(target, [&](PointerScrollHandler& h) { h.OnScroll(e, wheel); });
    }
}

}  // namespace Engine
