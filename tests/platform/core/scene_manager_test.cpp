/*
 * Checks scene switching: direct loads, asynchronous loads with progress, objects that survive a
 * switch, and loads of an unknown index. The fixture registers two small scenes whose build
 * functions each create one object with a counting component. Static counters then show how many
 * components started and how many were destroyed across the switch.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_manager.h"
#include "support/world_fixture.h"

using namespace Engine;

namespace {
class Marker : public Component {
public:
    // Static, so the counts outlive the components they count; the fixture resets them before each
    // test.
    static inline int destroyed = 0;
    static inline int started = 0;
    int value = 0;
    void Start() override { ++started; }
    void OnDestroy() override { ++destroyed; }
};
class SceneLoadTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Marker::destroyed = Marker::started = 0;
        // A scene is a name, a build function and a list of preparation steps. This one has none,
        // while the next has three empty steps that spread its asynchronous load over several
        // frames.
        SceneManager::Register(0, {"Intro", [] { SceneObject::Create("IntroThing").AddComponent<Marker>(); }, {}});
        SceneManager::Register(
            1, {"Menu", [] { SceneObject::Create("MenuThing").AddComponent<Marker>(); }, {[] {}, [] {}, [] {}}});
    }
};
}  // namespace

TEST_F(SceneLoadTest, AsyncLoadReportsProgressThenSwitchesAndStartsBeforeNextUpdate) {
    SceneManager::LoadScene(0);
    auto& keep = SceneObject::Create("Keeper");
    keep.AddComponent<Marker>().value = 7;
    SceneManager::DontDestroyOnLoad(keep);
    Frames(1);
    // The object built by the scene and the keeper.
    EXPECT_EQ(Marker::started, 2);

    auto op = SceneManager::LoadSceneAsync(1);
    std::vector<float> progress;
    while (!op->isDone) {
        Frames(1);
        progress.push_back(op->progress);
        // Turns a load that never finishes into a failure instead of an endless loop.
        ASSERT_LT(progress.size(), 20u);
    }
    // Several frames of preparation climbing to 0.9, then the switch.
    ASSERT_GE(progress.size(), 4u);
    // The last entry is left out, as it belongs to the switch and is checked below.
    for (size_t i = 1; i + 1 < progress.size(); ++i) EXPECT_LE(progress[i - 1], progress[i]);
    EXPECT_FLOAT_EQ(progress[progress.size() - 2], 0.9f);
    EXPECT_FLOAT_EQ(progress.back(), 1.f);

    EXPECT_EQ(SceneManager::GetActiveScene().name, "Menu");
    EXPECT_EQ(SceneManager::GetActiveScene().Find("IntroThing"), nullptr);
    EXPECT_NE(SceneManager::GetActiveScene().Find("MenuThing"), nullptr);
    // Only the marker of the old scene's object dies; the keeper's does not.
    EXPECT_EQ(Marker::destroyed, 1);
    Frames(1);
    // The new scene's object adds one to the earlier two, so the keeper has not started a second
    // time.
    EXPECT_EQ(Marker::started, 3);
    // The survivor is untouched and still found by type.
    auto* found = SceneManager::FindObjectOfType<Marker>();
    ASSERT_NE(found, nullptr);
    std::vector<Marker*> all;
    SceneManager::PersistentScene().roots()[0]->GetComponentsInChildren(all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->value, 7);
}

TEST_F(SceneLoadTest, ActivationCanBeHeldAtNinetyPercent) {
    auto op = SceneManager::LoadSceneAsync(1);
    op->allowSceneActivation = false;
    // More frames than the three preparation steps need, so the load is waiting for permission and
    // not still working.
    Frames(10);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone);
}

TEST_F(SceneLoadTest, UnregisteredSceneIsLoggedAndNothingChanges) {
    LogCapture log;
    SceneManager::LoadScene(0);
    // Index 9 was never registered, so the scene loaded just before must stay active.
    SceneManager::LoadScene(9);
    EXPECT_TRUE(log.Contains("build index 9"));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Intro");
}
