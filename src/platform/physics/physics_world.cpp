#include "platform/physics/physics_world.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/reset_list.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"

namespace Engine {
namespace {
struct Contact {
    Collider* trigger;
    Collider* other;
};
struct Data {
    // Room for a busy lane from the start, so that the most tiles and coins a round has in
    // flight at once never grow the lists in the middle of it.
    Data() {
        colliders.reserve(256);
        contacts.reserve(64);
        entered.reserve(64);
        still.reserve(64);
        boxes.reserve(256);
        swept.reserve(256);
    }
    std::vector<Collider*> colliders;
    std::vector<Contact> contacts;  // pairs overlapping at the end of the last step
    std::vector<Contact> entered;   // scratch lists, kept to avoid allocating every frame
    std::vector<Contact> still;
    std::vector<Collider::Box> boxes, swept;
};
Data& D() {
    static Data d;
    return d;
}

bool Overlap(const Collider::Box& a, const Collider::Box& b) {
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y &&
           a.min.z <= b.max.z && a.max.z >= b.min.z;
}
Collider::Box Union(const Collider::Box& a, const Collider::Box& b) {
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)}};
}
bool InContact(Collider* t, Collider* o) {
    for (auto& c : D().contacts)
        if (c.trigger == t && c.other == o) return true;
    return false;
}
}  // namespace

void PhysicsWorld::Add(Collider* c) {
    auto& v = D().colliders;
    if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
}

void PhysicsWorld::Remove(Collider* c) {
    auto& d = D();
    d.colliders.erase(std::remove(d.colliders.begin(), d.colliders.end(), c), d.colliders.end());
    std::erase_if(d.contacts, [c](const Contact& k) { return k.trigger == c || k.other == c; });
}

int PhysicsWorld::ColliderCount() { return static_cast<int>(D().colliders.size()); }

void PhysicsWorld::Step() {
    auto& d = D();
    const size_t n = d.colliders.size();
    d.boxes.resize(n);
    d.swept.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Collider* c = d.colliders[i];
        d.boxes[i] = c->WorldBox();
        // A collider just enabled (a pooled tile placed this frame) has no motion to sweep.
        d.swept[i] = c->fresh ? d.boxes[i] : Union(c->previous, d.boxes[i]);
    }
    d.entered.clear();
    auto& still = d.still;
    still.clear();
    for (size_t ti = 0; ti < n; ++ti) {
        Collider* t = d.colliders[ti];
        if (!t->isTrigger) continue;
        for (size_t oi = 0; oi < n; ++oi) {
            Collider* o = d.colliders[oi];
            if (o == t || o->isTrigger) continue;
            if (!(t->triggerMask & LayerBit(o->gameObject().layer))) continue;
            const bool nowOverlap = Overlap(d.boxes[ti], d.boxes[oi]);
            const bool sweptOverlap = nowOverlap || Overlap(d.swept[ti], d.swept[oi]);
            if (sweptOverlap && !InContact(t, o)) d.entered.push_back({t, o});
            if (nowOverlap) still.push_back({t, o});
        }
    }
    std::swap(d.contacts, still);
    for (size_t i = 0; i < n; ++i) {
        d.colliders[i]->previous = d.boxes[i];
        d.colliders[i]->fresh = false;
    }
    // Dispatch after collecting; a callback may disable, recycle or destroy either collider.
    for (size_t k = 0; k < d.entered.size(); ++k) {
        const Contact e = d.entered[k];
        auto& all = D().colliders;
        auto alive = [&](Collider* c) {
            return std::find(all.begin(), all.end(), c) != all.end() && c->isActiveAndEnabled();
        };
        if (!alive(e.trigger) || !alive(e.other)) continue;
        auto notify = [&](Collider* self, Collider* other) {
            const auto& comps = self->gameObject().components();
            const size_t nc = comps.size();
            for (size_t i = 0; i < nc && i < comps.size(); ++i) {
                if (!alive(e.trigger) || !alive(e.other)) return;
                comps[i]->RunTriggerEnter(*other);
            }
        };
        notify(e.trigger, e.other);
        notify(e.other, e.trigger);
    }
}

void PhysicsWorld::Clear() {
    auto& d = D();
    d.colliders.clear();
    d.contacts.clear();
}

// Trigger volumes are tested after the animations moved things, before LateUpdate.
[[maybe_unused]] const bool bootStep = World::AddBootStep([] {
    World::AddHook(World::Stage::Physics, [] { PhysicsWorld::Step(); });
});
static const bool registered = ResetList::Add([] { PhysicsWorld::Clear(); });

}  // namespace Engine
