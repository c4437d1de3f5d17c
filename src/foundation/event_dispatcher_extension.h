#pragma once
#include <utility>

#include "foundation/callback.h"
#include "foundation/event_dispatcher.h"
#include "foundation/event_id.h"
#include "foundation/event_param.h"

namespace Engine {
class Component;
}

namespace Observer {

// How game code reaches the bus. The component argument names the caller and is otherwise
// unused; every helper goes through EventDispatcher::Instance, so any of them creates a
// dispatcher when there is none.
class EventDispatcherExtension {
public:
    static void RegisterListener(const Engine::Component& /*listener*/, EventID eventID, Callback callback) {
        EventDispatcher::Instance().RegisterListener(eventID, std::move(callback));
    }
    static void PostEvent(const Engine::Component& /*sender*/, EventID eventID) {
        EventDispatcher::Instance().PostEvent(eventID, {});
    }
    static void PostEvent(const Engine::Component& /*sender*/, EventID eventID, EventParam param) {
        EventDispatcher::Instance().PostEvent(eventID, param);
    }
    static void RemoveListener(const Engine::Component& /*listener*/, EventID eventID,
                               const Callback& callback) {
        EventDispatcher::Instance().RemoveListener(eventID, callback);
    }
};

}  // namespace Observer
