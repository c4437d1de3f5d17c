#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {

// A control's notification (a click, a new slider value). AddListener returns an id for
// RemoveListener. Listeners run in the order added; one added or removed while the event runs
// takes effect from the next Invoke (a removed one is skipped at once).
template <class... Args>
class UiEvent {
public:
    using ListenerId = uint64_t;
    using Handler = std::function<void(Args...)>;

    ListenerId AddListener(Handler handler) {
        const ListenerId id = nextId++;
        listeners.push_back({id, std::move(handler), true});
        return id;
    }
    // False when no listener had that id.
    bool RemoveListener(ListenerId id) {
        for (auto& l : listeners)
            if (l.id == id && l.live) {
                l.live = false;
                Compact();
                return true;
            }
        return false;
    }
    void RemoveAllListeners() {
        for (auto& l : listeners) l.live = false;
        Compact();
    }
    int ListenerCount() const {
        return static_cast<int>(
            std::count_if(listeners.begin(), listeners.end(), [](const Entry& e) { return e.live; }));
    }

    // A listener that throws stops the rest; the exception goes on to the caller.
    void Invoke(Args... args) {
        struct Running {
            UiEvent& e;
            explicit Running(UiEvent& ev) : e(ev) { ++e.depth; }
            ~Running() {
                --e.depth;
                e.Compact();
            }
        } running(*this);
        const size_t n = listeners.size();
        for (size_t i = 0; i < n && i < listeners.size(); ++i) {
            if (!listeners[i].live) continue;
            // A copy: the listener may remove itself, which must not destroy the running function.
            Handler h = listeners[i].fn;
            h(args...);
        }
    }

private:
    struct Entry {
        ListenerId id;
        Handler fn;
        bool live;
    };
    void Compact() {
        if (depth == 0) std::erase_if(listeners, [](const Entry& e) { return !e.live; });
    }
    std::vector<Entry> listeners;
    ListenerId nextId = 1;
    int depth = 0;
};

}  // namespace Engine
