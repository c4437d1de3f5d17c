/*
 * Describes how the objects the play scene pools are assembled and hands those descriptions to the
 * pool manager. A template pairs a name with a build function that adds children, colliders and
 * renderers to the root it is given; the table itself only stores these functions.
 * PlayTemplates::Get makes the table once, and RegisterPlayPools passes the addresses of its
 * entries on as a start-up list. The long tiles reuse the single tile's head, and the two lane
 * markers share one builder.
 */
#include "scenes/play_templates.h"

#include <cmath>
#include <string>

#include "foundation/pool_manager.h"
#include "gameplay/change_tile.h"
#include "gameplay/moving_trail.h"
#include "platform/physics/collider.h"
#include "platform/render/animator.h"
#include "platform/render/box_renderer.h"
#include "platform/render/material.h"
#include "platform/render/materials.h"
#include "platform/render/particle_system.h"
#include "platform/render/quad_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "scenes/play_layers.h"
#include "scenes/play_looks.h"
#include "scenes/play_values.h"

namespace {

using namespace Engine;
using namespace PlayValues;

// The thin slab every judged object meets the check box with, centred on the object's origin.
void JudgedSlab(SceneObject& obj, float width) {
    // The slab is 0.02 deep along the lane, far less than the 0.16 of the visible tile, because
    // startPos is worked out from kTileHalf: a deeper slab would meet the check box before the
    // music reaches the note. Raising the centre by half the height makes it span z 0 to 0.09.
    auto& c = obj.AddComponent<Collider>();
    c.size = {width, 2.f * kTileHalf, kTileHeight};
    c.center = {0.f, 0.f, kTileHeight * 0.5f};
}

// Returns the renderer, not the new child, so that a caller can hand it to ChangeTile or reach the
// child through gameObject().
BoxRenderer& Box(SceneObject& parent, const char* name, Vector3 pos, Vector3 size, std::shared_ptr<Material> m,
                 int order = 0) {
    SceneObject& o = parent.CreateChild(name);
    o.transform().localPosition = pos;
    auto& b = o.AddComponent<BoxRenderer>();
    b.size = size;
    b.material = std::move(m);
    b.sortingOrder = order;
    return b;
}

// A single tile: a body and a glowing cap, both restyled by the equipped skin at every spawn.
void BuildHead(SceneObject& root) {
    root.layer = PlayLayers::kNote;
    JudgedSlab(root, kTileWidth);
    // Its centre is half a tile height up, so the underside rests on the lane at z 0.
    auto& body = Box(root, "Body", {0.f, 0.f, kTileHeight * 0.5f}, {kTileWidth, kTileDepth, kTileHeight},
                     Materials::Get("tile0_x1"));
    // The second look: a pool of light on the lane under the tile.
    SceneObject& glow = root.CreateChild("Glow");
    glow.transform().localPosition = {0.f, 0.f, 0.004f};
    auto& cap = glow.AddComponent<QuadRenderer>();
    // The pool of light is 0.44 wide and 0.256 deep; tiles 0.15 s apart sit 0.3 units apart, so
    // neighbouring pools do not overlap.
    cap.size = {kTileWidth * 2.f, kTileGlowDepth};
    cap.material = Materials::Get("tile0_3x1");
    cap.sortingOrder = -1;
    auto& look = root.AddComponent<ChangeTile>();
    look.meshRenderer = Ref<Renderer>(&body);
    look.meshRenderer3 = Ref<Renderer>(&cap);
}

// Kind runs from 1 to 4 and picks kLongTail[kind - 1]; another value would read outside the array.
// The build function keeps its own copies of the length and the material pointer, since it runs
// after this call has returned. The four kinds share one material, so recolouring it reaches every
// tail.
Template LongTemplate(int kind, const std::shared_ptr<Material>& longLook) {
    const float tail = kLongTail[kind - 1];
    return {"LongCube" + std::to_string(kind),
            [tail, longLook](SceneObject& root) {
                // The head brings the only collider, so the tail is drawn but not judged. For kind
                // 1 the tail is 0.88 long and centred at y 0.52, running from the head's far edge
                // at 0.08 to 0.96.
                BuildHead(root);
                // The tail runs up the lane behind the head, a glowing rail of the skin's long look.
                Box(root, "Tail", {0.f, kTileDepth * 0.5f + tail * 0.5f, 0.025f},
                    {kTileWidth * 0.42f, tail, 0.05f}, longLook, -1);
                Box(root, "TailEnd", {0.f, kTileDepth * 0.5f + tail, 0.03f}, {kTileWidth * 0.6f, 0.035f, 0.06f},
                    longLook, -1);
            },
            true};
}

// The slab and bar are 1.3 wide, the lane's full width at its widest. The layer is what tells an
// end marker from a loop marker, as the shape is the same for both.
void BuildMarker(SceneObject& root, int layer, const char* material, Color glow) {
    root.layer = layer;
    JudgedSlab(root, 1.3f);
    Box(root, "Bar", {0.f, 0.f, 0.012f}, {1.3f, 0.05f, 0.024f}, Materials::Get(material));
    SceneObject& light = root.CreateChild("Light");
    light.transform().localPosition = {0.f, 0.f, 0.03f};
    auto& halo = light.AddComponent<QuadRenderer>();
    halo.material = PlayLooks::Glow(glow);
    halo.size = {1.6f, 0.5f};
    halo.sortingOrder = -2;
}

// The root gets neither collider nor layer of its own: each coin and the finish gate carry theirs,
// so they are met one by one.
void BuildCoinRun(SceneObject& root) {
    for (int k = 0; k < kCoins; ++k) {
        SceneObject& coin = root.CreateChild("Coin" + std::to_string(k));
        coin.layer = PlayLayers::kCoin;
        // A gentle wave across the middle of the lane, always inside the narrowest lane's reach.
        const float x = kCoinSwing * std::sin(static_cast<float>(k) * 0.75f);
        coin.transform().localPosition = {x, static_cast<float>(k) * kCoinSpacing, 0.f};
        JudgedSlab(coin, 0.12f);
        auto& gem = Box(coin, "Gem", {0.f, 0.f, 0.09f}, {0.075f, 0.075f, 0.075f}, Materials::Get("coin"), 2);
        // The turn is applied to the gem child alone, which leaves the coin's slab square to the
        // lane.
        gem.gameObject().transform().localRotation = Quaternion::Euler(0.f, 45.f, 45.f);
        SceneObject& glow = coin.CreateChild("Glow");
        glow.transform().localPosition = {0.f, 0.f, 0.09f};
        auto& g = glow.AddComponent<SpriteRenderer>();
        g.material = PlayLooks::Glow(Color::Hex(0xffd23d, 0.8f));
        g.size = {0.26f, 0.26f};
        auto& spin = coin.AddComponent<Animator>();
        spin.AddClip("Idle", AnimationClip::Pulse(0.12f, 0.6f, Color::Hex(0xfff3b0), 0.4f));
        spin.SetBool("Idle", true);
    }
    // The finish gate after the last coin.
    SceneObject& finish = root.CreateChild("Finish");
    finish.layer = PlayLayers::kRealEnd;
    // Twelve coins put the last one at y 4.95 and the gate at 12 × 0.45 + 0.6 = 6.0, a little over
    // two coin gaps further on.
    finish.transform().localPosition = {0.f, static_cast<float>(kCoins) * kCoinSpacing + 0.6f, 0.f};
    JudgedSlab(finish, 1.3f);
    const auto gate = PlayLooks::Finish();
    Box(finish, "Bar", {0.f, 0.f, 0.5f}, {1.34f, 0.06f, 0.06f}, gate, 3);
    Box(finish, "PostL", {-0.67f, 0.f, 0.25f}, {0.06f, 0.06f, 0.5f}, gate, 3);
    Box(finish, "PostR", {0.67f, 0.f, 0.25f}, {0.06f, 0.06f, 0.5f}, gate, 3);
    Box(finish, "Line", {0.f, 0.f, 0.01f}, {1.3f, 0.05f, 0.02f}, gate, 3);
}

void BuildTrail(SceneObject& root) {
    auto& head = root.AddComponent<SpriteRenderer>();
    head.material = PlayLooks::Glow(Color::Hex(0x7ff4ff, 0.95f));
    head.size = {0.22f, 0.22f};
    auto& sparks = root.CreateChild("Sparks").AddComponent<ParticleSystem>();
    sparks.material = PlayLooks::Spark();
    sparks.maxParticles = 48;
    sparks.burst = 0;
    // At 40 sparks a second living at most 0.45 s, about 18 are alive at once, well under the cap
    // of 48.
    sparks.rate = 40.f;
    sparks.loop = true;
    sparks.playOnEnable = true;
    sparks.lifetime = {0.25f, 0.45f};
    sparks.startSpeed = {0.05f, 0.2f};
    sparks.startSize = {0.03f, 0.06f};
    sparks.gravity = {};
    root.AddComponent<MovingTrail>().time = kTrailTime;
}

}  // namespace

const PlayTemplates& PlayTemplates::Get() {
    static const PlayTemplates t = [] {
        PlayTemplates p;
        // The material has to exist before the LongTemplate calls below, because each build
        // function copies the pointer at that moment.
        p.longLook = std::make_shared<Material>("LongTile", Color::Hex(0x2de2ff));
        p.longLook->glow = 1.f;
        p.cube = {"Cube", BuildHead, true};
        p.long1Cube = LongTemplate(1, p.longLook);
        p.long2Cube = LongTemplate(2, p.longLook);
        p.long3Cube = LongTemplate(3, p.longLook);
        p.long4Cube = LongTemplate(4, p.longLook);
        // Judged like any tile, so it places the next note, but nothing of it is drawn.
        p.inviCube = {"InviCube",
                      [](SceneObject& root) {
                          root.layer = PlayLayers::kNote;
                          JudgedSlab(root, kTileWidth);
                      },
                      true};
        p.endCube = {"EndCube",
                     [](SceneObject& root) {
                         BuildMarker(root, PlayLayers::kEnd, "end_marker", Color::Hex(0xff3df5, 0.7f));
                     },
                     true};
        p.nextCube = {"NextCube",
                      [](SceneObject& root) {
                          BuildMarker(root, PlayLayers::kNext, "loop_marker", Color::Hex(0x3dffc0, 0.7f));
                      },
                      true};
        p.coinContainer = {"CoinContainer", BuildCoinRun, true};
        p.trail = {"Trail", BuildTrail, true};
        return p;
    }();
    return t;
}

void RegisterPlayPools() {
    const PlayTemplates& t = PlayTemplates::Get();
    // The pools are the start-up list of a pool manager placed with the scene: the first such
    // manager becomes the run's; a later copy hands its list over (templates already pooled are
    // skipped) and removes itself.
    SceneObject& holder = SceneObject::Create("PoolManager");
    // Inactive while the mode and the list are filled in, so the manager first becomes active with
    // its list complete.
    holder.SetActive(false);
    auto& pools = holder.AddComponent<GameCommon::PoolManager>();
    pools.startupPoolMode = GameCommon::StartupPoolMode::AtCreation;
    // Each entry is a copy count and a template address. kLongPool applies to each long kind,
    // making 4 × 6 = 24 long tiles. The addresses stay valid because the table is a static.
    pools.startupPools = {{kSinglePool, &t.cube},         {kLongPool, &t.long1Cube},  {kLongPool, &t.long2Cube},
                          {kLongPool, &t.long3Cube},      {kLongPool, &t.long4Cube},  {kInvisiblePool, &t.inviCube},
                          {kEndPool, &t.endCube},         {kNextPool, &t.nextCube},   {kCoinRunPool, &t.coinContainer},
                          {kTrailPool, &t.trail}};
    holder.SetActive(true);
}
