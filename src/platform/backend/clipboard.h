#pragma once
#include <optional>
#include <string>

namespace Engine {

// What the platform offers for text on the desktop's clipboard. The backend installs it.
struct ClipboardPort {
    // False when the platform has no clipboard at the moment (no window system started).
    bool (*put)(const std::string& text);
    // The desktop's clipboard text, or nothing when there is no clipboard to read.
    std::optional<std::string> (*get)();
};

// Text for the player to paste elsewhere. The last text put here is kept in the run as well, so
// a build or run without a desktop (headless, offscreen) still holds it and tests can read it.
class Clipboard {
public:
    static void SetSystemPort(const ClipboardPort* port);

    // Keeps the text and hands it to the desktop's clipboard; true when the desktop took it.
    static bool Put(const std::string& text);
    // The last text put in this run.
    static const std::string& Text();
    // What the desktop's clipboard holds now (whoever put it there), or nothing without one.
    static std::optional<std::string> SystemText();
};

}  // namespace Engine
