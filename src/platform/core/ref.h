#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>

namespace Engine {

// Shared between an engine object and every Ref to it; cleared when the object is destroyed.
struct LifeToken {
    bool alive = true;
};

// Base of everything a Ref can point at: scene objects and components.
class Object {
public:
    Object() : token(std::make_shared<LifeToken>()) {}
    virtual ~Object() { token->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Read from the object itself: the walks over the scene ask every object each frame, and
    // the token lives elsewhere in memory.
    bool IsAlive() const { return alive; }
    const std::shared_ptr<LifeToken>& Token() const { return token; }

protected:
    void MarkDead() {
        alive = false;
        token->alive = false;
    }

private:
    std::shared_ptr<LifeToken> token;
    bool alive = true;  // the token's, kept here too
};

// A weak handle that reads as null once its target is destroyed. Never keep a raw pointer
// to an engine object across frames; keep a Ref.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr(p), token(p ? p->Token() : nullptr) {}
    Ref(T& p) : ptr(&p), token(p.Token()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr(o.Get()), token(o.Get() ? o.Get()->Token() : nullptr) {}

    T* Get() const { return token && token->alive ? ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() {
        ptr = nullptr;
        token.reset();
    }

private:
    T* ptr = nullptr;
    std::shared_ptr<LifeToken> token;
};

}  // namespace Engine
