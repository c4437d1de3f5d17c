/*
 * Keeps one list of listeners for pause, focus and quit, and passes each change on to those of the
 * matching kind. Ids come from one counter shared by the three kinds, so Remove needs nothing
 * else. A notification is checked against the stored state, which is updated before the listeners
 * run, so a repeat sent from inside a listener ends there.
 */
#include "platform/core/app_events.h"

#include <utility>
#include <vector>

#include "platform/core/reset_list.h"

namespace Engine {
namespace {

enum class Kind { Pause, Focus, Quit };

// Only the callback that fits the kind is filled in; the other stays empty.
struct Entry {
    int id;
    Kind kind;
    AppEvents::StateListener state;
    AppEvents::QuitListener quit;
};

// The first notification is compared with these values: NotifyFocus(true) on a fresh state reaches
// nobody.
struct State {
    std::vector<Entry> listeners;
    int nextId = 1;
    bool paused = false;
    bool focused = true;
    bool quitSent = false;
};

State& S() {
    static State s;
    return s;
}

// A reset also restarts the ids at 1, so an id must not be used after it.
const bool s_reset = ResetList::Add([] { S() = State{}; });

void NotifyState(Kind kind, bool value) {
    // A copy: a listener may add or remove listeners.
    const std::vector<Entry> snapshot = S().listeners;
    // A listener removed during this loop is still called this once; one added waits for the next
    // change.
    for (const Entry& e : snapshot)
        if (e.kind == kind && e.state) e.state(value);
}

}  // namespace

int AppEvents::OnPause(StateListener listener) {
    const int id = S().nextId++;
    S().listeners.push_back({id, Kind::Pause, std::move(listener), nullptr});
    return id;
}

int AppEvents::OnFocus(StateListener listener) {
    const int id = S().nextId++;
    S().listeners.push_back({id, Kind::Focus, std::move(listener), nullptr});
    return id;
}

int AppEvents::OnQuit(QuitListener listener) {
    const int id = S().nextId++;
    S().listeners.push_back({id, Kind::Quit, nullptr, std::move(listener)});
    return id;
}

void AppEvents::Remove(int id) {
    auto& l = S().listeners;
    std::erase_if(l, [id](const Entry& e) { return e.id == id; });
}

void AppEvents::NotifyPause(bool paused) {
    if (S().paused == paused) return;
    S().paused = paused;
    NotifyState(Kind::Pause, paused);
}

void AppEvents::NotifyFocus(bool focused) {
    if (S().focused == focused) return;
    S().focused = focused;
    NotifyState(Kind::Focus, focused);
}

void AppEvents::NotifyQuit() {
    if (S().quitSent) return;
    S().quitSent = true;
    const std::vector<Entry> snapshot = S().listeners;
    for (const Entry& e : snapshot)
        if (e.kind == Kind::Quit && e.quit) e.quit();
}

}  // namespace Engine
