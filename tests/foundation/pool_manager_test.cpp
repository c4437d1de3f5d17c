/*
 * Follows pooled copies of a template from creation through Spawn and Recycle to destruction,
 * using the free-standing pool calls and the PoolManager behind them. Resting copies are inactive
 * children of the manager; spawning moves one into the active scene or under a given parent, and
 * returning brings it back. TileMark gives each copy a serial when it first wakes, which tells a
 * reused copy from a new one. Other tests cover the moment at which start-up pools are made, what
 * happens when a second manager appears, and how pools outlast a scene load.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/object_pool_extensions.h"
#include "foundation/pool_manager.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/template_object.h"
#include "platform/core/world.h"
#include "support/world_fixture.h"

using namespace GameCommon;
using Engine::LogCapture;
using Engine::Quaternion;
using Engine::Ref;
using Engine::SceneManager;
using Engine::SceneObject;
using Engine::Vector3;

namespace {
// Counts its wake-ups so a test can tell a reused copy from a new one.
class TileMark : public Engine::Component {
public:
    static inline int made = 0;
    int serial = 0;
    int enables = 0;
    // Runs at the first activation and not when the copy is made, so a copy that has only rested
    // in the pool has serial 0 and is not counted in made.
    void Awake() override { serial = ++made; }
    void OnEnable() override { ++enables; }
};
struct PoolSidecar : Engine::Component {};

const Engine::Template kTile{"Tile", [](SceneObject& obj) { obj.AddComponent<TileMark>(); }};
const Engine::Template kCoin{"Coin", [](SceneObject& obj) { obj.AddComponent<TileMark>(); }};
// Builds an object without TileMark, for the case where a component template does not find its
// component.
const Engine::Template kBare{"Bare", nullptr};

class PoolManagerTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The counter is static, so without the reset serials would carry on from the previous
        // test.
        TileMark::made = 0;
        SceneManager::Register(1, {"Menu", nullptr, {}});
        SceneManager::Register(2, {"Play", nullptr, {}});
    }
    // A manager placed in the scene, configured before it wakes, with a second component beside it.
    static PoolManager& PlaceManager(StartupPoolMode mode, std::vector<StartupPool> pools) {
        auto& obj = SceneObject::Create("Pool");
        // Kept inactive while it is set up: on an active object the manager would wake as soon as
        // it is added, before its mode and list are filled in.
        obj.SetActive(false);
        auto& manager = obj.AddComponent<PoolManager>();
        obj.AddComponent<PoolSidecar>();
        manager.startupPoolMode = mode;
        manager.startupPools = std::move(pools);
        obj.SetActive(true);
        // If another manager already exists, this one has been destroyed by now, so the reference
        // is not proof of a live manager.
        return manager;
    }
    // Skips destroyed children, so the sizes compared in the tests count live copies only.
    static std::vector<SceneObject*> ChildrenOf(const SceneObject& obj) {
        std::vector<SceneObject*> out;
        for (const auto& c : obj.children())
            if (c->IsAlive()) out.push_back(c.get());
        return out;
    }
};
}  // namespace

TEST_F(PoolManagerTest, StartupPoolOfFiveHandsOutItsCopiesInCreationOrderThenANewOne) {
    PoolManager& manager = PlaceManager(StartupPoolMode::AtCreation, {{5, &kTile}});
    // Noted before any spawn, because copies leave the manager as they are handed out and their
    // order could no longer be read from it.
    const std::vector<SceneObject*> pooled = ChildrenOf(manager.gameObject());
    ASSERT_EQ(pooled.size(), 5u);
    for (SceneObject* copy : pooled) {
        EXPECT_FALSE(copy->activeSelf());
        EXPECT_EQ(copy->name, "Tile");
    }
    // Filling the pool wakes no copy, since they are created inactive.
    EXPECT_EQ(TileMark::made, 0);

    std::vector<SceneObject*> spawned;
    // Six spawns from a pool of five: the sixth finds it empty and gets a new copy, which is
    // tracked as spawned like the others.
    for (int i = 0; i < 6; ++i) spawned.push_back(&ObjectPoolExtensions::Spawn(kTile));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(spawned[i], pooled[i]) << i;
    for (SceneObject* copy : pooled) EXPECT_NE(spawned[5], copy);
    for (SceneObject* copy : spawned) {
        EXPECT_TRUE(copy->activeInHierarchy());
        EXPECT_EQ(copy->parent(), nullptr);
        EXPECT_EQ(copy->scene(), &SceneManager::GetActiveScene());
        EXPECT_TRUE(ObjectPoolExtensions::IsSpawned(copy));
    }
    // Spawned copies have moved out from under the manager into the active scene.
    EXPECT_TRUE(ChildrenOf(manager.gameObject()).empty());
    EXPECT_EQ(ObjectPoolExtensions::CountSpawned(kTile), 6);
}

TEST_F(PoolManagerTest, ReturnedCopyComesBackActiveUnderItsNewParentWithTheNewPlacement) {
    PoolManager& manager = PlaceManager(StartupPoolMode::AtCreation, {{1, &kTile}});
    auto& laneA = SceneObject::Create("LaneA");
    // The doubled scale here and the offset of LaneB would show up in the copy's local values if
    // moving it between parents preserved its world placement.
    laneA.transform().localScale = {2, 2, 2};
    auto& laneB = SceneObject::Create("LaneB");
    laneB.transform().localPosition = {0, 10, 0};

    SceneObject& copy = ObjectPoolExtensions::Spawn(kTile, &laneA.transform(), {1, 2, 3});
    // Leaves a rotation behind that the next spawn has to clear.
    copy.transform().localRotation = Quaternion::Euler(0, 0, 45);
    const int serial = copy.GetComponent<TileMark>()->serial;

    LogCapture log;
    ObjectPoolExtensions::Recycle(&copy);
    ASSERT_EQ(log.Lines().size(), 1u);
    // Compared letter for letter, so this text and the logged one must change together.
    EXPECT_EQ(log.Lines()[0].text, "Recyvle");
    EXPECT_EQ(log.Lines()[0].level, Engine::LogLevel::Debug);
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_EQ(copy.parent(), &manager.gameObject());
    EXPECT_FALSE(ObjectPoolExtensions::IsSpawned(&copy));
    EXPECT_EQ(ObjectPoolExtensions::CountPooled(kTile), 1);

    SceneObject& again = ObjectPoolExtensions::Spawn(kTile, &laneB.transform());
    EXPECT_EQ(&again, &copy);
    EXPECT_TRUE(again.activeInHierarchy());
    EXPECT_EQ(again.parent(), &laneB);
    EXPECT_EQ(again.transform().localPosition, Vector3(0, 0, 0));
    EXPECT_EQ(again.transform().localRotation, Quaternion::Identity());
    // The scale it was made with, as a fresh copy would have it.
    EXPECT_EQ(again.transform().localScale, Vector3(1, 1, 1));
    EXPECT_EQ(again.GetComponent<TileMark>()->serial, serial);
    // One for each spawn, while the unchanged serial shows that Awake ran once.
    EXPECT_EQ(again.GetComponent<TileMark>()->enables, 2);
}

TEST_F(PoolManagerTest, ReturningTwicePoolsThenDestroysAndTheNextSpawnSkipsTheDestroyedEntry) {
    // A size of 0 makes no copies but does create the pool, so copies of this template are tracked
    // and can be returned.
    PlaceManager(StartupPoolMode::AtCreation, {{0, &kTile}});
    SceneObject& copy = ObjectPoolExtensions::Spawn(kTile);
    Ref<SceneObject> ref(copy);
    LogCapture log;
    ObjectPoolExtensions::Recycle(&copy);
    // After the first return the copy no longer counts as spawned, so the second treats it like an
    // object without a pool and destroys it. That path does not log the message, hence one line
    // and not two.
    ObjectPoolExtensions::Recycle(&copy);
    EXPECT_EQ(log.Count("Recyvle"), 1);
    EXPECT_FALSE(ref);
    // The destroyed copy is not counted, even though it was put into the pool before.
    EXPECT_EQ(ObjectPoolExtensions::CountPooled(kTile), 0);

    SceneObject& next = ObjectPoolExtensions::Spawn(kTile);
    EXPECT_TRUE(next.IsAlive());
    EXPECT_TRUE(next.activeInHierarchy());
    // The first copy had serial 1, so 2 means that a new one was made instead of the dead one
    // being handed out.
    EXPECT_EQ(next.GetComponent<TileMark>()->serial, 2);
    // The earlier destruction must not reach the new copy once a frame has run.
    Frames(1);
    EXPECT_TRUE(next.IsAlive());
}

TEST_F(PoolManagerTest, TemplateWithoutAPoolMakesFreshCopiesAndReturningDestroysThem) {
    // Only coins get a pool, so tiles are neither tracked nor kept.
    PlaceManager(StartupPoolMode::AtCreation, {{2, &kCoin}});
    SceneObject& first = ObjectPoolExtensions::Spawn(kTile);
    EXPECT_TRUE(first.activeInHierarchy());
    EXPECT_FALSE(ObjectPoolExtensions::IsSpawned(&first));
    Ref<SceneObject> ref(first);
    LogCapture log;
    ObjectPoolExtensions::Recycle(&first);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(log.Contains("Recyvle"));
    EXPECT_EQ(ObjectPoolExtensions::CountPooled(kTile), 0);
    EXPECT_NE(&ObjectPoolExtensions::Spawn(kTile), &first);
    // Both coins are still resting: spawning and returning tiles did not touch the other pool.
    EXPECT_EQ(ObjectPoolExtensions::CountAllPooled(), 2);
}

TEST_F(PoolManagerTest, ReturningNothingOrADestroyedObjectLogsAndChangesNothing) {
    PlaceManager(StartupPoolMode::AtCreation, {{1, &kTile}});
    SceneObject& copy = ObjectPoolExtensions::Spawn(kTile);
    // Destroyed while out, without being returned. The pointer is still passed to Recycle below,
    // which must recognise it as dead.
    Engine::World::Destroy(copy);
    LogCapture log;
    ObjectPoolExtensions::Recycle(static_cast<SceneObject*>(nullptr));
    ObjectPoolExtensions::Recycle(&copy);
    // A null component pointer picks the component overload; it logs the same error as the object
    // version, which makes three.
    ObjectPoolExtensions::Recycle(static_cast<TileMark*>(nullptr));
    EXPECT_EQ(log.Count("NullReference key on Recycle"), 3);
    for (const auto& line : log.Lines()) EXPECT_EQ(line.level, Engine::LogLevel::Error);
    EXPECT_EQ(ObjectPoolExtensions::CountPooled(kTile), 0);
    EXPECT_EQ(ObjectPoolExtensions::CountSpawned(kTile), 0);
}

TEST_F(PoolManagerTest, StartupPoolsAreMadeWhenTheModeSays) {
    struct Case {
        StartupPoolMode mode;
        // Copies resting in the tile pool at three moments: after placement, after the frames, and
        // after the explicit calls.
        int atCreation, afterFirstFrame, afterManualCall;
    };
    const Case cases[] = {
        {StartupPoolMode::AtCreation, 3, 3, 3},
        {StartupPoolMode::BeforeFirstFrame, 0, 3, 3},
        {StartupPoolMode::CallManually, 0, 0, 3},
    };
    for (const Case& c : cases) {
        Engine::World::Shutdown();
        Engine::World::Boot();
        // The entry without a template is skipped, which is why three children are expected at the
        // end and not four.
        PoolManager& manager = PlaceManager(c.mode, {{3, &kTile}, {1, nullptr}});
        const int mode = static_cast<int>(c.mode);
        EXPECT_EQ(ObjectPoolExtensions::CountPooled(kTile), c.atCreation) << mode;
        Frames(2);
        EXPECT_EQ(ObjectPoolExtensions::CountPooled(kTile), c.afterFirstFrame) << mode;
        PoolManager::CreateStartupPools();
        // The second call, this time naming the manager, must add nothing: start-up pools are made
        // once, whichever way they are triggered.
        PoolManager::CreateStartupPools(manager);
        EXPECT_EQ(ObjectPoolExtensions::CountPooled(kTile), c.afterManualCall) << mode;
        EXPECT_EQ(ChildrenOf(manager.gameObject()).size(), 3u) << mode;
    }
}

TEST_F(PoolManagerTest, SecondManagerHandsItsStartupListToTheFirstAndRemovesItsWholeObject) {
    for (StartupPoolMode mode :
         {StartupPoolMode::AtCreation, StartupPoolMode::BeforeFirstFrame, StartupPoolMode::CallManually}) {
        Engine::World::Shutdown();
        Engine::World::Boot();
        PoolManager& first = PlaceManager(StartupPoolMode::AtCreation, {{2, &kCoin}});
        // The first manager outlives this load, so the one placed next is a duplicate.
        SceneManager::LoadScene(2);
        // The duplicate asks for five coins, but a coin pool exists, so its size stays at 2. Only
        // the three tiles are new, giving 3 + 2 = 5 children.
        PoolManager& second = PlaceManager(mode, {{3, &kTile}, {5, &kCoin}});
        Ref<SceneObject> secondObj(second.gameObject());
        const int m = static_cast<int>(mode);
        // The duplicate is gone as soon as it has woken, together with the second component on its
        // object.
        EXPECT_FALSE(secondObj) << m;
        EXPECT_EQ(SceneManager::GetActiveScene().Find("Pool"), nullptr) << m;
        EXPECT_EQ(PoolManager::Instance(), &first) << m;
        // The first manager is past its own start-up pools, so the copy's entries are made now.
        EXPECT_EQ(ObjectPoolExtensions::CountPooled(kTile), 3) << m;
        EXPECT_EQ(ObjectPoolExtensions::CountPooled(kCoin), 2) << m;
        EXPECT_EQ(ChildrenOf(first.gameObject()).size(), 5u) << m;
    }
}

TEST_F(PoolManagerTest, ListHandedToAManagerThatHasNotMadeItsPoolsYetWaitsForIt) {
    PoolManager& first = PlaceManager(StartupPoolMode::CallManually, {{2, &kCoin}});
    PlaceManager(StartupPoolMode::BeforeFirstFrame, {{3, &kTile}});
    Frames(1);
    // The duplicate's own mode is not carried over: its list follows the first manager, which
    // waits for the explicit call, so the frame makes nothing.
    EXPECT_EQ(ObjectPoolExtensions::CountAllPooled(), 0);
    // The handed-over entry has been added to the first manager's list, beside the coins.
    EXPECT_EQ(first.startupPools.size(), 2u);
    PoolManager::CreateStartupPools();
    EXPECT_EQ(ObjectPoolExtensions::CountPooled(kCoin), 2);
    EXPECT_EQ(ObjectPoolExtensions::CountPooled(kTile), 3);
}

TEST_F(PoolManagerTest, ManagerCreatesItselfOnFirstUseAndKeepsItsPoolsAcrossSceneLoads) {
    SceneManager::LoadScene(1);
    LogCapture log;
    ObjectPoolExtensions::CreatePool(kTile, 2);
    EXPECT_EQ(log.Count("[Singleton] Class PoolManager not found! Create empty instance"), 1);
    PoolManager* manager = PoolManager::Instance();
    // Living in the persistent scene is what keeps the manager and its resting copies through a
    // load.
    EXPECT_EQ(manager->gameObject().scene(), &SceneManager::PersistentScene());

    SceneObject& kept = ObjectPoolExtensions::Spawn(kTile);
    // Takes the second pooled copy, so both are out with serials 1 and 2; only the other one is
    // returned before the load.
    Ref<SceneObject> left(ObjectPoolExtensions::Spawn(kTile));
    ObjectPoolExtensions::Recycle(&kept);
    SceneManager::LoadScene(2);
    Frames(1);
    // The copy still out went with its scene; the returned one waits under the manager.
    EXPECT_FALSE(left);
    EXPECT_EQ(ObjectPoolExtensions::CountSpawned(kTile), 0);
    EXPECT_EQ(ObjectPoolExtensions::CountPooled(kTile), 1);
    EXPECT_EQ(&ObjectPoolExtensions::Spawn(kTile), &kept);
    EXPECT_EQ(kept.scene(), &SceneManager::GetActiveScene());
    // The returned copy is out again and the pool is empty, so this spawn makes a new tile, the
    // third to wake.
    EXPECT_EQ(ObjectPoolExtensions::Spawn(kTile).GetComponent<TileMark>()->serial, 3);
    EXPECT_EQ(PoolManager::Instance(), manager);
    // The one message from the first use; the load did not make a second manager necessary.
    EXPECT_EQ(log.Count("not found"), 1);
}

TEST_F(PoolManagerTest, ComponentTemplateSpawnsAndReturnsThroughItsComponent) {
    // Wraps the template so that Spawn hands back the copy's TileMark and Recycle accepts it,
    // while the pool still holds whole objects.
    const ComponentTemplate<TileMark> tile(kTile);
    ObjectPoolExtensions::CreatePool(tile, 1);
    auto& canvas = SceneObject::Create("Canvas");
    TileMark* mark = ObjectPoolExtensions::Spawn(tile, &canvas.transform(), {4, 5, 0});
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->gameObject().parent(), &canvas);
    EXPECT_EQ(mark->transform().localPosition, Vector3(4, 5, 0));
    EXPECT_TRUE(ObjectPoolExtensions::IsSpawned(mark));

    ObjectPoolExtensions::Recycle(mark);
    EXPECT_EQ(ObjectPoolExtensions::CountPooled(tile), 1);
    TileMark* again = ObjectPoolExtensions::Spawn(tile);
    // The same component comes back because the same object was reused.
    EXPECT_EQ(again, mark);
    EXPECT_EQ(again->gameObject().parent(), nullptr);

    LogCapture log;
    // The copy has no TileMark, so the result is null and a message names the template; the empty
    // template below also yields null.
    EXPECT_EQ(ObjectPoolExtensions::Spawn(ComponentTemplate<TileMark>(kBare)), nullptr);
    EXPECT_TRUE(log.Contains("Spawned 'Bare' has no TileMark"));
    EXPECT_EQ(ObjectPoolExtensions::Spawn(ComponentTemplate<TileMark>()), nullptr);
}

TEST_F(PoolManagerTest, BulkOperationsTouchOnlyLiveCopiesOfTheirTemplate) {
    PlaceManager(StartupPoolMode::AtCreation, {{3, &kTile}, {2, &kCoin}});
    std::vector<SceneObject*> tiles;
    for (int i = 0; i < 3; ++i) tiles.push_back(&ObjectPoolExtensions::Spawn(kTile));
    SceneObject& coin = ObjectPoolExtensions::Spawn(kCoin);
    // Leaves two live tiles out of three; the queries and bulk calls below have to pass over this
    // one.
    Engine::World::Destroy(*tiles[2]);

    std::vector<SceneObject*> list{&coin};
    // With true the results are appended, so the coin already in the list plus two tiles make 3.
    // The next call omits it and starts from an empty list, giving 2.
    EXPECT_EQ(ObjectPoolExtensions::GetSpawned(kTile, list, true).size(), 3u);
    EXPECT_EQ(ObjectPoolExtensions::GetSpawned(kTile, list).size(), 2u);
    EXPECT_EQ(ObjectPoolExtensions::CountSpawned(kTile), 2);

    ObjectPoolExtensions::RecycleAll(kTile);
    EXPECT_EQ(ObjectPoolExtensions::CountSpawned(kTile), 0);
    // Two and not three, as the destroyed tile cannot return.
    EXPECT_EQ(ObjectPoolExtensions::CountPooled(kTile), 2);
    EXPECT_TRUE(ObjectPoolExtensions::IsSpawned(&coin));
    std::vector<TileMark*> marks;
    EXPECT_EQ(ObjectPoolExtensions::GetPooled(ComponentTemplate<TileMark>(kTile), marks).size(), 2u);

    // Puts one tile out and leaves one resting, so DestroyAll has both kinds to remove.
    ObjectPoolExtensions::Spawn(kTile);
    ObjectPoolExtensions::DestroyAll(kTile);
    EXPECT_EQ(ObjectPoolExtensions::CountPooled(kTile), 0);
    EXPECT_EQ(ObjectPoolExtensions::CountSpawned(kTile), 0);
    // The second coin is still resting; the first is out and enters the pool with the RecycleAll
    // below.
    EXPECT_EQ(ObjectPoolExtensions::CountAllPooled(), 1);

    ObjectPoolExtensions::RecycleAll();
    EXPECT_EQ(ObjectPoolExtensions::CountAllPooled(), 2);
    ObjectPoolExtensions::DestroyPooled(kCoin);
    EXPECT_EQ(ObjectPoolExtensions::CountAllPooled(), 0);
    // The pools stay: a return still pools.
    ObjectPoolExtensions::Recycle(&ObjectPoolExtensions::Spawn(kCoin));
    EXPECT_EQ(ObjectPoolExtensions::CountPooled(kCoin), 1);
}
