/*
 * Checks the life of particles: how many are born, how they move, how colour and size change with
 * age, and when they die. Most tests take an emitter with neutral settings from the fixture,
 * change only what they measure, call Play and then step time by hand with Simulate. The last test
 * leaves the stepping to the world's frame loop instead.
 */
#include "platform/render/particle_system.h"

#include <gtest/gtest.h>

#include "support/world_fixture.h"

namespace {

using namespace Engine;

class ParticleSystemTest : public WorldTest {
protected:
    // Gravity is zero and the life gradient is constant white, so neither affects a test that does
    // not set it. The material runs from red to blue, which makes age readable from the colour.
    ParticleSystem& Make() {
        auto& p = SceneObject::Create("Burst").AddComponent<ParticleSystem>();
        Material m("Spark", Color{1, 0, 0, 1});
        m.color2 = Color{0, 0, 1, 1};
        p.material = std::make_shared<Material>(m);
        p.gravity = {};
        p.colorOverLife = ParticleGradient{{0.f, Color::White()}, {1.f, Color::White()}};
        return p;
    }
};

TEST_F(ParticleSystemTest, BurstParticlesLiveTheirLifetimeAndNoLonger) {
    auto& p = Make();
    p.burst = 20;
    p.lifetime = {0.5f, 1.f};
    p.Play();
    EXPECT_EQ(p.ParticleCount(), 20);
    for (const auto& q : p.Particles()) {
        EXPECT_GE(q.lifetime, 0.5f);
        EXPECT_LE(q.lifetime, 1.f);
    }
    // Just under the shortest possible lifetime, 0.5 s, so none may be gone yet.
    p.Simulate(0.49f);
    EXPECT_EQ(p.ParticleCount(), 20);
    p.Simulate(0.52f);  // 1.01 s: every one has died
    EXPECT_EQ(p.ParticleCount(), 0);
    EXPECT_FALSE(p.IsAlive());
}

TEST_F(ParticleSystemTest, ColourAndSizeFollowTheLifeCurves) {
    auto& p = Make();
    p.burst = 1;
    p.lifetime = {2.f, 2.f};
    p.startSize = {0.2f, 0.2f};
    p.sizeOverLife = {1.f, 0.f};
    p.colorOverLife =
        ParticleGradient{{0.f, Color::White()}, {0.5f, Color::White()}, {1.f, Color::White().WithAlpha(0)}};
    p.Play();
    struct Case {
        float age;
        Color color;
        float size;
    };
    // The material runs red to blue over the life; the curve fades alpha over the second half.
    const Case cases[] = {
        {0.f, {1, 0, 0, 1}, 0.2f},
        {1.f, {0.5f, 0, 0.5f, 1}, 0.1f},
        {1.5f, {0.25f, 0, 0.75f, 0.5f}, 0.05f},
    };
    float now = 0.f;
    for (const Case& c : cases) {
        // Cases give absolute ages, so only the difference is simulated; the first step is 0 s and
        // checks the newborn particle. At age 1.5 of 2 the life is 0.75 done: the material gives
        // red 0.25 and blue 0.75, the gradient is halfway from alpha 1 to 0, and the size is 0.2 *
        // 0.25 = 0.05.
        p.Simulate(c.age - now);
        now = c.age;
        ASSERT_EQ(p.ParticleCount(), 1) << c.age;
        const auto& q = p.Particles()[0];
        const Color got = p.ColorOf(q);
        EXPECT_NEAR(got.r, c.color.r, 1e-3f) << c.age;
        EXPECT_NEAR(got.b, c.color.b, 1e-3f) << c.age;
        EXPECT_NEAR(got.a, c.color.a, 1e-3f) << c.age;
        EXPECT_NEAR(p.SizeOf(q), c.size, 1e-4f) << c.age;
    }
}

TEST_F(ParticleSystemTest, MotionFollowsSpeedGravityAndStaysInTheWorld) {
    auto& p = Make();
    p.burst = 1;
    p.lifetime = {5, 5};
    p.startSpeed = {2, 2};
    p.direction = {0, 1, 0};
    p.spreadAngle = 0.f;
    p.gravity = {0, 0, -10};
    p.Play();
    for (int i = 0; i < 10; ++i) p.Simulate(0.05f);
    // Particles stay where they were born when the emitter moves.
    p.transform().localPosition = {5, 5, 5};
    const auto& q = p.Particles()[0];
    // Ten steps of 0.05 s at speed 2 give 1.
    EXPECT_NEAR(q.position.y, 1.f, 1e-3f);
    // The exact fall is 10 * 0.5 * 0.5 / 2 = 1.25, but stepwise integration can land near 1.125 or
    // 1.375, so only a bound is checked.
    EXPECT_LT(q.position.z, -1.f);
    EXPECT_NEAR(q.position.x, 0.f, 1e-4f);
}

TEST_F(ParticleSystemTest, EmittersRunTheirDurationAtTheirRate) {
    auto& p = Make();
    p.burst = 0;
    p.rate = 100.f;
    p.duration = 0.5f;
    p.lifetime = {10, 10};
    p.maxParticles = 500;
    p.Play();
    for (int i = 0; i < 60; ++i) p.Simulate(1.f / 60.f);
    // 100 per second for 0.5 s gives 50, and none dies in the 1 s simulated because each lives 10
    // s.
    EXPECT_NEAR(p.ParticleCount(), 50, 1);
    EXPECT_FALSE(p.IsEmitting());
    EXPECT_TRUE(p.IsAlive());

    // Passing true also clears the living particles; otherwise the 50 from the first run would add
    // to the 200 expected below.
    p.Stop(true);
    p.loop = true;
    p.Play();
    for (int i = 0; i < 120; ++i) p.Simulate(1.f / 60.f);
    EXPECT_TRUE(p.IsEmitting());
    EXPECT_NEAR(p.ParticleCount(), 200, 2);
    p.Stop();
    // Stop without an argument keeps what is alive and only ends emission; at this rate another
    // 0.5 s would have added 50.
    p.Simulate(0.5f);
    EXPECT_NEAR(p.ParticleCount(), 200, 2);
}

TEST_F(ParticleSystemTest, ArraysAreSizedOnceAndNeverOverflow) {
    auto& p = Make();
    // The limit is set before the first frame, because the array gets its size in Awake.
    p.maxParticles = 32;
    p.burst = 20;
    p.rate = 400.f;
    p.loop = true;
    p.lifetime = {0.2f, 0.4f};
    Frames(1);  // Awake sized the array
    p.Play();
    const ParticleSystem::Particle* storage = p.Particles().data();
    for (int i = 0; i < 300; ++i) {
        // Together with 400 per second this asks for far more than 32 particles, so the limit is
        // hit again and again while short lifetimes keep freeing places.
        if (i % 7 == 0) p.Emit(25);
        p.Simulate(1.f / 60.f);
        ASSERT_LE(p.ParticleCount(), 32);
        if (p.ParticleCount() > 0) {
            ASSERT_EQ(p.Particles().data(), storage);
        }
    }
}

TEST_F(ParticleSystemTest, PlayOnEnableAndTheFrameLoopDriveIt) {
    SceneObject& o = SceneObject::Create("Emitter");
    // The object is inactive while the component is set up, so enabling it later sees the finished
    // settings.
    o.SetActive(false);
    auto& p = o.AddComponent<ParticleSystem>();
    p.playOnEnable = true;
    p.burst = 5;
    p.lifetime = {0.1f, 0.1f};
    EXPECT_EQ(p.ParticleCount(), 0);
    o.SetActive(true);
    EXPECT_EQ(p.ParticleCount(), 5);
    Frames(12);  // 0.2 s of game time
    EXPECT_EQ(p.ParticleCount(), 0);
}

}  // namespace
