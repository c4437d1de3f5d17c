/*
 * Checks that a TweenFunction owns the callable it is given, whether stored inline or on the heap,
 * and that null or empty callables give an empty function. Ownership is read from the use count of
 * a shared token held by the callable.
 */
#include "platform/tween/tween_function.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>

using namespace Engine;

namespace {

// A capture that counts its live copies through the token's use count; `pad` sets its size, so
// one case is kept inside the function and the other on the heap.
template <std::size_t pad>
struct Counted {
    std::shared_ptr<int> token;
    std::array<char, pad> bytes{};
    int operator()(int x) const { return x + *token; }
};

template <class F>
void CheckOwnership(F f) {
    auto token = std::make_shared<int>(5);
    // From here the count is 2: the local token and the one in the callable. It must stay 2
    // through every move below.
    f.token = token;
    {
        TweenFunction<int(int)> a(std::move(f));
        // Drops any reference left in the source, so the count shows only what the function holds.
        f.token.reset();
        EXPECT_EQ(token.use_count(), 2);
        EXPECT_EQ(a(1), 6);

        TweenFunction<int(int)> b(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_EQ(token.use_count(), 2) << "a move carries the capture, it does not copy it";
        EXPECT_EQ(b(2), 7);

        // Starts with another callable, so the assignment has to replace it: 3 + 5 gives 8, where
        // the old one would give -3.
        TweenFunction<int(int)> c = [](int x) { return -x; };
        c = std::move(b);
        EXPECT_EQ(c(3), 8);
        EXPECT_EQ(token.use_count(), 2);
    }
    EXPECT_EQ(token.use_count(), 1) << "the capture is destroyed with the function";
}

}  // namespace

TEST(TweenFunctionTest, OwnsItsCaptureInlineOrOnTheHeap) {
    static_assert(sizeof(Counted<8>) <= TweenFunction<int(int)>::kInlineSize);
    static_assert(sizeof(Counted<256>) > TweenFunction<int(int)>::kInlineSize);
    {
        SCOPED_TRACE("inline");
        CheckOwnership(Counted<8>{});
    }
    {
        SCOPED_TRACE("heap");
        CheckOwnership(Counted<256>{});
    }
}

TEST(TweenFunctionTest, KeepsAMutableCallablesStateAndMakesEmptyOnesFromNothing) {
    int calls = 0;
    // The counter n lives in the stored callable, so the second call must see the first one's
    // change. The returned int is discarded by the void signature.
    TweenFunction<void()> counter = [&calls, n = 0]() mutable { return calls = ++n; };
    counter();
    counter();
    EXPECT_EQ(calls, 2);

    void (*none)() = nullptr;
    std::function<void()> empty;
    EXPECT_FALSE(TweenFunction<void()>());
    EXPECT_FALSE(TweenFunction<void()>(nullptr));
    EXPECT_FALSE(TweenFunction<void()>(none));
    EXPECT_FALSE(TweenFunction<void()>(empty)) << "an empty std::function must not become a call that throws";
    EXPECT_TRUE(TweenFunction<void()>(std::function<void()>([] {})));
}
