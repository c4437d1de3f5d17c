/*
 * Keeps two tables: a queue of inactive copies for each template with a pool, and a record for
 * each copy handed out, naming its template. Spawn takes from the front of a queue and writes a
 * record; Recycle uses the record to find the queue the copy goes back to. Both hold Refs, so a
 * copy destroyed elsewhere reads as null and is skipped or swept later. Templates are keyed by
 * address and must stay in place while their pool exists. Waking a copy or putting it to sleep may
 * run hooks that call back in here, so a reused or returned copy is booked before its active flag
 * changes.
 */
#include "foundation/pool_manager.h"

#include <algorithm>

#include "platform/core/reset_list.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace GameCommon {
namespace {
constexpr std::size_t kMinPruneAt = 256;

// Keeps world position and rotation but not the world scale: a copy's local scale stays the one
// its template gave it, so a reused copy looks like a fresh one under any parent.
void MoveUnderKeepingWorldPosition(Engine::SceneObject& obj, Engine::Transform* parent) {
    Engine::Transform& t = obj.transform();
    // Read before the parent changes, as afterwards they would describe the place under the new
    // parent.
    const Engine::Vector3 position = t.position();
    const Engine::Quaternion rotation = t.rotation();
    t.SetParent(parent, false);
    t.SetPosition(position);
    t.SetRotation(rotation);
}

// Sets local values, unlike the function above: under an unrotated, unscaled parent at (10, 0, 0),
// position (1, 0, 0) puts the copy at (11, 0, 0) in the world.
void Place(Engine::SceneObject& obj, Engine::Transform* parent, Engine::Vector3 position,
           Engine::Quaternion rotation) {
    obj.transform().SetParent(parent, false);
    // Unparented from the manager, the copy is a root of the persistent scene; it belongs to
    // the scene it is spawned into.
    if (!parent) Engine::SceneManager::MoveToActiveScene(obj);
    obj.transform().localPosition = position;
    obj.transform().localRotation = rotation;
}
}  // namespace

const bool PoolManager::s_reset = Engine::ResetList::Add([] {
    tempList.clear();
    tempList.shrink_to_fit();
});

// Null means an empty queue or a front copy that was destroyed, so a caller checks Empty first to
// tell them apart.
Engine::SceneObject* PoolManager::PoolQueue::PopFront() {
    if (Empty()) return nullptr;
    Engine::SceneObject* obj = items[head].Get();
    items[head++].Reset();
    if (head == items.size()) {
        items.clear();
        head = 0;
    } else if (head >= 32 && head * 2 >= items.size()) {
        // Compacts once at least 32 slots are taken and they make up half the vector or more: with
        // 100 entries, the 50th take moves the other 50 to the front. No more entries are moved
        // than were taken, which keeps the average cost of a take constant.
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
    return obj;
}

int PoolManager::PoolQueue::CountLive() const {
    int n = 0;
    for (std::size_t i = head; i < items.size(); ++i)
        if (items[i]) ++n;
    return n;
}

void PoolManager::PoolQueue::AppendLive(std::vector<Engine::SceneObject*>& out) const {
    for (std::size_t i = head; i < items.size(); ++i)
        if (Engine::SceneObject* obj = items[i].Get()) out.push_back(obj);
}

// Forgets the entries without destroying the copies; DestroyPooled lists them beforehand.
void PoolManager::PoolQueue::Clear() {
    items.clear();
    head = 0;
}

PoolManager::PoolManager() : pruneAt(kMinPruneAt) {
    pooledObjects.reserve(32);
    // Room for 512 records, so the sweep mark can double once from 256 without a rehash.
    spawnedObjects.reserve(kMinPruneAt * 2);
    freeRecords.reserve(kMinPruneAt * 2);
}

PoolManager& PoolManager::Manager() {
    return *Instance();
}

// With another manager already registered, this one passes on its start-up list and removes its
// object without running the base step. Otherwise it runs the base step and, in the default mode,
// makes its pools.
void PoolManager::CreationStep() {
    PoolManager* registered = RegisteredInstance();
    if (registered && registered != this) {
        // A second manager hands its start-up list to the registered one, then removes itself.
        if (!startupPools.empty()) {
            if (startupPoolMode == StartupPoolMode::AtCreation) {
                CreateStartupPools(*this);
            } else {
                registered->startupPools.insert(registered->startupPools.end(), startupPools.begin(),
                                                startupPools.end());
                // Already past its own start-up pools, the registered manager would never make these.
                if (registered->startupPoolsCreated) MakeStartupPools(startupPools);
            }
        }
        // No member may be used after this call, since the manager goes with its object.
        Engine::World::DestroyImmediate(gameObject());
        return;
    }
    SingletonFreeAlive<PoolManager>::CreationStep();
    if (startupPoolMode == StartupPoolMode::AtCreation) CreateStartupPools(Manager());
}

void PoolManager::Start() {
    if (startupPoolMode == StartupPoolMode::BeforeFirstFrame && RegisteredInstance() == this)
        CreateStartupPools(*this);
}

void PoolManager::CreateStartupPools(PoolManager& manager) {
    if (manager.startupPoolsCreated) return;
    // Set before any pool is made, so a nested call returns at once instead of making the list
    // again.
    manager.startupPoolsCreated = true;
    // The manager's own list: a second manager's entries go to the registered manager's pools.
    const std::vector<StartupPool> list = manager.startupPools;
    // Loops over a copy because a second manager created meanwhile may append to startupPools,
    // which would invalidate the iteration.
    MakeStartupPools(list);
}

void PoolManager::CreateStartupPools() {
    CreateStartupPools(Manager());
}

// Entries without a template are skipped. A template listed twice keeps the first entry's size: 10
// and then 5 gives 10 copies.
void PoolManager::MakeStartupPools(const std::vector<StartupPool>& list) {
    for (const StartupPool& entry : list)
        if (entry.templateObject) CreatePool(*entry.templateObject, entry.size);
}

void PoolManager::CreatePool(const Engine::Template& recipe, int initialPoolSize) {
    PoolManager& m = Manager();
    auto [it, added] = m.pooledObjects.try_emplace(&recipe);
    // An existing pool is left as it is, so a second call with a larger size does not top it up.
    if (!added || initialPoolSize <= 0) return;
    // A reference stays valid if another pool is added while the copies are made; a rehash of the
    // map would invalidate the iterator.
    PoolQueue& pool = it->second;
    // Taken entries stay in the queue until it compacts, so it holds up to about twice its
    // copies: room for that now, so the busiest moment of a round does not grow it.
    pool.Reserve(2 * static_cast<std::size_t>(initialPoolSize) + 32);
    // Copies of an inactive version of the recipe: they are made asleep and wake when spawned.
    Engine::Template asleep = recipe;
    // Changed on the local copy only, so recipe keeps its own active flag for fresh spawns, and
    // the pool's key remains the address of recipe.
    asleep.active = false;
    for (int i = 0; i < initialPoolSize; ++i) {
        Engine::SceneObject& copy = Engine::Instantiate(asleep);
        MoveUnderKeepingWorldPosition(copy, &m.transform());
        pool.PushBack(copy);
    }
}

Engine::SceneObject& PoolManager::Spawn(const Engine::Template& recipe, Engine::Transform* parent,
                                        Engine::Vector3 position, Engine::Quaternion rotation) {
    PoolManager& m = Manager();
    auto it = m.pooledObjects.find(&recipe);
    if (it == m.pooledObjects.end()) return Engine::Instantiate(recipe, parent, position, rotation);
    PoolQueue& pool = it->second;
    // Oldest first: with a destroyed copy, A and B queued, the first turn drops the destroyed one
    // and the second hands out A, leaving B.
    while (!pool.Empty()) {
        Engine::SceneObject* obj = pool.PopFront();
        if (!obj) continue;  // destroyed while pooled
        // Placed while still inactive, so whatever runs on waking already sees the new parent and
        // position.
        Place(*obj, parent, position, rotation);
        // Recorded before it wakes, so that a hook returning it at once finds it spawned.
        m.RecordSpawn(*obj, recipe);
        obj->SetActive(true);
        return *obj;
    }
    Engine::SceneObject& fresh = Engine::Instantiate(recipe, parent, position, rotation);
    m.RecordSpawn(fresh, recipe);
    return fresh;
}

// Files the copy under its address, reusing a node from an earlier return when there is one and
// allocating only when there is none.
void PoolManager::RecordSpawn(Engine::SceneObject& obj, const Engine::Template& recipe) {
    // Copies destroyed without being returned leave records behind; sweeping here bounds them and
    // yields nodes for reuse.
    if (spawnedObjects.size() >= pruneAt) PruneDeadRecords();
    SpawnRecord record{&recipe, Engine::Ref<Engine::SceneObject>(obj)};
    if (freeRecords.empty()) {
        spawnedObjects.insert_or_assign(&obj, std::move(record));
        return;
    }
    SpawnMap::node_type node = std::move(freeRecords.back());
    freeRecords.pop_back();
    // A key can be changed only while its node is outside the map.
    node.key() = &obj;
    node.mapped() = std::move(record);
    auto result = spawnedObjects.insert(std::move(node));
    if (!result.inserted) {
        // A stale record of a destroyed object that had the same address.
        result.position->second = std::move(result.node.mapped());
        freeRecords.push_back(std::move(result.node));
    }
}

void PoolManager::PruneDeadRecords() {
    for (auto it = spawnedObjects.begin(); it != spawnedObjects.end();) {
        // Taken first, because extract invalidates the iterator to the element it removes.
        auto next = std::next(it);
        if (!it->second.object) freeRecords.push_back(spawnedObjects.extract(it));
        it = next;
    }
    // The next sweep waits until the survivors have doubled, but not below the minimum: 300
    // survivors give 600, while 100 give 256.
    pruneAt = std::max(kMinPruneAt, spawnedObjects.size() * 2);
}

const PoolManager::SpawnRecord* PoolManager::FindRecord(const Engine::SceneObject* obj) const {
    auto it = spawnedObjects.find(obj);
    // The Ref must still lead to obj: a record left by a destroyed object at the same address does
    // not count.
    if (it == spawnedObjects.end() || it->second.object.Get() != obj) return nullptr;
    return &it->second;
}

void PoolManager::Recycle(Engine::SceneObject* obj) {
    if (!obj || obj->IsDestroyed()) {
        Engine::Log::Error("NullReference key on Recycle");
        return;
    }
    PoolManager& m = Manager();
    auto it = m.spawnedObjects.find(obj);
    if (it == m.spawnedObjects.end() || it->second.object.Get() != obj) {
        Engine::Destroy(*obj);
        return;
    }
    Engine::Log::Debug("Recyvle");
    const Engine::Template* source = it->second.source;
    // With the record gone, IsSpawned is false even for hooks that run as the copy goes to sleep.
    m.freeRecords.push_back(m.spawnedObjects.extract(it));
    // The queue already exists, since only copies of templates with a pool are recorded and pools
    // are not erased from the map.
    m.pooledObjects[source].PushBack(*obj);
    MoveUnderKeepingWorldPosition(*obj, &m.transform());
    obj->SetActive(false);
}

void PoolManager::RecycleAll(const Engine::Template& recipe) {
    WithTempList([&](std::vector<Engine::SceneObject*>& list) {
        // Recycle removes records from the map, so the copies are listed first instead of being
        // recycled while looping over it.
        GetSpawned(recipe, list, false);
        // A hook of one copy may destroy another.
        for (Engine::SceneObject* obj : list)
            if (obj->IsAlive()) Recycle(obj);
    });
}

void PoolManager::RecycleAll() {
    WithTempList([](std::vector<Engine::SceneObject*>& list) {
        for (const auto& [key, record] : Manager().spawnedObjects)
            if (Engine::SceneObject* obj = record.object.Get()) list.push_back(obj);
        for (Engine::SceneObject* obj : list)
            if (obj->IsAlive()) Recycle(obj);
    });
}

bool PoolManager::IsSpawned(const Engine::SceneObject* obj) {
    return obj && obj->IsAlive() && Manager().FindRecord(obj) != nullptr;
}

int PoolManager::CountPooled(const Engine::Template& recipe) {
    const PoolManager& m = Manager();
    auto it = m.pooledObjects.find(&recipe);
    return it == m.pooledObjects.end() ? 0 : it->second.CountLive();
}

int PoolManager::CountSpawned(const Engine::Template& recipe) {
    int n = 0;
    for (const auto& [key, record] : Manager().spawnedObjects)
        if (record.source == &recipe && record.object) ++n;
    return n;
}

int PoolManager::CountAllPooled() {
    int n = 0;
    for (const auto& [key, pool] : Manager().pooledObjects) n += pool.CountLive();
    return n;
}

// Lists the copies in the order Spawn would take them.
std::vector<Engine::SceneObject*>& PoolManager::GetPooled(const Engine::Template& recipe,
                                                          std::vector<Engine::SceneObject*>& list,
                                                          bool appendList) {
    if (!appendList) list.clear();
    const PoolManager& m = Manager();
    auto it = m.pooledObjects.find(&recipe);
    if (it != m.pooledObjects.end()) it->second.AppendLive(list);
    return list;
}

// The order is that of a hash map, so callers cannot rely on it.
std::vector<Engine::SceneObject*>& PoolManager::GetSpawned(const Engine::Template& recipe,
                                                           std::vector<Engine::SceneObject*>& list,
                                                           bool appendList) {
    if (!appendList) list.clear();
    for (const auto& [key, record] : Manager().spawnedObjects)
        if (record.source == &recipe)
            if (Engine::SceneObject* obj = record.object.Get()) list.push_back(obj);
    return list;
}

void PoolManager::DestroyPooled(const Engine::Template& recipe) {
    PoolManager& m = Manager();
    auto it = m.pooledObjects.find(&recipe);
    if (it == m.pooledObjects.end()) return;
    WithTempList([&](std::vector<Engine::SceneObject*>& list) {
        it->second.AppendLive(list);
        // Emptied before the copies are destroyed, so that a spawn in between cannot hand out one
        // that is about to go.
        it->second.Clear();
        for (Engine::SceneObject* obj : list) Engine::Destroy(*obj);
    });
}

void PoolManager::DestroyAll(const Engine::Template& recipe) {
    // Has to come first, so that the returned copies are in the queue when it is emptied: 3
    // spawned and 5 pooled become 8 pooled, and all 8 are destroyed.
    RecycleAll(recipe);
    DestroyPooled(recipe);
}

}  // namespace GameCommon
