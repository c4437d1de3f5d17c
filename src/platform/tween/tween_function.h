#pragma once
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace Engine {

template <class Signature>
class TweenFunction;

// The callbacks of a value animation: a move-only std::function that keeps callables of up to
// kInlineSize bytes inside itself. The HUD starts several tweens on every judged tile, and their
// usual captures (a target pointer with a from and a to value, or a Ref) are too big for
// std::function's small buffer, which would put each one on the heap. Bigger callables still
// work; they are the ones that allocate.
template <class R, class... Args>
class TweenFunction<R(Args...)> {
public:
    static constexpr std::size_t kInlineSize = 48;

    TweenFunction() = default;
    TweenFunction(std::nullptr_t) {}

    template <class F, class Stored = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<Stored, TweenFunction> &&
                                       std::is_invocable_r_v<R, Stored&, Args...>>>
    TweenFunction(F&& callable) {
        // A null function pointer or an empty std::function makes an empty callback, as it
        // would in a std::function.
        if constexpr (std::is_pointer_v<Stored> || std::is_member_pointer_v<Stored> ||
                      IsStdFunction<Stored>::value) {
            if (!callable) return;
        }
        if constexpr (kFitsInline<Stored>) {
            ::new (static_cast<void*>(storage)) Stored(std::forward<F>(callable));
            ops = &kInlineOps<Stored>;
        } else {
            ::new (static_cast<void*>(storage)) Stored*(new Stored(std::forward<F>(callable)));
            ops = &kHeapOps<Stored>;
        }
    }

    TweenFunction(TweenFunction&& other) noexcept { TakeFrom(other); }
    TweenFunction& operator=(TweenFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    TweenFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    TweenFunction(const TweenFunction&) = delete;
    TweenFunction& operator=(const TweenFunction&) = delete;
    ~TweenFunction() { Reset(); }

    explicit operator bool() const { return ops != nullptr; }

    R operator()(Args... args) const { return ops->invoke(storage, std::forward<Args>(args)...); }

private:
    template <class T>
    struct IsStdFunction : std::false_type {};
    template <class S>
    struct IsStdFunction<std::function<S>> : std::true_type {};

    template <class F>
    static constexpr bool kFitsInline =
        sizeof(F) <= kInlineSize &&
        alignof(F) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<F>;

    struct Ops {
        R (*invoke)(void* storage, Args&&... args);
        // Move-constructs into to and destroys what from held.
        void (*relocate)(void* from, void* to) noexcept;
        void (*destroy)(void* storage) noexcept;
    };

    // A void callback drops what the callable returns, as std::function does.
    template <class F>
    static R Call(F& f, Args&&... args) {
        if constexpr (std::is_void_v<R>)
            f(std::forward<Args>(args)...);
        else
            return f(std::forward<Args>(args)...);
    }

    template <class F>
    static constexpr Ops kInlineOps = {
        [](void* s, Args&&... args) -> R { return Call(*static_cast<F*>(s), std::forward<Args>(args)...); },
        [](void* from, void* to) noexcept {
            ::new (to) F(std::move(*static_cast<F*>(from)));
            static_cast<F*>(from)->~F();
        },
        [](void* s) noexcept { static_cast<F*>(s)->~F(); },
    };

    template <class F>
    static constexpr Ops kHeapOps = {
        [](void* s, Args&&... args) -> R { return Call(**static_cast<F**>(s), std::forward<Args>(args)...); },
        [](void* from, void* to) noexcept { ::new (to) F*(*static_cast<F**>(from)); },
        [](void* s) noexcept { delete *static_cast<F**>(s); },
    };

    void TakeFrom(TweenFunction& other) noexcept {
        if (!other.ops) return;
        other.ops->relocate(other.storage, storage);
        ops = other.ops;
        other.ops = nullptr;
    }
    void Reset() noexcept {
        if (!ops) return;
        const Ops* o = ops;
        ops = nullptr;
        o->destroy(storage);
    }

    alignas(std::max_align_t) mutable unsigned char storage[kInlineSize];
    const Ops* ops = nullptr;
};

}  // namespace Engine
