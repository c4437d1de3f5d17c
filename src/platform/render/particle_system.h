#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "platform/render/renderer.h"

namespace Engine {

class Texture;

// A colour curve over a particle's life: up to four keys at times 0..1.
class ParticleGradient {
public:
    struct Key {
        float time;
        Color color;
    };
    ParticleGradient() : ParticleGradient({{0.f, Color::White()}, {1.f, Color::White().WithAlpha(0.f)}}) {}
    ParticleGradient(std::initializer_list<Key> keys);
    Color Evaluate(float t) const;

private:
    std::array<Key, 4> keys{};
    int count = 0;
};

// Bursts and simple emitters. Particles live in an array sized once to maxParticles, so playing
// allocates nothing frame to frame. A particle's colour is the material's color-to-color2 blend
// over its life, times colorOverLife, times the renderer's tint; its size is startSize times the
// sizeOverLife blend. Particles are simulated in world space in game time: they stay where they
// were born when the emitter moves.
class ParticleSystem : public Renderer {
public:
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0.f;
        float lifetime = 1.f;
        float size = 0.1f;
        float spin = 0.f;  // degrees per second
        float angle = 0.f;
    };
    struct Range {
        float min, max;
    };

    int maxParticles = 64;
    bool playOnEnable = false;
    bool loop = false;
    float duration = 1.f;  // seconds of emission per Play (a cycle when looping)
    int burst = 16;        // emitted at once by Play
    float rate = 0.f;      // per second while emitting

    Range lifetime{0.4f, 0.8f};
    Range startSpeed{1.f, 3.f};
    Range startSize{0.05f, 0.12f};
    Range startSpin{0.f, 0.f};
    Vector3 direction{0, 0, 1};
    float spreadAngle = 180.f;  // half-angle of the emission cone; 180 is every direction
    float shapeRadius = 0.f;    // born anywhere within this distance of the emitter
    Vector3 gravity{0, 0, -3.f};
    float drag = 0.f;  // fraction of speed lost per second

    ParticleGradient colorOverLife;
    Range sizeOverLife{1.f, 0.f};  // multiplier at birth and at death
    float stretch = 0.f;           // seconds of motion shown as a streak; 0 draws round sprites
    BlendMode blend = BlendMode::Additive;
    // The picture of a particle; null uses the material's texture or else the built-in soft disc.
    std::shared_ptr<Texture> sprite;

    // Starts a cycle: the burst at once, then `rate` per second for `duration`.
    void Play();
    // Stops emitting; clear also removes living particles.
    void Stop(bool clear = false);
    // n particles now, whether playing or not (as many as fit).
    void Emit(int n);
    // Emitting, or particles still alive.
    bool IsAlive() const { return emitting || !particles.empty(); }
    bool IsEmitting() const { return emitting; }
    int ParticleCount() const { return static_cast<int>(particles.size()); }
    std::span<const Particle> Particles() const { return particles; }
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;
    void Seed(uint32_t seed) { rng.seed(seed); }

    // Advances the simulation; the per-frame step calls it with the frame's game time.
    void Simulate(float dt);

    void Draw(RenderContext& context) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Reserve();
    void Spawn(const Vector3& origin);
    float Random(Range r);
    Vector3 RandomDirection();

    std::vector<Particle> particles;
    bool emitting = false;
    float elapsed = 0.f;
    float emitDebt = 0.f;
    std::minstd_rand rng;
};

}  // namespace Engine
