/*
 * Checks when component hooks run as objects are created, activated, reparented, copied from
 * templates and destroyed. A probe component appends "name:Hook" strings to one shared log, and
 * the tests step the world by whole frames and compare that log with an exact expected sequence.
 * Because the comparisons are exact, the log is emptied before each test and again between the
 * phases of a test. Two more components disturb the frame from inside Update, one by destroying
 * and creating objects and one by throwing.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/template_object.h"
#include "support/world_fixture.h"

using namespace Engine;

namespace {
// One log for all probes, so the order of calls between different objects can be checked as well
// as the order within one.
std::vector<std::string> g_calls;

// Records which hooks ran, in which order, tagged with the object's name.
class Counting : public Component {
public:
    // The name is read when the hook runs, so gameObject() must still be usable inside OnDisable
    // and OnDestroy.
    std::string tag() const { return gameObject().name; }
    void Awake() override { g_calls.push_back(tag() + ":Awake"); }
    void OnEnable() override { g_calls.push_back(tag() + ":OnEnable"); }
    void Start() override { g_calls.push_back(tag() + ":Start"); }
    void Update() override { g_calls.push_back(tag() + ":Update"); }
    void LateUpdate() override { g_calls.push_back(tag() + ":LateUpdate"); }
    void OnDisable() override { g_calls.push_back(tag() + ":OnDisable"); }
    void OnDestroy() override { g_calls.push_back(tag() + ":OnDestroy"); }
};

class LifecycleTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Cleared after the base set-up, so hook calls made while that runs are dropped too.
        g_calls.clear();
    }
};
}  // namespace

TEST_F(LifecycleTest, HooksRunInOrderAcrossFramesAndDestroy) {
    auto& obj = SceneObject::Create("a");
    obj.AddComponent<Counting>();
    // No frame has run yet: Awake and OnEnable are expected from within AddComponent, while Start
    // waits for the first frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    Frames(2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate",
                                                 "a:Update", "a:LateUpdate"}));
    g_calls.clear();
    World::Destroy(obj);
    // Compared before the next frame, so both hooks must run inside Destroy itself and not at the
    // end of a frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:OnDisable", "a:OnDestroy"}));
    g_calls.clear();
    // One more frame shows that the dead component gets no late Update.
    Frames(1);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(LifecycleTest, ComponentOnInactiveObjectWakesWhenFirstActivated) {
    auto& obj = SceneObject::Create("b");
    obj.SetActive(false);
    obj.AddComponent<Counting>();
    Frames(1);
    EXPECT_TRUE(g_calls.empty());
    obj.SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:Awake", "b:OnEnable"}));
    // Switching off and on before any active frame adds an OnDisable and OnEnable pair, but must
    // neither repeat Awake nor lose the pending Start.
    obj.SetActive(false);
    obj.SetActive(true);
    Frames(1);
    // Awake once; Start once, before the first Update.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:Awake", "b:OnEnable", "b:OnDisable", "b:OnEnable", "b:Start",
                                                 "b:Update", "b:LateUpdate"}));
}

TEST_F(LifecycleTest, ParentDeactivationReachesChildrenAndStartRunsInCreationOrder) {
    auto& p = SceneObject::Create("p");
    auto& c = p.CreateChild("c");
    // The child gets its component first, so creation order (c, p) differs from hierarchy order
    // (p, c) and the checks below can tell the two apart.
    c.AddComponent<Counting>();
    p.AddComponent<Counting>();
    Frames(1);
    // Entries 0 to 3 are the Awake and OnEnable calls of c and then p, so the calls made by the
    // frame begin at index 4.
    EXPECT_EQ(g_calls[4], "c:Start");
    EXPECT_EQ(g_calls[5], "p:Start");
    g_calls.clear();
    p.SetActive(false);
    // The child's own flag stays set; it is inactive just because its parent is.
    EXPECT_TRUE(c.activeSelf());
    EXPECT_FALSE(c.activeInHierarchy());
    // Disabling goes down the hierarchy, parent first, although c's component was created before
    // p's.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p:OnDisable", "c:OnDisable"}));
}

TEST_F(LifecycleTest, RefReadsNullOnceTargetIsDestroyed) {
    auto& obj = SceneObject::Create("r");
    auto& comp = obj.AddComponent<Counting>();
    Ref<SceneObject> ro(obj);
    Ref<Counting> rc(comp);
    ASSERT_TRUE(ro && rc);
    World::Destroy(obj);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc);
    EXPECT_EQ(SceneManager::GetActiveScene().Find("r"), nullptr);
    // Asked again after a frame, so the null reading must also outlast whatever the frame does
    // with the dead object.
    Frames(1);
    EXPECT_FALSE(ro);
}

namespace {
// Destroys a sibling and spawns a new object from inside Update.
class Mutator : public Component {
public:
    SceneObject* victim = nullptr;
    int updates = 0;
    void Update() override {
        ++updates;
        if (victim) {
            World::Destroy(*victim);
            // Forgotten after the first use, so the destroy and spawn happen in one frame only and
            // the dead object is not touched again.
            victim = nullptr;
            SceneObject::Create("spawned").AddComponent<Counting>();
        }
    }
};
}  // namespace

TEST_F(LifecycleTest, DestroyingAndCreatingDuringUpdateIsSafe) {
    auto& m = SceneObject::Create("m").AddComponent<Mutator>();
    auto& v = SceneObject::Create("v");
    v.AddComponent<Counting>();
    // This frame gets the Start calls out of the way. The mutator was also created before the
    // victim, so its Update comes first and the victim's own Update is still due when it dies.
    Frames(1);
    m.victim = &v;
    g_calls.clear();
    Frames(1);
    // The victim's update in the same frame is skipped once it is dead; the new object starts
    // next frame, before its first update.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"v:OnDisable", "v:OnDestroy", "spawned:Awake", "spawned:OnEnable"}));
    g_calls.clear();
    Frames(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"spawned:Start", "spawned:Update", "spawned:LateUpdate"}));
}

namespace {
class Thrower : public Component {
public:
    int updates = 0;
    void Update() override {
        // Counted before the throw, so the number shows how often the hook was entered.
        ++updates;
        throw std::runtime_error("boom");
    }
};
}  // namespace

TEST_F(LifecycleTest, ExceptionInHookIsLoggedWithObjectNameAndFrameGoesOn) {
    LogCapture log;
    auto& bad = SceneObject::Create("Bad").AddComponent<Thrower>();
    SceneObject::Create("Good").AddComponent<Counting>();
    // A throwing component is neither disabled nor removed: three frames give three updates and
    // three log entries, and the other object still gets its three updates.
    Frames(3);
    EXPECT_EQ(bad.updates, 3);
    EXPECT_EQ(log.Count("Exception in"), 3);
    EXPECT_TRUE(log.Contains("'Bad'"));
    EXPECT_TRUE(log.Contains("boom"));
    int goodUpdates = 0;
    for (auto& c : g_calls) goodUpdates += c == "Good:Update";
    EXPECT_EQ(goodUpdates, 3);
}

TEST_F(LifecycleTest, TemplateCopiesWakeTogetherWithTheirActiveFlag) {
    // Name, function that builds the object, and active flag. The builder gives the root its
    // component before it makes the child, which matches the wake order expected below.
    Template t{"Tile", [](SceneObject& o) {
                   o.AddComponent<Counting>();
                   o.CreateChild("Glow").AddComponent<Counting>();
               }, true};
    auto& root = SceneObject::Create("Lane");
    auto& copy = Instantiate(t, &root.transform(), {0, 3, 0});
    EXPECT_EQ(copy.parent(), &root);
    EXPECT_EQ(copy.transform().position(), Vector3(0, 3, 0));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Tile:Awake", "Tile:OnEnable", "Glow:Awake", "Glow:OnEnable"}));
    g_calls.clear();
    Template hidden{"Hidden", [](SceneObject& o) { o.AddComponent<Counting>(); }, false};
    auto& h = Instantiate(hidden);
    // With the flag false the copy is built but stays inactive, so its component has not woken
    // yet.
    EXPECT_FALSE(h.activeSelf());
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(LifecycleTest, ReparentingKeepsWorldPositionAndFollowsParentActivity) {
    auto& a = SceneObject::Create("a");
    a.transform().localPosition = {1, 2, 0};
    a.transform().localScale = {2, 2, 2};
    auto& b = SceneObject::Create("b");
    b.transform().localPosition = {5, 5, 0};
    b.transform().SetParent(&a.transform());
    EXPECT_EQ(b.parent(), &a);
    EXPECT_NEAR(b.transform().position().x, 5, 1e-5);
    // The world x of 5 under a parent at x 1 with scale 2 becomes a local x of (5 - 1) / 2 = 2.
    EXPECT_NEAR(b.transform().localPosition.x, 2, 1e-5);
    a.SetActive(false);
    EXPECT_FALSE(b.activeInHierarchy());
    // Detaching works the other way round: the local y of 1.5 gives 1.5 * 2 + 2 = 5 again, and the
    // inactive parent no longer holds the object down.
    b.transform().SetParent(nullptr);
    EXPECT_TRUE(b.activeInHierarchy());
    EXPECT_NEAR(b.transform().position().y, 5, 1e-5);
}
