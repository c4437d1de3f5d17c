/*
 * Checks what the player sees in answer to judged tiles and star marks: the explosion's look, the
 * gun and cross-hair, the skins on spawned tiles, and the moving scenery around the lane. Tests
 * choose a tile skin and gun through the stored preferences, open the scene, post shots, misses
 * and star marks on the event bus, and then inspect materials, animators and particle systems.
 * Materials are mostly compared by address, which works because a look's name leads to one shared
 * material.
 */
#include <gtest/gtest.h>

#include "data/gun_data.h"
#include "data/tile_data.h"
#include "foundation/object_pool_extensions.h"
#include "gameplay/ball.h"
#include "gameplay/change_tile.h"
#include "gameplay/check_box.h"
#include "gameplay/gun.h"
#include "gameplay/input_handler.h"
#include "gameplay/moving_trail.h"
#include "gameplay/paralax.h"
#include "gameplay/ping_pong.h"
#include "gameplay/play_fixture.h"
#include "gameplay/spawn_material.h"
#include "platform/render/animator.h"
#include "platform/render/box_renderer.h"
#include "platform/render/materials.h"
#include "platform/render/particle_system.h"
#include "platform/render/quad_renderer.h"
#include "scenes/play_templates.h"

namespace {

using GameCommon::ObjectPoolExtensions;
using Observer::EventID;

class FeedbackTest : public PlayTest {
protected:
    bool WithAudio() const override { return false; }

    // The choices are stored before the scene is built, since the gun, the explosion and the
    // decorations take their looks as it opens.
    void Open(int tile = 0, int gun = 0) {
        Engine::Prefs::SetInt(SaveKeys::currentTile, tile);
        Engine::Prefs::SetInt(SaveKeys::currentGun, gun);
        s = OpenPlay(0, false);
    }
    Engine::Material* Explosion() const {
        return s.ball->gameObject().Find("TileExplosive")->GetComponent<Engine::ParticleSystem>()->material.get();
    }
    static Engine::Material* Look(const char* name) { return Engine::Materials::Get(name).get(); }
    static void Shots(int n) {
        for (int k = 0; k < n; ++k) Post(EventID::OnPlayerShoot, 0);
    }

    PlaySceneObjects s;
};

TEST_F(FeedbackTest, TheExplosionTakesTheNewVariantSixJudgedTilesAfterAStarMark) {
    Open();
    EXPECT_EQ(Explosion(), Look("tile0_3x1"));
    Shots(20);  // before the first mark the count never meets the change
    EXPECT_EQ(Explosion(), Look("tile0_3x1"));

    Post(EventID::OnStar, 1);
    // The mark moves the controller to variant 2 at once, while the explosion keeps variant 1
    // until six more tiles have been judged.
    EXPECT_EQ(s.gameController->xStar, 2);
    Shots(5);
    EXPECT_EQ(Explosion(), Look("tile0_3x1"));
    Post(EventID::OnPlayerMiss);  // misses count as judged tiles too
    EXPECT_EQ(Explosion(), Look("tile0_3x2"));
}

TEST_F(FeedbackTest, AMarkSoonAfterAnotherRestartsTheCountAndSkipsAVariant) {
    Open();
    Post(EventID::OnStar, 1);
    Shots(3);
    Post(EventID::OnStar, 2);
    // Eight tiles have now been judged since the first mark but only five since the second. The
    // explosion still shows variant 1, so the count did restart.
    Shots(5);
    EXPECT_EQ(Explosion(), Look("tile0_3x1"));
    Shots(1);
    // The sixth tile takes the variant current at that moment, so the explosion goes from 1
    // straight to 3.
    EXPECT_EQ(Explosion(), Look("tile0_3x3"));
    // The third mark keeps variant 3 but still restarts the count.
    Post(EventID::OnStar, 3);
    EXPECT_EQ(s.gameController->xStar, 3);
    EXPECT_EQ(s.ball->CountChangeTile(), 0);
    Shots(6);
    EXPECT_EQ(Explosion(), Look("tile0_3x3"));
    EXPECT_EQ(s.ball->CountChangeTile(), 6);
}

TEST_F(FeedbackTest, AMissFiresTheGunLikeAShotButShowsTheBulletHole) {
    Open();
    Frames(1);
    auto* gunAnimator = s.gun->gameObject().GetComponentInChildren<Engine::Animator>();
    ASSERT_NE(gunAnimator, nullptr);
    auto* hole = s.ball->gameObject().Find("BulletHole")->GetComponent<Engine::ParticleSystem>();
    auto* explosion = s.ball->gameObject().Find("TileExplosive")->GetComponent<Engine::ParticleSystem>();
    auto* cross = s.ball->gameObject().Find("CrossHair")->GetComponent<Engine::Animator>();
    Post(EventID::OnPlayerMiss);
    EXPECT_TRUE(gunAnimator->GetBool("Shoot"));
    EXPECT_TRUE(hole->IsAlive());
    EXPECT_FALSE(explosion->IsAlive());
    EXPECT_TRUE(cross->IsPlaying("Shoot"));
    // Gives the first shot time to end, so that the flag found set after the next post comes from
    // that post.
    RunFor(1.0);
    EXPECT_FALSE(gunAnimator->GetBool("Shoot"));
    Post(EventID::OnPlayerShoot, 1);
    EXPECT_TRUE(gunAnimator->GetBool("Shoot"));
    EXPECT_TRUE(explosion->IsAlive());
}

TEST_F(FeedbackTest, TheEquippedGunIsBuiltAndGivesTheCheckBoxItsRange) {
    Open(0, 2);
    const GunInfo& gun = *GunData::Instance().Find(2);
    EXPECT_FLOAT_EQ(s.checkBox->gunRange, gun.range);
    std::vector<Engine::BoxRenderer*> solids;
    s.gun->gameObject().GetComponentsInChildren(solids);
    // One box renderer is built for each part of the gun's model, in the same order, which lets
    // the first of each be compared below.
    EXPECT_EQ(solids.size(), gun.gunModel.parts.size());
    ASSERT_FALSE(solids.empty());
    EXPECT_EQ(solids[0]->material.get(), Look(gun.gunModel.parts[0].material.c_str()));
    auto* cross = s.ball->gameObject().Find("CrossHair")->GetComponent<Engine::QuadRenderer>();
    EXPECT_EQ(cross->material.get(), Look(gun.crossHair.c_str()));

    // It keeps facing the aim as the aim moves.
    s.inputHandler->offsetX = 0.4f;
    // The aim is set directly, but the round is put into its playing state before the frames that
    // carry it to the ball and the gun.
    Manager().SetStatePlaying();
    Frames(2);
    const Engine::Vector3 forward = s.gun->transform().rotation() * Engine::Vector3{0.f, 0.f, 1.f};
    const Engine::Vector3 toAim = (s.ball->transform().position() - s.gun->transform().position()).Normalized();
    // The dot product of two unit vectors is the cosine of the angle between them; within 0.0001
    // of 1 the gun points less than one degree off the aim.
    EXPECT_NEAR(Engine::Vector3::Dot(forward, toAim), 1.f, 1e-4f);
}

TEST_F(FeedbackTest, TilesShowTheVariantTheyWereSpawnedWithAndTheSkinEquippedNow) {
    Open(1);
    const PlayTemplates& t = PlayTemplates::Get();
    Engine::SceneObject& early = ObjectPoolExtensions::Spawn(t.cube, &s.fallingNote->transform());
    // Only tiles spawned after the mark take variant 2. The early one keeps the look it was given
    // at its own spawn.
    Post(EventID::OnStar, 1);
    Engine::SceneObject& late = ObjectPoolExtensions::Spawn(t.cube, &s.fallingNote->transform());
    const auto body = [](Engine::SceneObject& tile) {
        return tile.Find("Body")->GetComponent<Engine::BoxRenderer>()->material.get();
    };
    const auto glow = [](Engine::SceneObject& tile) {
        return tile.Find("Glow")->GetComponent<Engine::QuadRenderer>()->material.get();
    };
    EXPECT_EQ(body(early), Look("tile1_x1"));
    EXPECT_EQ(glow(early), Look("tile1_3x1"));
    EXPECT_EQ(body(late), Look("tile1_x2"));
    EXPECT_EQ(glow(late), Look("tile1_3x2"));

    // A pooled copy made under one skin shows the skin equipped when it is spawned again.
    ObjectPoolExtensions::Recycle(&early);
    Engine::Prefs::SetInt(SaveKeys::currentTile, 2);
    Engine::SceneObject* again = nullptr;
    // The pool may hold other free copies, so it is asked up to 16 times until it hands back the
    // recycled one.
    for (int k = 0; k < 16 && again != &early; ++k) again = &ObjectPoolExtensions::Spawn(t.cube, &s.fallingNote->transform());
    ASSERT_EQ(again, &early);
    // Both parts of the look are renewed at the spawn: skin 2 from the preference, and variant 2
    // from the star mark posted earlier.
    EXPECT_EQ(body(*again), Look("tile2_x2"));
}

TEST_F(FeedbackTest, LongTilesDrawTheirTailsInTheEquippedSkinsLongLook) {
    Open(3);
    const PlayTemplates& t = PlayTemplates::Get();
    Engine::SceneObject& tile = ObjectPoolExtensions::Spawn(t.long2Cube, &s.fallingNote->transform());
    const Engine::Material& tail = *tile.Find("Tail")->GetComponent<Engine::BoxRenderer>()->material;
    const Engine::Material& skin = *Engine::Materials::Get("tile3_long");
    // Colours and texture are compared instead of the address, so the tail may have a material of
    // its own.
    EXPECT_EQ(tail.color, skin.color);
    EXPECT_EQ(tail.color2, skin.color2);
    EXPECT_EQ(tail.texture, skin.texture);
}

TEST_F(FeedbackTest, TheDecorationsWearAllSixLooksOfTheSkin) {
    Open(4);
    auto* looks = Engine::SceneManager::GetActiveScene().FindComponent<SpawnMaterial>(false);
    ASSERT_NE(looks, nullptr);
    EXPECT_EQ(looks->meshRendererx1->material.get(), Look("tile4_x1"));
    EXPECT_EQ(looks->meshRenderer3x1->material.get(), Look("tile4_3x1"));
    EXPECT_EQ(looks->meshRendererx2->material.get(), Look("tile4_x2"));
    EXPECT_EQ(looks->meshRenderer3x2->material.get(), Look("tile4_3x2"));
    EXPECT_EQ(looks->meshRendererx3->material.get(), Look("tile4_x3"));
    EXPECT_EQ(looks->meshRenderer3x3->material.get(), Look("tile4_3x3"));
}

// Gives the scenery tests a suite name of their own on the same fixture.
class ScenerySteps : public FeedbackTest {};

TEST_F(ScenerySteps, BackgroundStripsWrapFromBelowTheScreenToTheTop) {
    Open();
    auto& strip = Engine::SceneObject::Create("Strip").AddComponent<Paralax>();
    strip.gameController = s.gameController;
    strip.speed = 6.f;  // 0.1 a frame
    // Play is not called here, so the flag that lets the strips move is set by hand.
    s.gameController->isPlaying = true;
    struct Case {
        float y, expected;
    } cases[] = {{-1919.85f, -1919.95f}, {-1919.95f, 3840.f}, {-1919.99f, 3840.f}, {100.f, 99.9f}};
    // The limit is tested after the step: -1919.85 moves to -1919.95 and stays, while -1919.95
    // would reach -1920.05 and wraps. The wrap lands on 3840 exactly, without carrying over the
    // 0.05 of overshoot.
    for (const Case& c : cases) {
        strip.transform().localPosition = {12.f, c.y, 3.f};
        Frames(1);
        EXPECT_NEAR(strip.transform().localPosition.y, c.expected, 1e-3f) << c.y;
        // The strip started at x = 12 and z = 3, so a step writes zero to both instead of keeping
        // them.
        EXPECT_EQ(strip.transform().localPosition.x, 0.f);
        EXPECT_EQ(strip.transform().localPosition.z, 0.f);
    }
    // Pausing keeps the strips going; only the end of the round stops them.
    Post(EventID::OnPlayerPause);
    strip.transform().localPosition = {0.f, 0.f, 0.f};
    Frames(1);
    EXPECT_LT(strip.transform().localPosition.y, 0.f);
    s.gameController->isPlaying = false;
    Frames(1);
    // Still the single step made during the pause; the frame after isPlaying was cleared added
    // nothing.
    EXPECT_NEAR(strip.transform().localPosition.y, -0.1f, 1e-4f);
}

TEST_F(ScenerySteps, DecorationsDriftWithinTheirReachOfWhereTheyStarted) {
    Open();
    Engine::SceneObject& obj = Engine::SceneObject::Create("Drifter");
    // Kept inactive until its place and limits are set, so that activation, after which the first
    // target is read, already works with these values.
    obj.SetActive(false);
    obj.transform().localPosition = {2.f, 5.f, 0.f};
    auto& drift = obj.AddComponent<PingPong>();
    drift.max = 0.3f;
    drift.time = 0.5f;
    drift.distant = 0.05f;
    obj.SetActive(true);
    Engine::Vector3 firstTarget = drift.newPos;
    bool retargeted = false;
    for (int k = 0; k < 600; ++k) {
        Frames(1);
        const Engine::Vector3 p = obj.transform().position();
        EXPECT_LE(std::fabs(p.x - 2.f), 0.3f + 1e-4f);
        EXPECT_LE(std::fabs(p.y - 5.f), 0.3f + 1e-4f);
        EXPECT_EQ(drift.newPos.z, 0.f);
        // Staying within reach would also hold for an object that never moved on, so at least one
        // change of target is required in the 600 frames, ten seconds.
        if (!(drift.newPos == firstTarget)) retargeted = true;
    }
    EXPECT_TRUE(retargeted);
}

TEST_F(ScenerySteps, TrailsBurstAtTheirTargetAndGoBackToThePool) {
    Open();
    const PlayTemplates& t = PlayTemplates::Get();
    std::vector<Engine::SceneObject*> flying;
    ObjectPoolExtensions::GetSpawned(t.trail, flying);
    ASSERT_EQ(flying.size(), 2u);
    RunFor(0.5);
    EXPECT_EQ(ObjectPoolExtensions::CountSpawned(t.trail), 2);
    RunFor(1.2);
    EXPECT_EQ(ObjectPoolExtensions::CountSpawned(t.trail), 0);
    // The pointer is still usable because the pool switches a returned trail off and keeps the
    // object.
    EXPECT_FALSE(flying[0]->activeSelf());
    auto* star = Engine::SceneManager::GetActiveScene().Find("Trails/HorizonL")->GetComponent<Engine::ParticleSystem>();
    EXPECT_TRUE(star->IsAlive());
}

}  // namespace
