/*
 * Keeps one current dispatcher and its callback lists per event. Instance creates the dispatcher
 * on demand, Awake lets only one stand, and OnDestroy gives up the reference. Registering and
 * removing go through Writable, which leaves alone any list that a running PostEvent still holds.
 */
#include "foundation/event_dispatcher.h"

#include <algorithm>

#include "platform/core/reset_list.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace Observer {

const bool EventDispatcher::s_reset = Engine::ResetList::Add([] { s_instance.Reset(); });

EventDispatcher& EventDispatcher::Instance() {
    if (EventDispatcher* current = s_instance.Get()) return *current;
    auto& obj = Engine::SceneObject::Create("Singleton - EventDispatcher");
    auto& created = obj.AddComponent<EventDispatcher>();
    s_instance = Engine::Ref<EventDispatcher>(created);
    return created;
}

bool EventDispatcher::HasInstance() {
    return static_cast<bool>(s_instance);
}

void EventDispatcher::Awake() {
    EventDispatcher* current = s_instance.Get();
    if (current && current != this) {
        // A second dispatcher removes its whole scene object, and the current one keeps its
        // listeners.
        Engine::World::Destroy(gameObject());
        return;
    }
    s_instance = Engine::Ref<EventDispatcher>(*this);
}

void EventDispatcher::OnDestroy() {
    // A rejected duplicate also ends up here and must not clear the reference to the current
    // dispatcher.
    if (s_instance.Get() != this) return;
    ClearAllListener();
    s_instance.Reset();
}

std::vector<Callback>& EventDispatcher::Writable(CallbackList& list) {
    if (!list)
        list = std::make_shared<std::vector<Callback>>();
    else if (list.use_count() > 1)
        list = std::make_shared<std::vector<Callback>>(*list);
    return *list;
}

void EventDispatcher::RegisterListener(EventID eventID, Callback callback) {
    // The entry is created even if the callback turns out to be empty and is not added.
    auto& list = Writable(_listeners[eventID]);
    // Callbacks whose target is gone can never run again; dropping them keeps the list bounded.
    std::erase_if(list, [](const Callback& c) { return !c.IsAlive(); });
    if (callback) list.push_back(std::move(callback));
}

void EventDispatcher::PostEvent(EventID eventID, EventParam param) {
    auto it = _listeners.find(eventID);
    if (it == _listeners.end()) return;
    // An entry emptied by RemoveListener lasts until the next post of its event drops it here.
    if (it->second->empty()) {
        _listeners.erase(it);
        return;
    }
    // The snapshot keeps the list alive even if a callback clears the whole table. A callback
    // removed during the post still runs in it, provided its target is alive.
    const CallbackList snapshot = it->second;
    for (const Callback& callback : *snapshot) callback(param);
}

void EventDispatcher::RemoveListener(EventID eventID, const Callback& callback) {
    auto it = _listeners.find(eventID);
    if (it == _listeners.end()) return;
    const auto& current = *it->second;
    auto last = std::find(current.rbegin(), current.rend(), callback);
    if (last == current.rend()) return;
    // Taken as an index because Writable may swap in a copy, for which the iterators are no good.
    // With three callbacks and a match in the middle, rend - last is 2 and the index is 1.
    const auto index = static_cast<std::ptrdiff_t>(current.rend() - last) - 1;
    auto& list = Writable(it->second);
    list.erase(list.begin() + index);
}

void EventDispatcher::ClearAllListener() {
    _listeners.clear();
}

bool EventDispatcher::HasEntry(EventID eventID) const {
    return _listeners.contains(eventID);
}

std::size_t EventDispatcher::ListenerCount(EventID eventID) const {
    auto it = _listeners.find(eventID);
    return it == _listeners.end() ? 0 : it->second->size();
}

}  // namespace Observer
