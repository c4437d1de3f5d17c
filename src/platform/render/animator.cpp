/*
 * Plays short procedural clips and lays their combined pose over the object's transform only for
 * the time it takes to draw. Update moves the clips' clocks on, CurrentPose blends the playing
 * clips into one pose, and Apply and Restore put that pose on and take it off. The two static pose
 * calls walk a shared list of enabled animators, so ApplyPoses must be followed by RestorePoses
 * before game code reads transforms again.
 */
#include "platform/render/animator.h"

#include <cmath>
#include <limits>

#include "platform/core/reset_list.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/render/renderer.h"
#include "platform/tween/ease.h"

namespace Engine {
namespace {

std::vector<Animator*>& Registry() {
    // Reserved so that the most animators a round has enabled at once never grow it mid-round.
    static std::vector<Animator*> list = [] {
        std::vector<Animator*> l;
        l.reserve(256);
        return l;
    }();
    return list;
}

[[maybe_unused]] const bool registered = ResetList::Add([] { Registry().clear(); });

// A clip that plays changes the pose at every frame; only what is drawn moves.
[[maybe_unused]] const bool bootStep = World::AddBootStep([] {
    World::AddWakeSource(
        [] {
            // Only enabled animators are listed, so a clip left unfinished on a disabled one does
            // not count here.
            for (const Animator* a : Registry())
                if (a->IsPlaying()) return 0.0;
            return std::numeric_limits<double>::infinity();
        },
        true);
});

// A quick rise over the first part of the clip, then an eased fall back to rest.
float Envelope(float u, float attack) {
    u = Mathf::Clamp01(u);
    if (u < attack) return Evaluate(Ease::OutQuad, u / attack);
    return 1.f - Evaluate(Ease::InOutQuad, (u - attack) / (1.f - attack));
}

}  // namespace

void Animator::AddClip(std::string_view name, const AnimationClip& clip) {
    Entry e;
    e.name = std::string(name);
    e.clip = clip;
    // CurrentPose divides by the duration and Advance takes a remainder by it, so it must stay
    // above zero.
    if (e.clip.duration <= 0.f) e.clip.duration = 1e-3f;
    clips.push_back(std::move(e));
    // A looping clip added under a bool that is already true starts at once.
    if (clip.loop && GetBool(name)) Start(clips.back());
}

void Animator::Start(Entry& e) {
    e.playing = true;
    e.stopping = false;
    e.time = 0.f;
}

void Animator::SetTrigger(std::string_view name) {
    for (Entry& e : clips)
        if (e.name == name) Start(e);
}

// Finds the named bool or adds it as false. The reference points into the vector, so use it at
// once: adding another bool may move it.
Animator::BoolValue& Animator::Bool(std::string_view name) {
    for (BoolValue& b : bools)
        if (b.name == name) return b;
    bools.push_back({std::string(name), false});
    return bools.back();
}

// A looping clip that is already running is not rewound. If it was finishing its last cycle, true
// merely cancels the stop and it carries on from where it is. False lets a loop run to the end of
// its cycle and does nothing to a one-shot clip, which plays out.
void Animator::SetBool(std::string_view name, bool value) {
    Bool(name).value = value;
    for (Entry& e : clips) {
        if (e.name != name) continue;
        if (e.clip.loop) {
            if (value && (!e.playing || e.stopping)) {
                if (!e.playing) Start(e);
                e.stopping = false;
            } else if (!value && e.playing) {
                e.stopping = true;
            }
        } else if (value) {
            Start(e);
        }
    }
}

bool Animator::GetBool(std::string_view name) const {
    for (const BoolValue& b : bools)
        if (b.name == name) return b.value;
    return false;
}

bool Animator::IsPlaying(std::string_view name) const {
    for (const Entry& e : clips)
        if (e.playing && e.name == name) return true;
    return false;
}

bool Animator::IsPlaying() const {
    for (const Entry& e : clips)
        if (e.playing) return true;
    return false;
}

// The bools keep their values, so a loop stopped here stays stopped until SetBool passes true
// again or a trigger starts it.
void Animator::StopAll() {
    for (Entry& e : clips) e.playing = e.stopping = false;
}

void Animator::OnEnable() {
    // The slot remembers this animator's place in the list, so OnDisable can remove it without a
    // search.
    registrySlot = static_cast<int>(Registry().size());
    Registry().push_back(this);
}

void Animator::OnDisable() {
    auto& r = Registry();
    // After a reset has emptied the list, an old slot may be out of range or belong to another
    // animator, hence the three checks.
    if (registrySlot >= 0 && registrySlot < static_cast<int>(r.size()) && r[registrySlot] == this) {
        // The last animator fills the gap and learns its new slot: disabling A in [A, B, C] leaves
        // [C, B] with C at slot 0. List order is therefore not enabling order.
        r[registrySlot] = r.back();
        r[registrySlot]->registrySlot = registrySlot;
        r.pop_back();
    }
    registrySlot = -1;
    // Disabled mid-frame (by a render pass): the pose must not stay on the transform.
    Restore();
}

void Animator::Update() {
    Advance(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void Animator::Advance(float dt) {
    for (Entry& e : clips) {
        if (!e.playing) continue;
        e.time += dt;
        if (e.time < e.clip.duration) continue;
        if (e.clip.loop && !e.stopping) {
            // Keeps the overshoot so the rhythm does not drift: with a duration of 0.5, a time of
            // 0.53 becomes 0.03.
            e.time = std::fmod(e.time, e.clip.duration);
            continue;
        }
        e.playing = e.stopping = false;
        e.time = 0.f;
        if (!e.clip.loop) Bool(e.name).value = false;
    }
}

// Scales multiply and offsets add, so clips playing together stack.
Animator::Pose Animator::CurrentPose() const {
    Pose p;
    float flashWeight = 0.f;
    Vector3 flashSum{};
    for (const Entry& e : clips) {
        if (!e.playing) continue;
        const AnimationClip& c = e.clip;
        const float u = e.time / c.duration;
        switch (c.kind) {
            case ClipKind::ScalePunch: {
                const float k = Envelope(u, 0.25f);
                p.scale = Vector3::Scale(p.scale, Vector3::One() + c.amount * k);
                break;
            }
            case ClipKind::Recoil:
                p.offset += c.amount * Envelope(u, 0.12f);
                break;
            case ClipKind::Shake: {
                const float decay = 1.f - Mathf::Clamp01(u);
                // Uses seconds rather than the clip's share u, so the shake's rate does not depend
                // on its duration.
                const float w = 2.f * kPi * c.frequency * e.time;
                // Three incommensurate phases so the axes do not move in lockstep.
                p.offset += Vector3{c.amount.x * std::sin(w), c.amount.y * std::sin(w * 1.31f + 1.7f),
                                    c.amount.z * std::sin(w * 0.83f + 4.1f)} *
                            decay;
                break;
            }
            case ClipKind::Flash: {
                // Squared, so the flash drops fast and then lingers: at half time a full-strength
                // flash is down to 0.25.
                const float k = (1.f - Mathf::Clamp01(u));
                const float a = c.strength * k * k;
                flashSum += Vector3{c.color.r, c.color.g, c.color.b} * a;
                flashWeight += a;
                p.flashAmount = std::max(p.flashAmount, a);
                break;
            }
            case ClipKind::Pulse: {
                // Zero at both ends of the cycle and 1 in the middle, so a loop wraps without a
                // jump.
                const float k = 0.5f - 0.5f * std::cos(2.f * kPi * Mathf::Clamp01(u));
                p.scale = Vector3::Scale(p.scale, Vector3::One() + c.amount * k);
                if (c.strength > 0.f) {
                    const float a = c.strength * k;
                    flashSum += Vector3{c.color.r, c.color.g, c.color.b} * a;
                    flashWeight += a;
                    p.flashAmount = std::max(p.flashAmount, a);
                }
                break;
            }
        }
    }
    // Colours average by weight while the strongest flash sets the amount: red at 0.6 with blue at
    // 0.2 gives (0.75, 0, 0.25) at 0.6.
    if (flashWeight > 0.f) {
        const Vector3 c = flashSum / flashWeight;
        p.flashColor = {c.x, c.y, c.z, 1.f};
        p.flashAmount = Mathf::Clamp01(p.flashAmount);
    }
    return p;
}

void Animator::Apply() {
    // Applying twice would save the posed values as the object's own, and Restore could then never
    // bring back the real ones.
    if (applied || !IsPlaying()) return;
    const Pose p = CurrentPose();
    Transform& t = transform();
    savedPosition = t.localPosition;
    savedScale = t.localScale;
    applied = true;
    // The offset turns with the object but is not multiplied by its scale.
    t.localPosition = savedPosition + t.localRotation * p.offset;
    t.localScale = Vector3::Scale(savedScale, p.scale);
    if (p.flashAmount > 0.f) {
        flashed.clear();
        gameObject().GetComponentsInChildren<Renderer>(flashed);
        for (Renderer* r : flashed) r->SetFlash(p.flashColor, p.flashAmount);
    }
}

// Puts back the saved position and scale, so anything written to either between Apply and here is
// lost. The flag makes a second call harmless, as when OnDisable has already restored the pose.
void Animator::Restore() {
    if (!applied) return;
    applied = false;
    Transform& t = transform();
    t.localPosition = savedPosition;
    t.localScale = savedScale;
    for (Renderer* r : flashed) r->SetFlash(Color::White(), 0.f);
    flashed.clear();
}

void Animator::ApplyPoses() {
    for (Animator* a : Registry()) a->Apply();
}

void Animator::RestorePoses() {
    // Restored in reverse, so nested animators unwind in the order they were laid on.
    auto& r = Registry();
    // Tests before decrementing, so the unsigned index visits slot 0 last and an empty list is
    // skipped.
    for (size_t i = r.size(); i-- > 0;) r[i]->Restore();
}

}  // namespace Engine
