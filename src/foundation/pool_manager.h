#pragma once
#include <cstddef>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "foundation/class_name.h"
#include "foundation/component_template.h"
#include "foundation/singleton_free_alive.h"
#include "foundation/startup_pool.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/template_object.h"
#include "platform/core/transform.h"

namespace GameCommon {

// Reuses copies of templates instead of making and destroying them. One pool per template
// (a first-in, first-out list of inactive copies kept under the manager's object); only
// templates with a pool are reused: without one, a spawn makes a fresh copy and returning it
// destroys it. The manager creates itself on first use and survives scene loads.
//
// A scene that places a manager sets its fields before the manager's object becomes active:
// the start-up pools are made in the creation step by default.
class PoolManager : public SingletonFreeAlive<PoolManager> {
public:
    StartupPoolMode startupPoolMode = StartupPoolMode::AtCreation;
    std::vector<StartupPool> startupPools;

    PoolManager();

    // Makes the pools of manager's start-up list, once per manager.
    static void CreateStartupPools(PoolManager& manager);
    // For the registered manager (mode CallManually).
    static void CreateStartupPools();
    // Adds a pool for recipe (nothing if it has one) with initialPoolSize inactive copies.
    static void CreatePool(const Engine::Template& recipe, int initialPoolSize = 0);
    template <class T>
    static void CreatePool(ComponentTemplate<T> recipe, int initialPoolSize = 0) {
        if (recipe.source) CreatePool(*recipe.source, initialPoolSize);
    }

    // Hands out a copy under parent (a root of the active scene when null) at a local position
    // and rotation, active. A pooled copy keeps the local scale it was made with.
    static Engine::SceneObject& Spawn(const Engine::Template& recipe, Engine::Transform* parent = nullptr,
                                      Engine::Vector3 position = {},
                                      Engine::Quaternion rotation = Engine::Quaternion::Identity());
    static Engine::SceneObject& Spawn(const Engine::Template& recipe, Engine::Vector3 position,
                                      Engine::Quaternion rotation = Engine::Quaternion::Identity()) {
        return Spawn(recipe, nullptr, position, rotation);
    }
    // The same for a component template: the T of the copy, or null (after an error line) when
    // the copy has none.
    template <class T>
    static T* Spawn(ComponentTemplate<T> recipe, Engine::Transform* parent = nullptr,
                    Engine::Vector3 position = {},
                    Engine::Quaternion rotation = Engine::Quaternion::Identity()) {
        if (!recipe.source) {
            Engine::Log::Errorf("Spawn of {} without a template", ClassName<T>());
            return nullptr;
        }
        Engine::SceneObject& copy = Spawn(*recipe.source, parent, position, rotation);
        T* component = copy.GetComponent<T>();
        if (!component) Engine::Log::Errorf("Spawned '{}' has no {}", copy.name, ClassName<T>());
        return component;
    }
    template <class T>
    static T* Spawn(ComponentTemplate<T> recipe, Engine::Vector3 position,
                    Engine::Quaternion rotation = Engine::Quaternion::Identity()) {
        return Spawn(recipe, nullptr, position, rotation);
    }

    // Returns a copy to its pool (inactive, under the manager); an object the pool did not hand
    // out, or one already returned, is destroyed at the end of the frame.
    static void Recycle(Engine::SceneObject* obj);
    template <class T, class = std::enable_if_t<std::is_base_of_v<Engine::Component, T>>>
    static void Recycle(T* component) {
        Recycle(component && component->IsAlive() ? &component->gameObject() : nullptr);
    }
    static void RecycleAll(const Engine::Template& recipe);
    static void RecycleAll();
    template <class T>
    static void RecycleAll(ComponentTemplate<T> recipe) {
        if (recipe.source) RecycleAll(*recipe.source);
    }

    static bool IsSpawned(const Engine::SceneObject* obj);
    template <class T, class = std::enable_if_t<std::is_base_of_v<Engine::Component, T>>>
    static bool IsSpawned(const T* component) {
        return component && component->IsAlive() && IsSpawned(&component->gameObject());
    }
    // Counts and lists hold live copies only; copies destroyed meanwhile are left out.
    static int CountPooled(const Engine::Template& recipe);
    template <class T>
    static int CountPooled(ComponentTemplate<T> recipe) {
        return recipe.source ? CountPooled(*recipe.source) : 0;
    }
    static int CountSpawned(const Engine::Template& recipe);
    template <class T>
    static int CountSpawned(ComponentTemplate<T> recipe) {
        return recipe.source ? CountSpawned(*recipe.source) : 0;
    }
    static int CountAllPooled();

    static std::vector<Engine::SceneObject*>& GetPooled(const Engine::Template& recipe,
                                                        std::vector<Engine::SceneObject*>& list,
                                                        bool appendList = false);
    template <class T>
    static std::vector<T*>& GetPooled(ComponentTemplate<T> recipe, std::vector<T*>& list,
                                      bool appendList = false) {
        return Components(recipe, list, appendList, &PoolManager::GetPooled);
    }
    static std::vector<Engine::SceneObject*>& GetSpawned(const Engine::Template& recipe,
                                                         std::vector<Engine::SceneObject*>& list,
                                                         bool appendList = false);
    template <class T>
    static std::vector<T*>& GetSpawned(ComponentTemplate<T> recipe, std::vector<T*>& list,
                                       bool appendList = false) {
        return Components(recipe, list, appendList, &PoolManager::GetSpawned);
    }

    // Destroys the pooled copies of recipe; the pool stays, empty.
    static void DestroyPooled(const Engine::Template& recipe);
    template <class T>
    static void DestroyPooled(ComponentTemplate<T> recipe) {
        if (recipe.source) DestroyPooled(*recipe.source);
    }
    // Returns the spawned copies of recipe, then destroys every pooled one.
    static void DestroyAll(const Engine::Template& recipe);
    template <class T>
    static void DestroyAll(ComponentTemplate<T> recipe) {
        if (recipe.source) DestroyAll(*recipe.source);
    }

protected:
    void CreationStep() override;
    void Start() override;

private:
    // First in, first out without allocating once warmed up: taken entries are skipped by a
    // moving head and compacted away now and then.
    class PoolQueue {
    public:
        void PushBack(Engine::SceneObject& obj) { items.emplace_back(obj); }
        Engine::SceneObject* PopFront();
        bool Empty() const { return head == items.size(); }
        int CountLive() const;
        void AppendLive(std::vector<Engine::SceneObject*>& out) const;
        void Clear();
        void Reserve(std::size_t n) { items.reserve(n); }

    private:
        std::vector<Engine::Ref<Engine::SceneObject>> items;
        std::size_t head = 0;
    };
    struct SpawnRecord {
        const Engine::Template* source = nullptr;
        // Checked on every lookup: a copy destroyed with its scene leaves its record behind, and
        // a later object may be given the same address.
        Engine::Ref<Engine::SceneObject> object;
    };
    using SpawnMap = std::unordered_map<const Engine::SceneObject*, SpawnRecord>;

    static PoolManager& Manager();
    static void MakeStartupPools(const std::vector<StartupPool>& list);
    void RecordSpawn(Engine::SceneObject& obj, const Engine::Template& recipe);
    const SpawnRecord* FindRecord(const Engine::SceneObject* obj) const;
    void PruneDeadRecords();
    // Runs f with the scratch list, or with a list of its own when the scratch list is taken by
    // an operation further up the stack (a hook that recycles from inside RecycleAll).
    template <class F>
    static void WithTempList(F&& f) {
        std::vector<Engine::SceneObject*> list;
        list.swap(tempList);
        list.clear();
        f(list);
        list.clear();
        if (list.capacity() > tempList.capacity()) list.swap(tempList);
    }
    template <class T>
    static std::vector<T*>& Components(
        ComponentTemplate<T> recipe, std::vector<T*>& list, bool appendList,
        std::vector<Engine::SceneObject*>& (*get)(const Engine::Template&, std::vector<Engine::SceneObject*>&,
                                                  bool)) {
        if (!appendList) list.clear();
        if (!recipe.source) return list;
        WithTempList([&](std::vector<Engine::SceneObject*>& objects) {
            get(*recipe.source, objects, false);
            for (Engine::SceneObject* obj : objects)
                if (T* c = obj->GetComponent<T>()) list.push_back(c);
        });
        return list;
    }

    static inline std::vector<Engine::SceneObject*> tempList;
    std::unordered_map<const Engine::Template*, PoolQueue> pooledObjects;
    SpawnMap spawnedObjects;
    bool startupPoolsCreated = false;
    // Nodes of returned records, reused by later spawns so that a warmed-up pool never allocates.
    std::vector<SpawnMap::node_type> freeRecords;
    std::size_t pruneAt;

    static const bool s_reset;
};

}  // namespace GameCommon
