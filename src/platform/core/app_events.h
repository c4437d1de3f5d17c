#pragma once
#include <functional>

namespace Engine {

// What the operating system tells the app about its life: the app goes to the background or
// comes back (pause), its window loses or gains the focus, or it is about to quit. Listeners run
// on the main thread, in the order added, and are dropped with the world.
class AppEvents {
public:
    using StateListener = std::function<void(bool)>;
    using QuitListener = std::function<void()>;

    // paused: true when the app goes to the background.
    static int OnPause(StateListener listener);
    // focused: true when the window gains the focus.
    static int OnFocus(StateListener listener);
    static int OnQuit(QuitListener listener);
    static void Remove(int id);

    // Called by the backend (and by tests); repeats of the same state are passed on once.
    static void NotifyPause(bool paused);
    static void NotifyFocus(bool focused);
    // Runs the quit listeners once per world.
    static void NotifyQuit();
};

}  // namespace Engine
