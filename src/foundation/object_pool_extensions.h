/*
 * Gives game code static calls for making pools, spawning, returning, counting, listing and
 * destroying copies, and keeps no state of its own. A recipe is either a template or a
 * ComponentTemplate; the overloads for the latter deal in components of the copy instead of scene
 * objects. A copy is reused only if its recipe had a pool when it was spawned, so CreatePool has
 * to come before the first Spawn that is meant to be recycled.
 */
#pragma once
#include <vector>

#include "foundation/component_template.h"
#include "foundation/pool_manager.h"
#include "platform/core/math.h"
#include "platform/core/template_object.h"

namespace GameCommon {

// How game code spawns and returns pooled objects; each helper forwards to PoolManager, which
// creates itself on first use.
class ObjectPoolExtensions {
public:
    // The pool is keyed by the address of recipe, so later calls must pass the same Template
    // object, and it must outlive the pool. A size of zero still opens the pool, which then fills
    // as copies are returned.
    static void CreatePool(const Engine::Template& recipe, int initialPoolSize = 0) {
        PoolManager::CreatePool(recipe, initialPoolSize);
    }
    template <class T>
    static void CreatePool(ComponentTemplate<T> recipe, int initialPoolSize = 0) {
        PoolManager::CreatePool(recipe, initialPoolSize);
    }

    // On a reused copy the pool sets only the parent, the local position and rotation and the
    // active flag. Other component state stays as it was on return unless the component resets it.
    static Engine::SceneObject& Spawn(const Engine::Template& recipe, Engine::Transform* parent = nullptr,
                                      Engine::Vector3 position = {},
                                      Engine::Quaternion rotation = Engine::Quaternion::Identity()) {
        return PoolManager::Spawn(recipe, parent, position, rotation);
    }
    // A call with the recipe alone picks the overload above, since position has no default here.
    static Engine::SceneObject& Spawn(const Engine::Template& recipe, Engine::Vector3 position,
                                      Engine::Quaternion rotation = Engine::Quaternion::Identity()) {
        return PoolManager::Spawn(recipe, nullptr, position, rotation);
    }
    // Null can also mean that the copy was spawned but has no T; that copy stays in the scene.
    template <class T>
    static T* Spawn(ComponentTemplate<T> recipe, Engine::Transform* parent = nullptr,
                    Engine::Vector3 position = {},
                    Engine::Quaternion rotation = Engine::Quaternion::Identity()) {
        return PoolManager::Spawn(recipe, parent, position, rotation);
    }
    template <class T>
    static T* Spawn(ComponentTemplate<T> recipe, Engine::Vector3 position,
                    Engine::Quaternion rotation = Engine::Quaternion::Identity()) {
        return PoolManager::Spawn(recipe, nullptr, position, rotation);
    }

    // A null or destroyed obj is logged as an error and otherwise ignored.
    static void Recycle(Engine::SceneObject* obj) { PoolManager::Recycle(obj); }
    // Returns the whole object that owns the component. T must be a complete type here, because
    // is_base_of needs its definition.
    template <class T, class = std::enable_if_t<std::is_base_of_v<Engine::Component, T>>>
    static void Recycle(T* component) {
        PoolManager::Recycle(component);
    }
    static void RecycleAll(const Engine::Template& recipe) { PoolManager::RecycleAll(recipe); }
    static void RecycleAll() { PoolManager::RecycleAll(); }
    template <class T>
    static void RecycleAll(ComponentTemplate<T> recipe) {
        PoolManager::RecycleAll(recipe);
    }

    // False for a copy waiting in its pool and for one made while its recipe had no pool.
    static bool IsSpawned(const Engine::SceneObject* obj) { return PoolManager::IsSpawned(obj); }
    template <class T, class = std::enable_if_t<std::is_base_of_v<Engine::Component, T>>>
    static bool IsSpawned(const T* component) {
        return PoolManager::IsSpawned(component);
    }
    static int CountPooled(const Engine::Template& recipe) { return PoolManager::CountPooled(recipe); }
    template <class T>
    static int CountPooled(ComponentTemplate<T> recipe) {
        return PoolManager::CountPooled(recipe);
    }
    // Walks the records of all recipes, so the cost grows with everything spawned, not just with
    // copies of this recipe.
    static int CountSpawned(const Engine::Template& recipe) { return PoolManager::CountSpawned(recipe); }
    template <class T>
    static int CountSpawned(ComponentTemplate<T> recipe) {
        return PoolManager::CountSpawned(recipe);
    }
    static int CountAllPooled() { return PoolManager::CountAllPooled(); }

    static std::vector<Engine::SceneObject*>& GetPooled(const Engine::Template& recipe,
                                                        std::vector<Engine::SceneObject*>& list,
                                                        bool appendList = false) {
        return PoolManager::GetPooled(recipe, list, appendList);
    }
    // Copies without a T are left out, so the list can be shorter than CountPooled says.
    template <class T>
    static std::vector<T*>& GetPooled(ComponentTemplate<T> recipe, std::vector<T*>& list,
                                      bool appendList = false) {
        return PoolManager::GetPooled(recipe, list, appendList);
    }
    static std::vector<Engine::SceneObject*>& GetSpawned(const Engine::Template& recipe,
                                                         std::vector<Engine::SceneObject*>& list,
                                                         bool appendList = false) {
        return PoolManager::GetSpawned(recipe, list, appendList);
    }
    template <class T>
    static std::vector<T*>& GetSpawned(ComponentTemplate<T> recipe, std::vector<T*>& list,
                                       bool appendList = false) {
        return PoolManager::GetSpawned(recipe, list, appendList);
    }

    static void DestroyPooled(const Engine::Template& recipe) { PoolManager::DestroyPooled(recipe); }
    template <class T>
    static void DestroyPooled(ComponentTemplate<T> recipe) {
        PoolManager::DestroyPooled(recipe);
    }
    static void DestroyAll(const Engine::Template& recipe) { PoolManager::DestroyAll(recipe); }
    template <class T>
    static void DestroyAll(ComponentTemplate<T> recipe) {
        PoolManager::DestroyAll(recipe);
    }
};

}  // namespace GameCommon
