#pragma once
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "foundation/event_param.h"
#include "platform/core/ref.h"

namespace Observer {

class Callback;

namespace detail {
template <class F>
constexpr bool IsListener =
    std::is_invocable_v<std::decay_t<F>&, EventParam> && !std::is_same_v<std::decay_t<F>, Callback>;
// Captureless lambdas become plain functions: no storage, and equal when the function is the same.
template <class F>
constexpr bool IsStatefulListener =
    IsListener<F> && !std::is_convertible_v<std::decay_t<F>, void (*)(EventParam)>;
}  // namespace detail

// One listener callback: a target and an operation. Two callbacks are equal when target and
// operation are equal, so a callback rebuilt from the same object and member operation removes
// the registration made with an earlier one.
//
//   Callback(this, &SongItem::OnPlayMusic)   member operation; skipped once the target (an engine
//                                            object) is destroyed
//   Callback(&FreeFunction)                  a plain function; equal for the same function
//   Callback(*this, [this](EventParam p) {}) any callable, skipped once the owner is destroyed;
//                                            copies are equal, a second one built from the
//                                            same lambda is not
//   Callback([&](EventParam p) {})           the same without an owner: the callable must not
//                                            outlive what it captures
class Callback {
public:
    using Function = void (*)(EventParam);

    Callback() = default;

    template <class T, class C, class = std::enable_if_t<std::is_convertible_v<T*, C*>>>
    Callback(T* target, void (C::*operation)(EventParam)) {
        static_assert(sizeof(operation) <= kOperationSize);
        if (!target || !operation) return;
        C* typed = target;
        this->target = typed;
        std::memcpy(this->operation, &operation, sizeof(operation));
        invoker = &InvokeMember<C>;
        if constexpr (std::is_base_of_v<Engine::Object, T>) life = target->Token();
    }

    Callback(Function function) {
        if (!function) return;
        std::memcpy(operation, &function, sizeof(function));
        invoker = &InvokeFunction;
    }

    template <class F, class = std::enable_if_t<detail::IsListener<F>>>
    Callback(const Engine::Object& owner, F&& callable) : Callback(std::forward<F>(callable)) {
        life = owner.Token();
    }

    template <class F, class = std::enable_if_t<detail::IsStatefulListener<F>>>
    Callback(F&& callable) {
        using Stored = std::decay_t<F>;
        auto stored = std::make_shared<Stored>(std::forward<F>(callable));
        target = stored.get();
        holder = std::move(stored);
        invoker = &InvokeCallable<Stored>;
    }

    // Calls the operation unless its target or owner has been destroyed meanwhile.
    void operator()(EventParam param) const {
        if (IsAlive()) invoker(*this, param);
    }

    bool IsAlive() const { return invoker && (!life || life->alive); }
    explicit operator bool() const { return invoker != nullptr; }

    bool operator==(const Callback& other) const {
        return invoker == other.invoker && target == other.target &&
               std::memcmp(operation, other.operation, kOperationSize) == 0;
    }

private:
    using Invoker = void (*)(const Callback&, EventParam);
    // Member pointers are two words on the ABIs we build for; the static_assert above checks.
    static constexpr std::size_t kOperationSize = 2 * sizeof(void*);

    template <class C>
    static void InvokeMember(const Callback& self, EventParam param) {
        void (C::*op)(EventParam);
        std::memcpy(&op, self.operation, sizeof(op));
        (static_cast<C*>(self.target)->*op)(param);
    }
    static void InvokeFunction(const Callback& self, EventParam param) {
        Function f;
        std::memcpy(&f, self.operation, sizeof(f));
        f(param);
    }
    template <class F>
    static void InvokeCallable(const Callback& self, EventParam param) {
        (*static_cast<F*>(self.target))(param);
    }

    void* target = nullptr;
    Invoker invoker = nullptr;
    alignas(void*) unsigned char operation[kOperationSize] = {};
    std::shared_ptr<Engine::LifeToken> life;
    std::shared_ptr<void> holder;
};

}  // namespace Observer
