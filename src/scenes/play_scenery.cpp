/*
 * Creates the visible surroundings of the lane and the objects that follow the player's aim. The
 * camera, backdrop and lane look are set up once from fixed numbers, with y running along the
 * lane, z upward and the hit line at y 0. MakeAim returns pointers that the scene builder passes
 * on to the check box and to MakeGun, so it has to run before the gun is made. LaunchTrails works
 * on its own but needs the pools registered. Components here hold plain addresses of one another,
 * so the linked objects must live equally long.
 */
#include "scenes/play_scenery.h"

#include <string>

#include "foundation/object_pool_extensions.h"
#include "gameplay/ball.h"
#include "gameplay/change_cross_hair.h"
#include "gameplay/check_box.h"
#include "gameplay/game_controller.h"
#include "gameplay/gun.h"
#include "gameplay/input_handler.h"
#include "gameplay/moving_trail.h"
#include "gameplay/muzzle.h"
#include "gameplay/paralax.h"
#include "gameplay/ping_pong.h"
#include "gameplay/spawn_material.h"
#include "platform/render/animator.h"
#include "platform/render/box_renderer.h"
#include "platform/render/camera.h"
#include "platform/render/lane_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/quad_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "scenes/play_looks.h"
#include "scenes/play_templates.h"
#include "scenes/play_values.h"

namespace PlayScenery {
namespace {

using namespace Engine;

ParticleSystem& Burst(SceneObject& parent, const char* name, std::shared_ptr<Material> material, int count,
                      float speed, float size) {
    SceneObject& o = parent.CreateChild(name);
    o.transform().localPosition = {0.f, 0.f, 0.08f};
    auto& p = o.AddComponent<ParticleSystem>();
    p.material = std::move(material);
    p.maxParticles = count * 2;
    p.burst = count;
    p.lifetime = {0.25f, 0.55f};
    p.startSpeed = {speed * 0.5f, speed};
    p.startSize = {size * 0.5f, size};
    // Sparks leave mostly upward in a wide cone, and gravity along -z pulls them back towards the
    // lane.
    p.direction = {0.f, 0.25f, 1.f};
    p.spreadAngle = 75.f;
    p.gravity = {0.f, 0.f, -5.f};
    p.drag = 2.5f;
    p.stretch = 0.04f;
    p.sortingOrder = 20;
    return p;
}

}  // namespace

// Sits 2.45 behind the hit line and 1.25 above the lane, looking at a point 3 beyond the line.
// That is a drop of 1.25 over 5.45, a downward tilt of about 13 degrees.
Camera& MakeCamera() {
    SceneObject& obj = SceneObject::Create("Camera");
    obj.transform().localPosition = {0.f, -2.45f, 1.25f};
    auto& camera = obj.AddComponent<Camera>();
    camera.fieldOfView = 56.f;
    camera.fogStart = 6.f;
    camera.fogEnd = 22.f;
    // The position is set before this, because the view direction is worked out from where the
    // camera stands.
    camera.LookAt({0.f, 3.f, 0.f});
    return camera;
}

// Each strip's Paralax keeps the address of the controller, which must therefore stay alive as
// long as the strips.
void MakeBackdrop(GameController& gameController) {
    // Three strips a screen apart scroll down and wrap, so one band of light is always passing.
    for (int i = 0; i < 3; ++i) {
        SceneObject& strip = SceneObject::Create("Paralax" + std::to_string(i));
        // The strips start at 0, 1920 and 3840. Changing their number or spacing has to agree with
        // the distance at which Paralax wraps them.
        strip.transform().localPosition = {0.f, 1920.f * static_cast<float>(i), 0.f};
        auto& quad = strip.AddComponent<QuadRenderer>();
        quad.space = RenderSpace::Screen;
        quad.size = {1300.f, 160.f};
        quad.material = PlayLooks::Strip();
        quad.sortingOrder = -40;
        auto& flash = strip.AddComponent<Animator>();
        flash.AddClip("Shoot", AnimationClip::Flash(Color::Hex(0xff3df5), 0.18f, 0.25f));
        auto& scroll = strip.AddComponent<Paralax>();
        scroll.speed = PlayValues::kParalaxSpeed;
        scroll.animator = &flash;
        scroll.gameController = &gameController;
    }

    // Gems in the equipped skin's six looks, drifting beside the lane.
    struct Spot {
        float x, y;
    };
    // Left and right alternate, and the smallest offset of 1.05 is well outside the lane's half
    // width of 0.65, so no gem starts over the notes.
    constexpr Spot spots[6] = {{-1.05f, 1.6f}, {1.1f, 2.3f}, {-1.35f, 3.6f}, {1.4f, 4.4f}, {-1.2f, 6.2f}, {1.25f, 7.4f}};
    SceneObject& decor = SceneObject::Create("Decorations");
    std::vector<Renderer*> gems;
    for (int i = 0; i < 6; ++i) {
        SceneObject& gem = decor.CreateChild("Gem" + std::to_string(i));
        gem.transform().localPosition = {spots[i].x, spots[i].y, 0.f};
        auto& box = gem.AddComponent<BoxRenderer>();
        box.size = {0.16f, 0.16f, 0.16f};
        box.center = {0.f, 0.f, 0.32f};
        gem.transform().localRotation = Quaternion::Euler(0.f, 0.f, 45.f);
        // Kept in creation order, because the slots of SpawnMaterial below are filled by index.
        gems.push_back(&box);
        auto& drift = gem.AddComponent<PingPong>();
        drift.max = 0.14f;
        // Times run from 2.4 to 3.9 in steps of 0.3, so the gems do not drift in step.
        drift.time = 2.4f + 0.3f * static_cast<float>(i);
        drift.distant = 0.02f;
    }
    auto& looks = decor.AddComponent<SpawnMaterial>();
    // Even indexes are the gems on the left and odd ones those on the right, so each x and 3x pair
    // faces across the lane. All six indexes are read, so the loop must not make fewer gems.
    looks.meshRendererx1 = gems[0];
    looks.meshRenderer3x1 = gems[1];
    looks.meshRendererx2 = gems[2];
    looks.meshRenderer3x2 = gems[3];
    looks.meshRendererx3 = gems[4];
    looks.meshRenderer3x3 = gems[5];
}

// The surface starts behind the hit line and runs to 40, far past the camera's fog end of 22, so
// its far edge is lost in the fog.
void StyleLane(LaneRenderer& lane) {
    lane.material = PlayLooks::Lane();
    lane.width = 1.3f;
    lane.nearY = -1.6f;
    lane.farY = 40.f;
    lane.hitLineY = 0.f;
}

// The ring, the halo and the three bursts are children of the ball object, so they move with it
// when the aim moves. The caller gets the plain objects as well as the components because the gun
// follows the object and the check box takes the cross-hair object.
Aim MakeAim() {
    Aim aim;
    SceneObject& root = SceneObject::Create("Aim");
    aim.inputHandler = &root.AddComponent<InputHandler>();
    SceneObject& ballObj = root.CreateChild("Ball");
    aim.ballObject = &ballObj;
    aim.inputHandler->ball = &ballObj;

    SceneObject& cross = ballObj.CreateChild("CrossHair");
    // The ring lies slightly above the halo, at 0.006 against 0.003, and its sorting order is one
    // higher too, so the light stays beneath it.
    cross.transform().localPosition = {0.f, 0.f, 0.006f};
    auto& ring = cross.AddComponent<QuadRenderer>();
    ring.size = {0.3f, 0.3f};
    ring.sortingOrder = 10;
    cross.AddComponent<ChangeCrossHair>();
    auto& shot = cross.AddComponent<Animator>();
    shot.AddClip("Shoot", AnimationClip::Punch(0.35f, 0.16f));
    shot.AddClip("Shoot", AnimationClip::Flash(Color::White(), 0.12f, 0.6f));
    SceneObject& halo = ballObj.CreateChild("Halo");
    halo.transform().localPosition = {0.f, 0.f, 0.003f};
    auto& light = halo.AddComponent<QuadRenderer>();
    light.material = PlayLooks::Glow(Color::Hex(0x55f0ff, 0.45f));
    light.size = {0.6f, 0.34f};
    light.sortingOrder = 9;
    aim.crossHair = &cross;

    auto& ball = ballObj.AddComponent<Ball>();
    auto& explosion = Burst(ballObj, "TileExplosive", PlayLooks::Explosion(), 36, 3.2f, 0.07f);
    ball.tileExplosive = &explosion;
    // One particle system fills both roles, so whatever is done through either field affects the
    // same burst.
    ball.tileExplosiveRenderer = &explosion;
    ball.bulletHole = &Burst(ballObj, "BulletHole", PlayLooks::BulletHole(), 20, 1.6f, 0.05f);
    ball.coin = &Burst(ballObj, "Coin", PlayLooks::CoinSpark(), 24, 2.4f, 0.05f);
    // This is the ring's animator, unlike the check box's field of the same name, which takes the
    // object.
    ball.crossHair = &shot;
    aim.ball = &ball;
    return aim;
}

// Stores the addresses of the target and the check box, so both must outlive the gun. The scene
// builder passes the ball object as the target, which makes the gun follow the aim.
Gun& MakeGun(SceneObject& target, CheckBox& checkBox) {
    SceneObject& obj = SceneObject::Create("Gun");
    // Held low on the right, so its side shows as it swings after the aim.
    obj.transform().localPosition = {0.2f, -1.15f, 0.3f};
    obj.transform().localScale = {1.15f, 1.15f, 1.15f};
    auto& gun = obj.AddComponent<Gun>();
    gun.lookAt = &target;
    gun.movingObj = &checkBox;
    gun.modelPose = {0.f, -40.f, 0.f};

    SceneObject& tip = obj.CreateChild("Muzzle");
    tip.transform().localPosition = {0.f, 0.035f, 0.22f};
    auto& flash = tip.AddComponent<ParticleSystem>();
    flash.material = PlayLooks::Glow(Color::Hex(0xbff8ff, 0.9f));
    // Room for two overlapping bursts of two.
    flash.maxParticles = 4;
    flash.burst = 2;
    flash.lifetime = {0.08f, 0.12f};
    flash.startSpeed = {0.f, 0.2f};
    flash.startSize = {0.22f, 0.3f};
    // With no gravity and a speed of at most 0.2 for 0.12 seconds, the flash moves no more than
    // 0.024 and so stays at the tip.
    flash.gravity = {};
    flash.sizeOverLife = {1.f, 1.8f};
    flash.sortingOrder = 30;
    tip.AddComponent<Muzzle>().muzzle = &flash;
    return gun;
}

void LaunchTrails() {
    const PlayTemplates& t = PlayTemplates::Get();
    // Spawned under a resting dock so a trail gets its target before it wakes and sets off.
    SceneObject& dock = SceneObject::Create("TrailDock");
    // Must come before the spawns: a trail placed under an active parent would wake with no
    // target.
    dock.SetActive(false);
    SceneObject& flight = SceneObject::Create("Trails");
    // The trails run at 0.66 to either side, just outside the lane's edges at 0.65, from y -0.4 to
    // a marker at 16.
    for (float side : {-0.66f, 0.66f}) {
        SceneObject& des = flight.CreateChild(side < 0.f ? "HorizonL" : "HorizonR");
        des.transform().localPosition = {side, 16.f, 0.05f};
        auto& star = des.AddComponent<ParticleSystem>();
        star.material = PlayLooks::Spark();
        star.maxParticles = 48;
        star.burst = 32;
        star.lifetime = {0.4f, 0.8f};
        star.startSpeed = {0.8f, 2.2f};
        star.startSize = {0.08f, 0.16f};
        star.gravity = {};
        star.drag = 1.5f;
        SceneObject& trail = GameCommon::ObjectPoolExtensions::Spawn(t.trail, &dock.transform(),
                                                                     {side, -0.4f, 0.05f});
        auto* fly = trail.GetComponent<MovingTrail>();
        // A trail without the component is left under the inactive dock and so stays hidden.
        if (!fly) continue;
        fly->des = &des;
        fly->star = &star;
        fly->time = PlayValues::kTrailTime;
        // Moving under the active root is what wakes the trail, so the target, star and time have
        // to be set before this.
        trail.transform().SetParent(&flight.transform(), true);
    }
}

}  // namespace PlayScenery
