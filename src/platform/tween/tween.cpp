/*
 * Advances value animations once per frame and runs their completions. To stores a record under a
 * fresh id and returns a Tween holding just that id, so each setter looks the record up again
 * through Find. Tick, hooked into the Animate stage, uses up the delay, then feeds eased progress
 * to apply until Finish sends 1 and calls the completion. While Tick walks the list, new records
 * wait in pending and killed ones are merely marked dead; both are settled after the walk.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/core/world.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace Engine {
namespace {
struct TweenData {
    uint64_t id = 0;
    // Shared ownership keeps the token readable after the target object itself is gone.
    std::shared_ptr<LifeToken> target;
    float duration = 0, delay = 0, elapsed = 0;
    Ease ease = kDefaultEase;
    bool realTime = false;
    bool dead = false;
    TweenFunction<void(float)> apply;
    TweenFunction<void()> complete;
};
struct Data {
    // Room for a busy screen's animations from the start: starting one mid-round must not grow
    // the lists (the HUD starts several per judged tile).
    Data() {
        tweens.reserve(256);
        pending.reserve(64);
    }
    std::vector<TweenData> tweens;
    // Tweens created while the list is being walked wait here, so the walk never reallocates.
    std::vector<TweenData> pending;
    uint64_t nextId = 1;
    // Above zero while Tick walks; To and Compact check it before changing the size of the list.
    int depth = 0;
};
Data& D() {
    static Data d;
    return d;
}
// Looks at the newest records first, since settings are chained right after creation. A dead
// record gives null, so setters on a finished tween do nothing; ids start at 1, so a default
// handle matches none.
TweenData* Find(uint64_t id) {
    for (auto* v : {&D().pending, &D().tweens})
        for (auto it = v->rbegin(); it != v->rend(); ++it)
            if (it->id == id) return it->dead ? nullptr : &*it;
    return nullptr;
}
void Finish(size_t index) {
    // Callbacks may add tweens and reallocate the list: move what we need out first.
    auto apply = std::move(D().tweens[index].apply);
    auto complete = std::move(D().tweens[index].complete);
    // Marked before the callbacks run, so a Kill from inside one skips this record instead of
    // finishing it twice.
    D().tweens[index].dead = true;
    if (apply) apply(1.f);
    if (complete) complete();
}
void Compact() {
    auto& v = D().tweens;
    // Erasing shifts later records down, which would upset the index and reference Tick holds, so
    // dead records stay during a walk.
    if (D().depth == 0) v.erase(std::remove_if(v.begin(), v.end(), [](const TweenData& t) { return t.dead; }), v.end());
}
}  // namespace

Tween& Tween::SetEase(Ease e) {
    if (auto* t = Find(id)) t->ease = e;
    return *this;
}
Tween& Tween::SetDelay(float s) {
    if (auto* t = Find(id)) t->delay = s;
    return *this;
}
Tween& Tween::SetUpdate(bool realTime) {
    if (auto* t = Find(id)) t->realTime = realTime;
    return *this;
}
Tween& Tween::OnComplete(TweenFunction<void()> fn) {
    if (auto* t = Find(id)) t->complete = std::move(fn);
    return *this;
}
bool Tween::IsActive() const { return Find(id) != nullptr; }

void Tween::Kill(bool complete) {
    for (auto& p : D().pending)
        if (p.id == id) p.dead = true;
    auto& v = D().tweens;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i].id != id || v[i].dead) continue;
        // Finishing calls apply, which may write through a raw pointer into the target, so the
        // target must still be alive.
        if (complete && v[i].target->alive)
            Finish(i);
        else
            v[i].dead = true;
        break;
    }
    Compact();
}

Tween TweenManager::To(const Object& target, float duration, TweenFunction<void(float)> apply) {
    TweenData t;
    t.id = D().nextId++;
    t.target = target.Token();
    t.duration = std::max(0.f, duration);
    t.apply = std::move(apply);
    const uint64_t id = t.id;
    (D().depth > 0 ? D().pending : D().tweens).push_back(std::move(t));
    return Tween(id);
}

Tween TweenManager::DelayedCall(const Object& target, float delay, TweenFunction<void()> fn) {
    // With zero length, the first step past the delay finishes it, and Finish skips the empty
    // apply. Like other tweens, it is dropped if its target dies first.
    return To(target, 0.f, nullptr).SetDelay(delay).SetEase(Ease::Linear).OnComplete(std::move(fn));
}

void TweenManager::Kill(const Object& target, bool complete) {
    auto& v = D().tweens;
    const LifeToken* tok = target.Token().get();
    for (auto& p : D().pending)
        if (p.target.get() == tok) p.dead = true;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i].dead || v[i].target.get() != tok) continue;
        if (complete)
            Finish(i);
        else
            v[i].dead = true;
    }
    Compact();
}

int TweenManager::Count() {
    int n = 0;
    for (auto& t : D().tweens) n += t.dead ? 0 : 1;
    for (auto& t : D().pending) n += t.dead ? 0 : 1;
    return n;
}

void TweenManager::Tick() {
    auto& d = D();
    ++d.depth;
    const float gameDt = Time::deltaTime();
    const float realDt = Time::unscaledDeltaTime();
    // Tweens started by callbacks go to pending, so this count holds and they take their first
    // step at the next Tick.
    const size_t n = d.tweens.size();
    for (size_t i = 0; i < n; ++i) {
        if (d.tweens[i].dead) continue;
        if (!d.tweens[i].target->alive) {
            d.tweens[i].dead = true;
            continue;
        }
        TweenData& t = d.tweens[i];
        float dt = t.realTime ? realDt : gameDt;
        if (t.delay > 0) {
            t.delay -= dt;
            if (t.delay > 0) continue;
            // What is left of the frame after the delay goes to the animation: delay 0.1 with dt
            // 0.25 leaves 0.15, so a 0.5 second tween starts at progress 0.3.
            dt = -t.delay;
            t.delay = 0;
        }
        t.elapsed += dt;
        try {
            if (t.elapsed >= t.duration) {
                Finish(i);
            } else {
                // The division is sound because a zero duration has already taken the Finish
                // branch.
                const float e = Evaluate(t.ease, t.elapsed / t.duration);
                if (t.apply) t.apply(e);
            }
        } catch (const std::exception& ex) {
            // A throwing callback ends its own tween, so it does not throw again every frame, and
            // the walk goes on.
            d.tweens[i].dead = true;
            Log::Errorf("Exception in a value animation: {}", ex.what());
        }
    }
    --d.depth;
    Compact();
    for (auto& p : d.pending)
        if (!p.dead) d.tweens.push_back(std::move(p));
    d.pending.clear();
}

void TweenManager::Clear() {
    D().tweens.clear();
    D().pending.clear();
    D().depth = 0;
}

// Value animations advance after the routines, every frame.
[[maybe_unused]] const bool bootStep = World::AddBootStep([] {
    World::AddHook(World::Stage::Animate, [] { TweenManager::Tick(); });
    // A running animation changes at every frame; a delayed one when its delay is over. Not
    // only what is drawn: completions drive the game.
    World::AddWakeSource([] {
        // The result is in real seconds, so a game-time delay is divided by the scale: 1 second at
        // scale 0.5 is 2 real ones. At scale 0 it cannot run out and asks for no wake.
        double soonest = std::numeric_limits<double>::infinity();
        const float scale = Time::timeScale();
        for (const auto* list : {&D().tweens, &D().pending})
            for (const TweenData& t : *list) {
                if (t.dead) continue;
                if (t.delay <= 0) return 0.0;
                if (t.realTime)
                    soonest = std::min(soonest, static_cast<double>(t.delay));
                else if (scale > 0.f)
                    soonest = std::min(soonest, static_cast<double>(t.delay) / scale);
            }
        return soonest;
    });
});
static const bool registered = ResetList::Add([] {
    TweenManager::Clear();
    D().nextId = 1;
});

namespace Tweens {
Tween Scale(Transform& tr, Vector3 to, float duration) {
    // The start value is read now, not when a delay ends. The raw pointer relies on the tween
    // being bound to the transform's own object, which Tick checks before it calls apply.
    Vector3 from = tr.localScale;
    Transform* p = &tr;
    return TweenManager::To(tr.gameObject(), duration, [p, from, to](float e) { p->localScale = from + (to - from) * e; });
}
Tween Move(Transform& tr, Vector3 to, float duration) {
    Vector3 from = tr.position();
    Transform* p = &tr;
    return TweenManager::To(tr.gameObject(), duration, [p, from, to](float e) { p->SetPosition(from + (to - from) * e); });
}
Tween MoveLocal(Transform& tr, Vector3 to, float duration) {
    Vector3 from = tr.localPosition;
    Transform* p = &tr;
    return TweenManager::To(tr.gameObject(), duration,
                            [p, from, to](float e) { p->localPosition = from + (to - from) * e; });
}
}  // namespace Tweens

}  // namespace Engine
