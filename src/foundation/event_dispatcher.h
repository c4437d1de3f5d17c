#pragma once
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/callback.h"
#include "foundation/event_id.h"
#include "foundation/event_param.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace Observer {

// The event bus: a table of listener callbacks per event, owned by a component in the scene
// that was active when the bus was first reached. It goes with that scene, table and all, so
// every component registers again in the scene it lives in.
class EventDispatcher : public Engine::Component {
public:
    // The current dispatcher; creates "Singleton - EventDispatcher" in the active scene when there is none.
    static EventDispatcher& Instance();
    static bool HasInstance();

    void RegisterListener(EventID eventID, Callback callback);
    // Calls every callback registered for eventID, in registration order, before returning. The
    // list is read once: changes made by the callbacks apply from the next post. An exception
    // thrown by a callback ends the post and reaches the poster.
    void PostEvent(EventID eventID, EventParam param = {});
    // Removes the last registration equal to callback; the event's entry stays, even when empty.
    void RemoveListener(EventID eventID, const Callback& callback);
    void ClearAllListener();

    // For inspection: whether eventID has an entry, and how many callbacks it holds.
    bool HasEntry(EventID eventID) const;
    std::size_t ListenerCount(EventID eventID) const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Shared so that a post in progress keeps the list it read; a change made meanwhile copies
    // the list first (copy on write), which keeps a post free of allocations.
    using CallbackList = std::shared_ptr<std::vector<Callback>>;

    static std::vector<Callback>& Writable(CallbackList& list);

    static inline Engine::Ref<EventDispatcher> s_instance;
    static const bool s_reset;
    std::unordered_map<EventID, CallbackList> _listeners;
};

}  // namespace Observer
