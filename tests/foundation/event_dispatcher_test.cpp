/*
 * Pins down how the event dispatcher stores, runs and drops callbacks, both directly and through
 * the extension helpers that components use. Named listeners write their name and the received
 * parameter to g_callNames, so one list comparison shows who ran, in what order and with what
 * value. The later tests cover lifetime: a failing callback, a duplicate dispatcher, creation on
 * demand and scene changes. The dispatcher belongs to the active scene, so its registrations
 * vanish on a load and a frame must pass before the new scene's listeners have registered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/event_dispatcher.h"
#include "foundation/event_dispatcher_extension.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "support/world_fixture.h"

using namespace Observer;
using Engine::SceneManager;
using Engine::SceneObject;

namespace {
std::vector<std::string> g_callNames;

struct Plain : Engine::Component {};

// A listener whose callbacks record their name and the parameter they got.
struct Named {
    std::string name;
    void On(EventParam p) {
        std::string text = name;
        // Records the kind as well as the value: 2 gives "B(2)", true gives "B(true)", and a post
        // without a parameter gives just "B".
        if (p.kind() == EventParam::Kind::Int) text += "(" + std::to_string(p.AsInt()) + ")";
        if (p.kind() == EventParam::Kind::Bool) text += p.AsBool() ? "(true)" : "(false)";
        g_callNames.push_back(text);
    }
    // Callbacks with the same target and member compare equal, so a listener registered with one
    // Cb() can be removed with another.
    Callback Cb() { return Callback(this, &Named::On); }
};

class EventDispatcherTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        g_callNames.clear();
    }
    static EventDispatcher& Bus() { return EventDispatcher::Instance(); }
    // Registered callbacks point at these objects; as fixture members they outlive the test body.
    Named a{"A"}, b{"B"}, c{"C"}, d{"D"};
};
}  // namespace

TEST_F(EventDispatcherTest, CallsEveryCallbackInRegistrationOrderWithTheSameParameter) {
    Bus().RegisterListener(EventID::OnPlayerShoot, b.Cb());
    Bus().RegisterListener(EventID::OnPlayerShoot, a.Cb());
    Bus().RegisterListener(EventID::OnPlayerMiss, c.Cb());
    Bus().PostEvent(EventID::OnPlayerShoot, 2);
    // C is absent because it listens to another event, and B precedes A because it registered
    // first.
    EXPECT_EQ(g_callNames, (std::vector<std::string>{"B(2)", "A(2)"}));
}

TEST_F(EventDispatcherTest, PostWithoutEntryDoesNothingAndCreatesNone) {
    Bus().PostEvent(EventID::OnPlayerWin);
    // Looking up an event nobody registered for must not leave an empty entry behind.
    EXPECT_FALSE(Bus().HasEntry(EventID::OnPlayerWin));
    EXPECT_TRUE(g_callNames.empty());
}

TEST_F(EventDispatcherTest, EmptiedEntryStaysUntilAPostRemovesItAndRegistrationMakesItAgain) {
    Bus().RegisterListener(EventID::OnCoinChanged, a.Cb());
    Bus().RemoveListener(EventID::OnCoinChanged, a.Cb());
    // Removing the last listener empties the entry but keeps it; the next post finds it empty and
    // erases it.
    EXPECT_TRUE(Bus().HasEntry(EventID::OnCoinChanged));
    EXPECT_EQ(Bus().ListenerCount(EventID::OnCoinChanged), 0u);

    Bus().PostEvent(EventID::OnCoinChanged);
    EXPECT_FALSE(Bus().HasEntry(EventID::OnCoinChanged));
    EXPECT_TRUE(g_callNames.empty());

    Bus().RegisterListener(EventID::OnCoinChanged, a.Cb());
    Bus().PostEvent(EventID::OnCoinChanged);
    EXPECT_EQ(g_callNames, (std::vector<std::string>{"A"}));
}

TEST_F(EventDispatcherTest, TwiceRegisteredCallbackRunsTwiceAndOneRemovalTakesOne) {
    Bus().RegisterListener(EventID::OnStar, a.Cb());
    Bus().RegisterListener(EventID::OnStar, a.Cb());
    Bus().PostEvent(EventID::OnStar, 1);
    EXPECT_EQ(g_callNames, (std::vector<std::string>{"A(1)", "A(1)"}));

    g_callNames.clear();
    Bus().RemoveListener(EventID::OnStar, a.Cb());
    Bus().PostEvent(EventID::OnStar, 2);
    EXPECT_EQ(g_callNames, (std::vector<std::string>{"A(2)"}));
}

TEST_F(EventDispatcherTest, RemovalTakesTheLastOccurrence) {
    Bus().RegisterListener(EventID::OnPlayMusic, a.Cb());
    Bus().RegisterListener(EventID::OnPlayMusic, b.Cb());
    Bus().RegisterListener(EventID::OnPlayMusic, a.Cb());
    // The list is A, B, A. Taking the last A leaves A, B; taking the first would leave B, A.
    Bus().RemoveListener(EventID::OnPlayMusic, a.Cb());
    Bus().PostEvent(EventID::OnPlayMusic, 5);
    EXPECT_EQ(g_callNames, (std::vector<std::string>{"A(5)", "B(5)"}));
}

TEST_F(EventDispatcherTest, RemovingWhatWasNeverRegisteredChangesNothing) {
    Bus().RegisterListener(EventID::OnPlayerPause, a.Cb());
    Bus().RemoveListener(EventID::OnPlayerPause, b.Cb());
    // This event has no entry at all, and a removal must not create one.
    Bus().RemoveListener(EventID::OnPlayerResume, a.Cb());
    EXPECT_EQ(Bus().ListenerCount(EventID::OnPlayerPause), 1u);
    EXPECT_FALSE(Bus().HasEntry(EventID::OnPlayerResume));
    Bus().PostEvent(EventID::OnPlayerPause);
    EXPECT_EQ(g_callNames, (std::vector<std::string>{"A"}));
}

TEST_F(EventDispatcherTest, ChangesMadeDuringAPostApplyFromTheNextPost) {
    // Limits the changes to the first post, so the second shows their effect without adding new
    // ones.
    bool first = true;
    const Callback changer([&](EventParam) {
        g_callNames.push_back("changer");
        if (!first) return;
        first = false;
        Bus().RegisterListener(EventID::OnPlayerShoot, c.Cb());
        Bus().RemoveListener(EventID::OnPlayerShoot, d.Cb());
    });
    Bus().RegisterListener(EventID::OnPlayerShoot, changer);
    Bus().RegisterListener(EventID::OnPlayerShoot, b.Cb());
    Bus().RegisterListener(EventID::OnPlayerShoot, d.Cb());

    // A running post keeps to the list it started with: D is still called after its removal, and C
    // has to wait for the next post.
    Bus().PostEvent(EventID::OnPlayerShoot, 0);
    EXPECT_EQ(g_callNames, (std::vector<std::string>{"changer", "B(0)", "D(0)"}));
    g_callNames.clear();
    Bus().PostEvent(EventID::OnPlayerShoot, 1);
    EXPECT_EQ(g_callNames, (std::vector<std::string>{"changer", "B(1)", "C(1)"}));
}

TEST_F(EventDispatcherTest, ClearingTheTableDuringAPostFinishesThatPost) {
    // The table is cleared by the first of two callbacks, yet A behind it still runs, because
    // clearing does not cut short the post in progress.
    Bus().RegisterListener(EventID::OnPlayerLose, Callback([](EventParam) { Bus().ClearAllListener(); }));
    Bus().RegisterListener(EventID::OnPlayerLose, a.Cb());
    Bus().PostEvent(EventID::OnPlayerLose);
    EXPECT_EQ(g_callNames, (std::vector<std::string>{"A"}));
    EXPECT_FALSE(Bus().HasEntry(EventID::OnPlayerLose));
}

namespace {
class Poster : public Engine::Component {
public:
    bool reachedAfterPost = false;
    void Update() override {
        EventDispatcherExtension::PostEvent(*this, EventID::OnPlayerShoot, true);
        // Reached only if PostEvent returns normally, so a false flag shows that the exception
        // went through Update.
        reachedAfterPost = true;
    }
};
}  // namespace

TEST_F(EventDispatcherTest, CastErrorEndsThePostAndReachesThePoster) {
    // Reads an int from a bool parameter and throws. It is registered ahead of B, so an empty name
    // list proves that the post stopped there.
    Bus().RegisterListener(EventID::OnPlayerShoot,
                           Callback([](EventParam p) { g_callNames.push_back(std::to_string(p.AsInt())); }));
    Bus().RegisterListener(EventID::OnPlayerShoot, b.Cb());
    EXPECT_THROW(Bus().PostEvent(EventID::OnPlayerShoot, true), InvalidCastError);
    EXPECT_TRUE(g_callNames.empty());

    Engine::LogCapture log;
    auto& poster = SceneObject::Create("HUD Poster").AddComponent<Poster>();
    // Inside a frame the exception does not leave Frames: it ends the poster's Update and is
    // logged with the name of the object.
    Frames(1);
    EXPECT_FALSE(poster.reachedAfterPost);
    EXPECT_TRUE(g_callNames.empty());
    ASSERT_EQ(log.Count("expected int, got bool"), 1);
    EXPECT_TRUE(log.Contains("'HUD Poster'"));
}

TEST_F(EventDispatcherTest, SecondDispatcherRemovesItsOwnObjectAndCallsKeepReachingTheFirst) {
    EventDispatcher& first = Bus();
    first.RegisterListener(EventID::OnPlayerWin, a.Cb());
    auto& other = SceneObject::Create("Other bus");
    // Taken before the component is added, because AddComponent already destroys the surplus
    // dispatcher's object; the checks below run before any frame has passed.
    Engine::Ref<SceneObject> otherRef(other);
    auto& second = other.AddComponent<EventDispatcher>();
    EXPECT_FALSE(otherRef);
    EXPECT_FALSE(second.IsAlive());
    EXPECT_EQ(&Bus(), &first);
    // Lets a frame pass after the removal, to show that the first dispatcher and its registrations
    // are unaffected.
    Frames(1);
    EventDispatcherExtension::PostEvent(first, EventID::OnPlayerWin);
    EXPECT_EQ(g_callNames, (std::vector<std::string>{"A"}));
}

TEST_F(EventDispatcherTest, EveryHelperCreatesADispatcherWhenNoneExists) {
    using Helper = void (*)(const Engine::Component&, Named&);
    // Lambdas without captures convert to plain function pointers, so the caller and the listener
    // come in as arguments.
    const Helper helpers[] = {
        [](const Engine::Component& self, Named& n) {
            EventDispatcherExtension::RegisterListener(self, EventID::OnChooseGun, n.Cb());
        },
        [](const Engine::Component& self, Named&) {
            EventDispatcherExtension::PostEvent(self, EventID::OnChooseGun);
        },
        [](const Engine::Component& self, Named&) {
            EventDispatcherExtension::PostEvent(self, EventID::OnChooseGun, 3);
        },
        [](const Engine::Component& self, Named& n) {
            EventDispatcherExtension::RemoveListener(self, EventID::OnChooseGun, n.Cb());
        },
    };
    for (Helper helper : helpers) {
        // Each helper needs a fresh world; the dispatcher created by the previous one would
        // otherwise already be there.
        Engine::World::Shutdown();
        Engine::World::Boot();
        auto& caller = SceneObject::Create("caller").AddComponent<Plain>();
        ASSERT_FALSE(EventDispatcher::HasInstance());
        helper(caller, a);
        EXPECT_TRUE(EventDispatcher::HasInstance());
        // The dispatcher is found in the active scene, not the persistent one, which is why a
        // scene load discards it.
        EXPECT_NE(SceneManager::GetActiveScene().Find("Singleton - EventDispatcher"), nullptr);
    }
}

namespace {
// Scene-bound: registers when it starts and relies on the table going with the scene.
class SceneListener : public Engine::Component {
public:
    static inline int calls = 0;
    // Registration waits for Start, so a load must be followed by a frame before this listener can
    // be reached.
    void Start() override {
        EventDispatcherExtension::RegisterListener(*this, EventID::OnCoinChanged,
                                                   Callback(this, &SceneListener::On));
    }
    void On(EventParam) { ++calls; }
};
// Unregisters when it goes, like the song entries do.
class Unregistering : public Engine::Component {
public:
    // Uses the bus while its scene is being torn down, at a point where the dispatcher may already
    // be gone.
    void OnDestroy() override {
        EventDispatcherExtension::RemoveListener(*this, EventID::OnPlayMusic,
                                                 Callback(this, &Unregistering::On));
    }
    void On(EventParam) {}
};

class BusSceneTest : public EventDispatcherTest {
protected:
    void SetUp() override {
        EventDispatcherTest::SetUp();
        // A static counter keeps its value from one test to the next, so it has to be reset here.
        SceneListener::calls = 0;
        SceneManager::Register(
            1, {"Menu", [] { SceneObject::Create("menu listener").AddComponent<SceneListener>(); }, {}});
        SceneManager::Register(
            2, {"Play", [] { SceneObject::Create("play listener").AddComponent<SceneListener>(); }, {}});
    }
};
}  // namespace

TEST_F(BusSceneTest, SceneChangeDropsEveryRegistrationIncludingThoseOfSurvivors) {
    SceneManager::LoadScene(1);
    auto& survivorObj = SceneObject::Create("survivor");
    SceneManager::DontDestroyOnLoad(survivorObj);
    auto& survivor = survivorObj.AddComponent<Plain>();
    // The survivor outlives the load, but this registration sits in the old scene's dispatcher and
    // goes with it.
    EventDispatcherExtension::RegisterListener(survivor, EventID::OnCoinChanged, a.Cb());
    // Runs Start on the menu listener, which registers it.
    Frames(1);
    EventDispatcherExtension::PostEvent(survivor, EventID::OnCoinChanged);
    EXPECT_EQ(SceneListener::calls, 1);
    EXPECT_EQ(g_callNames, (std::vector<std::string>{"A"}));

    SceneManager::LoadScene(2);
    SceneListener::calls = 0;
    g_callNames.clear();
    // Before the new scene's listener starts, nothing of the old table is left.
    EventDispatcherExtension::PostEvent(survivor, EventID::OnCoinChanged);
    EXPECT_EQ(SceneListener::calls, 0);
    EXPECT_TRUE(g_callNames.empty());
    EXPECT_EQ(
        SceneManager::GetActiveScene().Find("Singleton - EventDispatcher")->GetComponent<EventDispatcher>(),
        &Bus());

    Frames(1);
    // A surviving component has to register again after every load; the play listener has done so
    // itself in the frame above.
    EventDispatcherExtension::RegisterListener(survivor, EventID::OnCoinChanged, a.Cb());
    EventDispatcherExtension::PostEvent(survivor, EventID::OnCoinChanged);
    EXPECT_EQ(SceneListener::calls, 1);
    EXPECT_EQ(g_callNames, (std::vector<std::string>{"A"}));
}

TEST_F(BusSceneTest, RemovalDuringTeardownDoesNotSwallowTheNextScenesRegistrations) {
    SceneManager::LoadScene(1);
    Bus();  // the bus object comes first, so it is destroyed before the entry below
    SceneObject::Create("song entry").AddComponent<Unregistering>();
    Frames(1);

    auto op = SceneManager::LoadSceneAsync(2);
    while (!op->isDone) Frames(1);
    // Gives the new scene's listener time to start and register after the load has finished.
    Frames(3);
    Bus().PostEvent(EventID::OnCoinChanged);
    // If the late RemoveListener had left a dispatcher behind in the outgoing scene, the play
    // listener could have registered there and been lost with it. One call shows that its
    // registration survived.
    EXPECT_EQ(SceneListener::calls, 1);
    EXPECT_EQ(Bus().gameObject().scene(), &SceneManager::GetActiveScene());
}
