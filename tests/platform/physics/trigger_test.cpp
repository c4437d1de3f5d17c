#include <gtest/gtest.h>

#include <vector>

#include "platform/core/component.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "support/world_fixture.h"

using namespace Engine;

namespace {
class Recorder : public Component {
public:
    std::vector<std::string> entered;
    bool deactivateOther = false;
    void OnTriggerEnter(Collider& other) override {
        entered.push_back(other.gameObject().name);
        if (deactivateOther) other.gameObject().SetActive(false);
    }
};
// Moves its object down the lane at a fixed speed, like the lane container.
class Mover : public Component {
public:
    float speed = 0;
    void Update() override { transform().localPosition.y -= speed * Time::deltaTime(); }
};

struct Scene {
    Recorder* box;
    Mover* lane;
};
Scene BuildLane(int tiles, float spacing) {
    auto& check = SceneObject::Create("CheckBox");
    auto& c = check.AddComponent<Collider>();
    c.isTrigger = true;
    c.size = {2, 0.1f, 1};
    c.triggerMask = LayerBit(8);
    auto& rec = check.AddComponent<Recorder>();
    auto& lane = SceneObject::Create("Lane");
    auto& mover = lane.AddComponent<Mover>();
    for (int i = 0; i < tiles; ++i) {
        auto& t = lane.CreateChild("tile" + std::to_string(i));
        t.layer = 8;
        t.transform().localPosition = {0, 1 + spacing * i, 0};
        t.AddComponent<Collider>().size = {0.2f, 0.1f, 0.2f};
    }
    auto& other = lane.CreateChild("decoration");
    other.layer = 3;
    other.transform().localPosition = {0, 1, 0};
    other.AddComponent<Collider>();
    return {&rec, &mover};
}
}  // namespace

class TriggerTest : public WorldTest {};

TEST_F(TriggerTest, FastLaneAndHitchesNeverSkipATile) {
    // 3x speed with a 300 ms hitch: the lane moves 0.9 units in one step, far more than a tile.
    auto s = BuildLane(10, 0.25f);
    s.lane->speed = 3.f;
    s.box->deactivateOther = true;
    const double steps[] = {1 / 60.0, 0.3, 1 / 144.0, 0.04, 0.3, 0.004};
    for (int i = 0; i < 60; ++i) World::Step(steps[i % 6]);
    ASSERT_EQ(s.box->entered.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(s.box->entered[i], "tile" + std::to_string(i));
}

TEST_F(TriggerTest, EnterIsReportedOnceAndLayersOutsideTheMaskAreIgnored) {
    auto s = BuildLane(1, 0);
    s.lane->speed = 0.5f;
    RunFor(4);
    EXPECT_EQ(s.box->entered, std::vector<std::string>{"tile0"});
}

TEST_F(TriggerTest, ObjectPlacedThisFrameIsNotSweptFromWhereItWas) {
    // A pooled tile returned at the hit line and placed far up the lane must not "pass" the box.
    auto s = BuildLane(1, 0);
    Frames(1);
    auto& tile = *SceneManager::GetActiveScene().Find("Lane/tile0");
    tile.SetActive(false);
    tile.transform().localPosition = {0, 0, 0};
    tile.SetActive(true);
    tile.transform().localPosition = {0, 50, 0};
    Frames(1);
    EXPECT_TRUE(s.box->entered.empty());
    // A tile that is really moved across the box in one step is still seen.
    tile.transform().localPosition = {0, -50, 0};
    Frames(1);
    EXPECT_EQ(s.box->entered, std::vector<std::string>{"tile0"});
}
