/*
 * Simulates and draws particles kept in one array. Play, Emit and the steady rate in Simulate all
 * add them through Spawn, up to maxParticles. Simulate first ages, moves and removes particles and
 * only then emits, so new ones are not aged until the next step. Draw derives colour and size from
 * each particle's age and draws a streak, a glow or a billboard. OnEnable and OnDisable keep the
 * list of systems that the wake source asks whether anything is alive.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/reset_list.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/render/render_context.h"
#include "platform/render/texture.h"

namespace Engine {
namespace {
uint32_t nextSeed = 0x9e3779b9u;

// Enabled systems, for the world's question whether something moves.
std::vector<const ParticleSystem*>& LiveSystems() {
    static std::vector<const ParticleSystem*> list;
    return list;
}
[[maybe_unused]] const bool registered = ResetList::Add([] { LiveSystems().clear(); });

// A system that emits or has particles in the air changes at every frame; only what is drawn.
[[maybe_unused]] const bool bootStep = World::AddBootStep([] {
    World::AddWakeSource(
        [] {
            // One live system is enough to answer 0; infinity means that none of them needs a
            // frame.
            for (const ParticleSystem* p : LiveSystems())
                if (p->IsAlive()) return 0.0;
            return std::numeric_limits<double>::infinity();
        },
        true);
});
}  // namespace

ParticleGradient::ParticleGradient(std::initializer_list<Key> list) {
    for (const Key& k : list) {
        // Keys beyond the array's size are dropped in list order, before sorting, so a dropped key
        // may be an early one.
        if (count == static_cast<int>(keys.size())) break;
        keys[count++] = {Mathf::Clamp01(k.time), k.color};
    }
    std::sort(keys.begin(), keys.begin() + count, [](const Key& a, const Key& b) { return a.time < b.time; });
}

Color ParticleGradient::Evaluate(float t) const {
    if (count == 0) return Color::White();
    if (t <= keys[0].time) return keys[0].color;
    // The first key at or after t closes the segment. With keys at 0.2 and 0.6, t = 0.3 lies a
    // quarter of the way between their colours. Outside the keys the nearest end colour holds.
    for (int i = 1; i < count; ++i)
        if (t <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            return Color::Lerp(keys[i - 1].color, keys[i].color,
                               span > 0 ? (t - keys[i - 1].time) / span : 1.f);
        }
    return keys[count - 1].color;
}

void ParticleSystem::Awake() {
    // Each system has its own sequence, so effects never disturb the game's random numbers.
    rng.seed(nextSeed);
    // Steps the shared seed for the next system, so a system's sequence depends on the order in
    // which systems awake.
    nextSeed = nextSeed * 1664525u + 1013904223u;
    Reserve();
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    LiveSystems().push_back(this);
    if (playOnEnable) Play();
}

void ParticleSystem::OnDisable() {
    // The list holds raw pointers, so a system has to leave it before it goes away.
    std::erase(LiveSystems(), this);
    Renderer::OnDisable();
}

// Makes room for the full limit at once, so adding particles does not reallocate; the capacity
// never shrinks.
void ParticleSystem::Reserve() {
    const size_t cap = static_cast<size_t>(std::max(0, maxParticles));
    if (particles.capacity() < cap) particles.reserve(cap);
}

// Restarts the clock and the emission but leaves particles already in the air alone.
void ParticleSystem::Play() {
    Reserve();
    emitting = true;
    elapsed = 0.f;
    emitDebt = 0.f;
    Emit(burst);
}

// Without clear, the particles in the air live out their time.
void ParticleSystem::Stop(bool clear) {
    emitting = false;
    if (clear) particles.clear();
}

float ParticleSystem::Random(Range r) {
    // An empty or reversed range gives min and draws no random number.
    if (r.max <= r.min) return r.min;
    return r.min + (r.max - r.min) * std::uniform_real_distribution<float>(0.f, 1.f)(rng);
}

Vector3 ParticleSystem::RandomDirection() {
    std::uniform_real_distribution<float> u(0.f, 1.f);
    const Vector3 axis = direction.Length() > 1e-6f ? direction.Normalized() : Vector3{0, 0, 1};
    // Uniform over the spherical cap of the cone.
    const float spread = Mathf::Clamp(spreadAngle, 0.f, 180.f) * kDeg2Rad;
    const float cosMin = std::cos(spread);
    // Equal heights on a sphere cover equal areas, so an even z gives an even spread. A spread of
    // 60 degrees takes z from 0.5 to 1; 180 degrees covers the whole sphere.
    const float z = 1.f - u(rng) * (1.f - cosMin);
    const float r = std::sqrt(std::max(0.f, 1.f - z * z));
    const float phi = 2.f * kPi * u(rng);
    // The helper must not be nearly parallel to the axis, or the cross product would shrink
    // towards zero and give no usable side direction.
    const Vector3 helper = std::fabs(axis.z) < 0.9f ? Vector3{0, 0, 1} : Vector3{1, 0, 0};
    const Vector3 t1 = Vector3::Cross(axis, helper).Normalized();
    const Vector3 t2 = Vector3::Cross(axis, t1);
    return axis * z + t1 * (r * std::cos(phi)) + t2 * (r * std::sin(phi));
}

void ParticleSystem::Spawn(const Vector3& origin) {
    Particle p;
    const Vector3 dir = RandomDirection();
    p.position = origin;
    if (shapeRadius > 0.f) {
        std::uniform_real_distribution<float> u(0.f, 1.f);
        // The cube root fills the volume evenly: an eighth of the particles fall within half the
        // radius. The offset follows the same cone as the velocity, so it fills a full ball only
        // at a spread of 180 degrees.
        p.position += RandomDirection() * (shapeRadius * std::cbrt(u(rng)));
    }
    p.velocity = dir * Random(startSpeed);
    // The lower limit keeps the division of age by lifetime in ColorOf and SizeOf finite.
    p.lifetime = std::max(1e-3f, Random(lifetime));
    p.size = Random(startSize);
    p.spin = Random(startSpin);
    p.angle = Random({0.f, 360.f});
    particles.push_back(p);
}

void ParticleSystem::Emit(int n) {
    const int room = std::max(0, maxParticles - ParticleCount());
    // Requests beyond the free room are dropped, not saved for later: 50 with 10 places free
    // spawns 10.
    n = std::min(n, room);
    if (n <= 0) return;
    Reserve();
    const Vector3 origin = transform().position();
    for (int i = 0; i < n; ++i) Spawn(origin);
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime());
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.f) return;
    // Age and move; the dead are swapped out, so the array never shifts.
    const float keep = drag > 0.f ? std::max(0.f, 1.f - drag * dt) : 1.f;
    for (size_t i = 0; i < particles.size();) {
        Particle& p = particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle takes this place and has not been stepped yet, so i stays where it
            // is.
            p = particles.back();
            particles.pop_back();
            continue;
        }
        // Drag 2 over 0.1 seconds keeps 0.8 of the speed; the factor stops at 0, so a long step
        // cannot turn the motion round.
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        p.angle += p.spin * dt;
        ++i;
    }
    if (!emitting) return;
    const float before = elapsed;
    elapsed += dt;
    float active = dt;
    if (!loop && elapsed >= duration) {
        // Only the part of the step before the end emits: with duration 1, a step from 0.95 to
        // 1.05 counts as 0.05.
        active = std::max(0.f, duration - before);
        emitting = false;
    }
    if (rate > 0.f) {
        // Carries the fraction between steps. At rate 30 and steps of 0.016 the debt goes 0.48,
        // 0.96, 1.44; the third step emits one and leaves 0.44.
        emitDebt += rate * active;
        const int n = static_cast<int>(emitDebt);
        emitDebt -= static_cast<float>(n);
        Emit(n);
    }
    if (loop && elapsed >= duration && duration > 0.f) {
        // Keeps the overshoot so that loops do not drift. A step spanning several durations still
        // gives one burst.
        elapsed = std::fmod(elapsed, duration);
        Emit(burst);
    }
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    const float t = Mathf::Clamp01(p.age / p.lifetime);
    const Material& m = ActiveMaterial();
    const Color base = Color::Lerp(m.color, m.color2, t);
    const Color k = colorOverLife.Evaluate(t);
    return Shade({base.r * k.r, base.g * k.g, base.b * k.b, base.a * k.a});
}

float ParticleSystem::SizeOf(const Particle& p) const {
    const float t = Mathf::Clamp01(p.age / p.lifetime);
    return p.size * (sizeOverLife.min + (sizeOverLife.max - sizeOverLife.min) * t);
}

void ParticleSystem::Draw(RenderContext& ctx) {
    if (!ctx.HasCamera() || particles.empty()) return;
    const Material& m = ActiveMaterial();
    const Texture* image = sprite ? sprite.get() : m.Image();
    // The built-in soft disc is drawn as shaded geometry, which fills much faster.
    const bool glow = !image || image == Textures::Glow().get();
    for (const Particle& p : particles) {
        Color c = ColorOf(p);
        // Tested before the additive step below, which sets alpha to 1.
        if (c.a <= 0.003f) continue;
        // Additive light carries its strength in the colour.
        if (blend == BlendMode::Additive) c = {c.r * c.a, c.g * c.a, c.b * c.a, 1.f};
        const float s = SizeOf(p);
        if (s <= 0.f) continue;
        // A streak ignores the picture and the angle. Its tail reaches back by stretch times the
        // velocity, so a particle at rest has no direction for one and is drawn as a spot.
        if (stretch > 0.f && p.velocity.Length() > 1e-3f) {
            const Vector3 tail = p.position - p.velocity * stretch;
            // The tail fades out: to black for light, to transparent for paint.
            const Color tailColor = blend == BlendMode::Additive ? Color{0, 0, 0, 1} : c.WithAlpha(0.f);
            ctx.DrawLine(tail, p.position, s * 0.25f, s, tailColor, c, blend, true);
        } else {
            if (glow)
                ctx.DrawGlow(p.position, {s, s}, c, blend);
            else
                ctx.DrawBillboard(p.position, {s, s}, p.angle, c, image, blend);
        }
    }
}

}  // namespace Engine
