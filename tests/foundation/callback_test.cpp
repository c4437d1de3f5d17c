/*
 * Checks when two Callback values count as equal and when a callback stops running. The listeners
 * append numbers to g_calls, which the fixture empties before each test, so comparing the whole
 * list shows which operations ran and in what order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/callback.h"
#include "platform/core/component.h"
#include "platform/core/world.h"
#include "support/world_fixture.h"

using Observer::Callback;
using Observer::EventParam;

namespace {
std::vector<int> g_calls;

struct Listener {
    int id = 0;
    // Packs target and method into one number: id 3 gives 31 here and 32 from OnB.
    void OnA(EventParam) { g_calls.push_back(id * 10 + 1); }
    void OnB(EventParam) { g_calls.push_back(id * 10 + 2); }
};
struct ListenerComponent : Engine::Component {
    void OnA(EventParam) { g_calls.push_back(1); }
};
void FreeA(EventParam) {
    g_calls.push_back(100);
}
void FreeB(EventParam) {
    g_calls.push_back(200);
}

class CallbackTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        g_calls.clear();
    }
};
}  // namespace

TEST_F(CallbackTest, EqualExactlyWhenTargetAndOperationAreEqual) {
    Listener one{1}, two{2};
    auto lambda = [&](EventParam) { g_calls.push_back(7); };
    const Callback stored(lambda);
    // A copy equals its source, while two callbacks built separately from one lambda differ. Code
    // that wants to remove a lambda listener later must therefore keep the Callback it registered.
    const Callback storedCopy = stored;
    struct Case {
        Callback a, b;
        bool equal;
        const char* what;
    };
    const Case cases[] = {
        {Callback(&one, &Listener::OnA), Callback(&one, &Listener::OnA), true, "same target and member"},
        {Callback(&one, &Listener::OnA), Callback(&one, &Listener::OnB), false, "other member"},
        {Callback(&one, &Listener::OnA), Callback(&two, &Listener::OnA), false, "other target"},
        {Callback(&FreeA), Callback(&FreeA), true, "same function"},
        {Callback(&FreeA), Callback(&FreeB), false, "other function"},
        {stored, storedCopy, true, "copies of one stored callable"},
        {Callback(lambda), Callback(lambda), false, "two callables built from one lambda"},
        {Callback(&one, &Listener::OnA), Callback(&FreeA), false, "member against function"},
        {Callback(), Callback(), true, "empty"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.what;
}

TEST_F(CallbackTest, CallsItsOperationUntilTheTargetIsDestroyed) {
    Listener one{3};
    Callback(&one, &Listener::OnB)(EventParam());
    Callback([](EventParam p) { g_calls.push_back(p.AsInt()); })(EventParam(42));
    EXPECT_EQ(g_calls, (std::vector<int>{32, 42}));

    auto& obj = Engine::SceneObject::Create("listener");
    auto& comp = obj.AddComponent<ListenerComponent>();
    const Callback member(&comp, &ListenerComponent::OnA);
    // A lambda has no target of its own; passing the component ties the callback to that
    // component's life.
    const Callback owned(comp, [](EventParam) { g_calls.push_back(2); });
    g_calls.clear();
    member(EventParam());
    owned(EventParam());
    EXPECT_EQ(g_calls, (std::vector<int>{1, 2}));
    // Destroying the object takes its component along, which silences both callbacks.
    Engine::World::Destroy(obj);
    g_calls.clear();
    // Calling a callback whose target is gone does nothing and raises no error.
    member(EventParam());
    owned(EventParam());
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(member.IsAlive());
}
