/*
 * Assembles a complete scene in the current world and hands back pointers to the parts a caller
 * wants to drive. Build makes the materials first, then the camera, sky, lane with its tiles, gun,
 * cross-hair and hit effects, using small helpers for materials, boxes and bursts. It needs a
 * running world, since the objects are created there. The caller sets things moving afterwards, as
 * the look test does by playing the bursts and triggering "Shoot".
 */
#pragma once
// A play field as the game's scenes lay it out: camera behind the gun, the lane, tiles coming
// down it, hit effects and a gun built from boxes. Shared by the look test and the benchmark.
#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/render/animator.h"
#include "platform/render/box_renderer.h"
#include "platform/render/camera.h"
#include "platform/render/lane_renderer.h"
#include "platform/render/materials.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"

namespace PlayFieldScene {

using namespace Engine;

// Registers the material by name and returns the shared instance from Materials::Add, so boxes
// given the same pointer also share later changes to it.
inline std::shared_ptr<Material> MakeMaterial(const char* name, Color c, Color c2, float glow,
                                              BlendMode blend = BlendMode::Alpha, const char* texture = "") {
    Material m(name, c);
    m.color2 = c2;
    m.glow = glow;
    m.blend = blend;
    m.texture = texture;
    return Materials::Add(m);
}

// The pointers do not own anything: they are good only while the world keeps the objects alive.
struct Scene {
    Camera* camera = nullptr;
    LaneRenderer* lane = nullptr;
    // Parent of all tiles, so moving this one object moves them together.
    SceneObject* container = nullptr;
    std::vector<BoxRenderer*> tiles;
    // Holds two systems for each burst, the sparks and then their flash, so playing every entry
    // fires both.
    std::vector<ParticleSystem*> bursts;
    SceneObject* gun = nullptr;
    Animator* gunAnimator = nullptr;
};

// The position is local to the parent, whose scale and rotation apply too. The new object is
// returned so that children can be hung on it, as the tile caps are.
inline SceneObject& Box(SceneObject& parent, const char* name, Vector3 pos, Vector3 size,
                        std::shared_ptr<Material> m) {
    SceneObject& o = parent.CreateChild(name);
    o.transform().localPosition = pos;
    auto& b = o.AddComponent<BoxRenderer>();
    b.size = size;
    b.material = std::move(m);
    return o;
}

inline void BurstImpl(std::vector<ParticleSystem*>& out, const char* name, Vector3 at,
                      std::shared_ptr<Material> m, int count) {
    SceneObject& o = SceneObject::Create(name);
    o.transform().localPosition = at;
    auto& p = o.AddComponent<ParticleSystem>();
    p.material = m;
    // Leaves room for a burst to be fired again while the last one is still in the air: two of 40
    // make 80.
    p.maxParticles = 96;
    p.burst = count;
    p.lifetime = {0.3f, 0.65f};
    p.startSpeed = {1.5f, 3.5f};
    p.startSize = {0.025f, 0.05f};
    // Mostly up, away from the lane, with a wide spread; gravity then pulls the sparks back and
    // drag slows them.
    p.direction = {0, 0.2f, 1};
    p.spreadAngle = 80.f;
    p.gravity = {0, 0, -6.f};
    p.drag = 2.f;
    p.stretch = 0.05f;
    p.colorOverLife = ParticleGradient{
        {0.f, Color::White()}, {0.6f, Color::White().WithAlpha(0.85f)}, {1.f, Color::White().WithAlpha(0.f)}};
    // The flash of the hit: one large soft light that swells and fades.
    SceneObject& f = o.CreateChild("Flash");
    auto& flash = f.AddComponent<ParticleSystem>();
    // The sparks took their copy of the pointer above, so the last use can move it.
    flash.material = std::move(m);
    flash.maxParticles = 1;
    flash.burst = 1;
    flash.lifetime = {0.25f, 0.25f};
    // With no speed and no gravity the flash stays where the hit was.
    flash.startSpeed = {0.f, 0.f};
    flash.startSize = {0.7f, 0.7f};
    flash.gravity = {};
    // Factors on the start size: 0.7 grows from 0.42 to 0.98 over the quarter second.
    flash.sizeOverLife = {0.6f, 1.4f};
    out.push_back(&p);
    out.push_back(&flash);
}

// Builds the field; `tileCount` tiles spread over the visible lane.
inline Scene Build(int tileCount = 20) {
    Scene s;
    auto laneMat = MakeMaterial("LookLane", Color::Hex(0x1b0f3d, 0.92f), Color::Hex(0x2a0f4f, 0.92f), 0.f);
    const std::shared_ptr<Material> tileMats[3] = {
        MakeMaterial("LookTileA", Color::Hex(0x0b6d8c), Color::Hex(0x40f0ff), 1.f),
        MakeMaterial("LookTileB", Color::Hex(0x8c0b6a), Color::Hex(0xff5ad8), 1.f),
        MakeMaterial("LookTileC", Color::Hex(0x6a3b00), Color::Hex(0xffc23d), 1.f),
    };
    // Kept in the same order as tileMats, because one index picks both the body and its cap.
    const std::shared_ptr<Material> capMats[3] = {
        MakeMaterial("LookCapA", Color::Hex(0x2fd8f0), Color::Hex(0x9ff6ff), 0.8f),
        MakeMaterial("LookCapB", Color::Hex(0xf03fc8), Color::Hex(0xffa8ec), 0.8f),
        MakeMaterial("LookCapC", Color::Hex(0xf0a020), Color::Hex(0xffe08a), 0.8f),
    };
    auto gunBody = MakeMaterial("LookGunBody", Color::Hex(0x15162b), Color::Hex(0x3a3f6e), 0.5f);
    auto gunTrim = MakeMaterial("LookGunTrim", Color::Hex(0x1fa3ff), Color::Hex(0x8ff4ff), 1.2f);
    auto gunMetal = MakeMaterial("LookGunMetal", Color::Hex(0x2a2d52), Color::Hex(0x7d84c9), 0.3f);
    // Particles run from the first colour to the second as they age, so these start pale yellow
    // and end pink.
    auto spark =
        MakeMaterial("LookSpark", Color::Hex(0xfff3c4), Color::Hex(0xff3df5), 0.f, BlendMode::Additive);
    auto sparkB =
        MakeMaterial("LookSparkB", Color::Hex(0xd8fbff), Color::Hex(0x2c7bff), 0.f, BlendMode::Additive);
    auto glow = MakeMaterial("LookGlow", Color::Hex(0xff3df5, 0.9f), Color::Hex(0xff3df5), 0.f,
                             BlendMode::Additive, "@glow");

    SceneObject& camObj = SceneObject::Create("Camera");
    camObj.transform().localPosition = {0, -2.55f, 1.32f};
    s.camera = &camObj.AddComponent<Camera>();
    s.camera->fieldOfView = 56.f;
    // Aimed after the position is set, since the direction depends on where the camera stands.
    s.camera->LookAt({0, 3.2f, 0});

    // The sky: a low sun of light behind the horizon and a scatter of stars, on the canvas.
    auto star = MakeMaterial("LookStar", Color::Hex(0xcfe8ff, 0.8f), Color::Hex(0xcfe8ff), 0.f,
                             BlendMode::Additive, "@glow");
    auto sun = MakeMaterial("LookSun", Color::Hex(0xff4fb0, 0.55f), Color::Hex(0xff4fb0), 0.f,
                            BlendMode::Additive, "@glow");
    SceneObject& sky = SceneObject::Create("Sky");
    SceneObject& sunObj = sky.CreateChild("Sun");
    sunObj.transform().localPosition = {0.f, 330.f, 0.f};
    auto& sunSprite = sunObj.AddComponent<SpriteRenderer>();
    // Screen space means canvas units, hence sizes in the hundreds beside a lane whose columns are
    // 0.43 apart.
    sunSprite.space = RenderSpace::Screen;
    sunSprite.material = sun;
    sunSprite.size = {900.f, 520.f};
    sunSprite.sortingOrder = -50;
    for (int i = 0; i < 36; ++i) {
        SceneObject& st = sky.CreateChild("Star");
        // A fixed scatter over the sky above the horizon.
        auto hash = [](float n) { return std::fabs(std::fmod(std::sin(n) * 43758.5453f, 1.f)); };
        // The hash lies between 0 and 1, so x covers -500 to 500 and y below covers 420 to 940. It
        // depends only on the index, so each run draws the same sky; the different factors keep x
        // and y from following each other.
        const float x = hash(i * 12.9898f) * 1000.f - 500.f;
        const float y = 420.f + hash(i * 78.233f + 1.f) * 520.f;
        st.transform().localPosition = {x, y, 0.f};
        auto& sp = st.AddComponent<SpriteRenderer>();
        sp.space = RenderSpace::Screen;
        sp.material = star;
        // Sizes run from 6 to 18 in steps of 3 and alpha from 0.35 to 0.87, both repeating every
        // five stars. Star 4, for example, has 28 % 5 = 3, so size 15, with alpha 0.87.
        const float size = 6.f + static_cast<float>((i * 7) % 5) * 3.f;
        sp.size = {size, size};
        sp.tint = Color::White().WithAlpha(0.35f + 0.13f * static_cast<float>(i % 5));
        sp.sortingOrder = -50;
    }

    SceneObject& laneObj = SceneObject::Create("Lane");
    s.lane = &laneObj.AddComponent<LaneRenderer>();
    s.lane->material = laneMat;

    s.container = &SceneObject::Create("FallingNote");
    // The lane follows the same object that carries the tiles, so its surface can scroll in step
    // with them.
    s.lane->scrollWith = s.container;
    const float xs[3] = {-0.43f, 0.f, 0.43f};
    for (int i = 0; i < tileCount; ++i) {
        // Every three tiles use all three columns, and i / 3 shifts the order each time: 0 1 2,
        // then 1 2 0, then 2 0 1. The kind changes after every four tiles, so colour and column do
        // not line up.
        const int col = (i * 7 + i / 3) % 3;
        const int kind = (i / 4) % 3;
        const float y = 0.55f + i * 1.05f;
        // Tiles 3, 8, 13 and so on are long. Centres are 1.05 apart, so a long tile next to a
        // short one still leaves a gap of 0.45.
        const float len = (i % 5 == 3) ? 0.9f : 0.3f;
        SceneObject& tile =
            Box(*s.container, "Tile", {xs[col], y, 0.06f}, {0.34f, len, 0.12f}, tileMats[kind]);
        s.tiles.push_back(tile.GetComponent<BoxRenderer>());
        // A child of the tile, so it travels along. It is 0.1 narrower and 0.08 shorter than the
        // body, which leaves a rim of the darker material around it.
        Box(tile, "Cap", {0, 0, 0.065f}, {0.24f, len - 0.08f, 0.012f}, capMats[kind]);
    }

    // The gun: body, barrel and glowing trim, looking up the lane.
    s.gun = &SceneObject::Create("Gun");
    s.gun->transform().localPosition = {0, -0.95f, 0.2f};
    // Scales the whole model, so the sizes below are before scaling: the 0.32 barrel comes out
    // 0.224 long.
    s.gun->transform().localScale = {0.7f, 0.7f, 0.7f};
    // World z is given as up so that the gun stands upright while it points along y.
    s.gun->transform().LookAt({0, 4.f, 0.05f}, {0, 0, 1});
    SceneObject& model = s.gun->CreateChild("Model");
    s.gunAnimator = &model.AddComponent<Animator>();
    // The kick is along negative z, back towards the player. Both clips carry the name "Shoot",
    // the one the look test triggers.
    s.gunAnimator->AddClip("Shoot", AnimationClip::Recoil({0, 0, -0.12f}, 0.14f));
    s.gunAnimator->AddClip("Shoot", AnimationClip::Flash(Color::Hex(0xbff8ff), 0.12f, 0.5f));
    // Local +z is the barrel's direction, +y the gun's up.
    Box(model, "Body", {0, 0.03f, -0.05f}, {0.2f, 0.1f, 0.34f}, gunBody);
    Box(model, "Cell", {0, 0.09f, -0.08f}, {0.06f, 0.025f, 0.22f}, gunTrim);
    Box(model, "BackLight", {0, 0.03f, -0.225f}, {0.14f, 0.05f, 0.012f}, gunTrim);
    Box(model, "FinL", {-0.12f, 0.02f, -0.07f}, {0.03f, 0.06f, 0.26f}, gunMetal);
    Box(model, "FinR", {0.12f, 0.02f, -0.07f}, {0.03f, 0.06f, 0.26f}, gunMetal);
    // Set at 0.137 so that the strip overlaps the fin's outer face at 0.135 slightly and still
    // sticks out, rather than sharing a plane with it.
    Box(model, "FinLightL", {-0.137f, 0.02f, -0.07f}, {0.006f, 0.02f, 0.22f}, gunTrim);
    Box(model, "FinLightR", {0.137f, 0.02f, -0.07f}, {0.006f, 0.02f, 0.22f}, gunTrim);
    Box(model, "Barrel", {0, 0.03f, 0.24f}, {0.07f, 0.07f, 0.32f}, gunMetal);
    // The rings are 0.09 across on a 0.07 barrel, so they stand out by 0.01 all round.
    Box(model, "Ring1", {0, 0.03f, 0.16f}, {0.09f, 0.09f, 0.02f}, gunTrim);
    Box(model, "Ring2", {0, 0.03f, 0.3f}, {0.09f, 0.09f, 0.02f}, gunTrim);
    Box(model, "Muzzle", {0, 0.03f, 0.41f}, {0.1f, 0.1f, 0.04f}, gunTrim);

    // Cross-hair at the hit line and the glow under it.
    SceneObject& cross = SceneObject::Create("CrossHair");
    // Sits over the right-hand column, where the first burst below goes off as well.
    cross.transform().localPosition = {0.43f, 0.f, 0.04f};
    auto& halo = cross.AddComponent<SpriteRenderer>();
    halo.material = glow;
    halo.size = {0.5f, 0.5f};
    Box(cross, "Reticle", {0, 0, 0}, {0.3f, 0.02f, 0.02f}, gunTrim);

    BurstImpl(s.bursts, "HitBurst", {0.43f, 0.f, 0.08f}, spark, 40);
    BurstImpl(s.bursts, "HitBurst2", {-0.43f, 1.3f, 0.08f}, sparkB, 32);
    BurstImpl(s.bursts, "CoinBurst", {0.f, 2.4f, 0.1f}, spark, 32);
    return s;
}

}  // namespace PlayFieldScene
