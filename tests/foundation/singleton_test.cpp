/*
 * Runs the singleton bases against live scenes and checks three things: what Instance() returns,
 * what gets logged and which objects remain. The fixture registers two small scenes, one with a
 * persistent Keeper and one with a scene-bound GameController, and the tests switch between them
 * to make managers vanish or meet a second copy of themselves. Static counters on the helper
 * classes record the order of waking. They outlive a single test, so they are reset before each
 * one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/class_name.h"
#include "foundation/event_dispatcher.h"
#include "foundation/singleton_bind.h"
#include "foundation/singleton_bind_alive.h"
#include "foundation/singleton_free_alive.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/template_object.h"
#include "platform/core/world.h"
#include "support/world_fixture.h"

using Engine::LogCapture;
using Engine::LogLevel;
using Engine::Ref;
using Engine::SceneManager;
using Engine::SceneObject;

namespace {
// Stands in for the chart player, which only exists in the play scene.
class GameController : public GameCommon::SingletonBind<GameController> {};

// A persistent manager with state, like the game state manager.
class Keeper : public GameCommon::SingletonBindAlive<Keeper> {
public:
    // Shared by all Keepers, so a hook run by a short-lived copy would still show after that copy
    // is gone.
    static inline int awakeHooks = 0;
    int coins = 0;

protected:
    void OnAwake() override {
        SingletonBindAlive::OnAwake();
        ++awakeHooks;
    }
};
struct Sidecar : Engine::Component {};

// Extends the creation step with its own work after the base step.
class Extending : public GameCommon::SingletonBindAlive<Extending> {
public:
    bool ownStepRan = false;

protected:
    // The base step registers the instance and has to stay in the override; Replacing shows what
    // happens without it.
    void CreationStep() override {
        SingletonBindAlive::CreationStep();
        ownStepRan = true;
    }
};

// Replaces the creation step: registered only by the first lookup.
class Replacing : public GameCommon::SingletonBind<Replacing> {
protected:
    void CreationStep() override {}
};

class OnDemand : public GameCommon::SingletonFreeAlive<OnDemand> {};

// Reaches the keeper in its own creation step.
class EarlyCaller : public Engine::Component {
public:
    static inline Keeper* seen = nullptr;
    // Stays -1 until Awake has run; 0 then means the Keeper was reached before its own hook.
    static inline int keeperHooksAtCall = -1;

protected:
    void Awake() override {
        seen = Keeper::Instance();
        keeperHooksAtCall = Keeper::awakeHooks;
    }
};

// Looks in both scenes because the first Keeper lives in the persistent one while a copy arrives
// in the active one. Roots that are no longer alive are skipped, so a destroyed object still in
// the list does not count.
int LiveKeepers() {
    std::vector<Keeper*> all;
    for (Engine::Scene* scene : {&SceneManager::GetActiveScene(), &SceneManager::PersistentScene()})
        for (const auto& root : scene->roots())
            if (root->IsAlive()) root->GetComponentsInChildren(all, true);
    return static_cast<int>(all.size());
}

class SingletonTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Keeper::awakeHooks = 0;
        EarlyCaller::seen = nullptr;
        EarlyCaller::keeperHooksAtCall = -1;
        // The menu holds the persistent manager with another component on the same object.
        SceneManager::Register(1, {"Menu",
                                   [] {
                                       auto& obj = SceneObject::Create("Managers");
                                       // Adding a component to an active object wakes it
                                       // immediately. A Keeper copy would then remove the object
                                       // before Sidecar was added, so the object stays inactive
                                       // until both are in place.
                                       obj.SetActive(false);
                                       obj.AddComponent<Keeper>();
                                       obj.AddComponent<Sidecar>();
                                       obj.SetActive(true);
                                   },
                                   {}});
        SceneManager::Register(
            2, {"Play", [] { SceneObject::Create("Play").AddComponent<GameController>(); }, {}});
    }
};
}  // namespace

TEST(ClassNameTest, GivesThePlainUnqualifiedName) {
    EXPECT_EQ(GameCommon::ClassName<GameController>(), "GameController");
    EXPECT_EQ(GameCommon::ClassName<Observer::EventDispatcher>(), "EventDispatcher");
    EXPECT_EQ(GameCommon::ClassName<std::vector<int>>(), "vector<int, std::allocator<int> >");
    // Only qualifiers ahead of the argument list go: a:: and c:: stay. Cutting at the last "::" of
    // the whole text would leave just "D>".
    EXPECT_EQ(GameCommon::StripQualifiers("(anonymous namespace)::Outer::Inner<a::B, c::D>"),
              "Inner<a::B, c::D>");
}

TEST_F(SingletonTest, LookupWithoutAnyComponentLogsTheClassNameAndYieldsNone) {
    // Capturing starts before the load, so the single expected line also proves that loading the
    // menu logs nothing.
    LogCapture log;
    SceneManager::LoadScene(1);
    EXPECT_EQ(GameController::Instance(), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "[Singleton] Class GameController must be added to scene before run!");
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
}

TEST_F(SingletonTest, SceneBoundManagerIsFoundInItsSceneAndGoneWithIt) {
    SceneManager::LoadScene(2);
    GameController* found = GameController::Instance();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->gameObject().name, "Play");
    // Loading the menu takes the Play object away, so the pointer found earlier must not be handed
    // out again.
    SceneManager::LoadScene(1);
    LogCapture log;
    EXPECT_EQ(GameController::Instance(), nullptr);
    EXPECT_TRUE(log.Contains("Class GameController must be added"));
}

TEST_F(SingletonTest, CopyInALaterSceneRemovesItsWholeObjectAndLeavesTheFirstInCharge) {
    SceneManager::LoadScene(1);
    Keeper* first = Keeper::Instance();
    ASSERT_NE(first, nullptr);
    // A mark on this very instance: a newly made Keeper would have 0 coins.
    first->coins = 42;
    EXPECT_EQ(first->gameObject().scene(), &SceneManager::PersistentScene());

    LogCapture log;
    SceneManager::LoadScene(2);
    // The second menu load builds another Managers object, whose Keeper meets the first one as it
    // wakes.
    SceneManager::LoadScene(1);
    EXPECT_EQ(log.Count("[MonoSingleton] Class Keeper is initialized multiple times"), 1);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    // The copy's object went at once, the component beside the copy with it.
    EXPECT_EQ(SceneManager::GetActiveScene().Find("Managers"), nullptr);
    EXPECT_EQ(SceneManager::PersistentScene().roots().size(), 1u);
    EXPECT_EQ(LiveKeepers(), 1);
    // Still 1, so the copy was removed without its OnAwake hook running.
    EXPECT_EQ(Keeper::awakeHooks, 1);

    EXPECT_EQ(Keeper::Instance(), first);
    EXPECT_EQ(first->coins, 42);
    EXPECT_NE(first->GetComponent<Sidecar>(), nullptr);
}

TEST_F(SingletonTest, FurtherCopiesKeepRemovingThemselvesWithoutAnInstanceAccessBetween) {
    SceneManager::LoadScene(1);
    Ref<Keeper> first(Keeper::Instance());
    // Each round trip brings one more copy, three in all. Instance() is not called in between, so
    // the copies have to go by their own waking alone.
    for (int i = 0; i < 3; ++i) {
        SceneManager::LoadScene(2);
        SceneManager::LoadScene(1);
    }
    Frames(1);
    EXPECT_EQ(LiveKeepers(), 1);
    EXPECT_EQ(Keeper::Instance(), first.Get());
}

TEST_F(SingletonTest, ComponentReachingAManagerInItsCreationStepFindsItBeforeTheManagerWakes) {
    // Same object (caller first) and a later sibling: in both the manager has not woken yet.
    for (bool sibling : {false, true}) {
        // A fresh world per round, so the Keeper of the first round cannot answer the lookup in
        // the second. The static hook counter is not part of the world and is reset by hand.
        Engine::World::Shutdown();
        Engine::World::Boot();
        Keeper::awakeHooks = 0;
        LogCapture log;
        // With sibling false the Keeper sits on Caller behind EarlyCaller; with true it sits on
        // Manager, created after Caller. Either way EarlyCaller wakes first.
        const Engine::Template recipe{"Root", [sibling](SceneObject& root) {
                                          root.CreateChild("Caller").AddComponent<EarlyCaller>();
                                          SceneObject& holder =
                                              sibling ? root.CreateChild("Manager") : *root.Find("Caller");
                                          holder.AddComponent<Keeper>();
                                      }};
        Engine::Instantiate(recipe);
        ASSERT_NE(EarlyCaller::seen, nullptr) << "sibling " << sibling;
        EXPECT_EQ(EarlyCaller::keeperHooksAtCall, 0);
        // The early lookup already made this Keeper known. When it wakes it must recognise itself
        // and not act as a duplicate, hence one hook and an empty log.
        EXPECT_EQ(Keeper::awakeHooks, 1);
        EXPECT_EQ(Keeper::Instance(), EarlyCaller::seen);
        // The streamed text is evaluated only when the check fails, so Lines()[0] is read only if
        // there is a line.
        EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
    }
}

TEST_F(SingletonTest, ExtendedCreationStepRunsAfterRegistrationAndReplacedOneWaitsForTheLookup) {
    auto& obj = SceneObject::Create("Managers");
    auto& extending = obj.AddComponent<Extending>();
    EXPECT_TRUE(extending.ownStepRan);
    EXPECT_EQ(Extending::Instance(), &extending);

    auto& replacing = SceneObject::Create("Chart").AddComponent<Replacing>();
    LogCapture log;
    // Nothing was registered on creation, so this lookup has to find the component in the scene,
    // and does so without logging.
    EXPECT_EQ(Replacing::Instance(), &replacing);
    EXPECT_TRUE(log.Lines().empty());
    Engine::World::Destroy(replacing.gameObject());
    // No frame passes after Destroy, so the remembered instance must stop counting at once.
    EXPECT_EQ(Replacing::Instance(), nullptr);
}

TEST_F(SingletonTest, OnDemandManagerIsCreatedOnceWithAWarningAndSurvivesSceneLoads) {
    LogCapture log;
    OnDemand* made = OnDemand::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(log.Count("[Singleton] Class OnDemand not found! Create empty instance"), 1);
    EXPECT_EQ(made->gameObject().name, "OnDemand");
    SceneManager::LoadScene(1);
    // The same pointer after a scene load shows that the created object was kept; the warning
    // count of 1 below shows that no second one was made.
    EXPECT_EQ(OnDemand::Instance(), made);
    EXPECT_EQ(log.Count("not found"), 1);
}
