// The platform for a build without one: pictures are drawn offscreen only; there is no window,
// no audio device (sound is mixed silently) and no gamepad.
#include "platform/backend/backend.h"
#include "platform/backend/platform_events.h"
#include "platform/backend/window_port.h"
#include "platform/input/input.h"

namespace Engine {
namespace {
bool quit = false;
}

void Backend::Install() {}
const char* Backend::Name() { return "offscreen"; }

std::unique_ptr<WindowPort> WindowPort::Open(const DisplayOptions&, std::string& error) {
    error = "this build has no window backend (built with TB_BACKEND=offscreen)";
    return nullptr;
}

bool WindowPort::ShowMessage(const std::string&, const std::string&) { return false; }

void PlatformQueue::Start() {}
void PlatformQueue::Stop() {}
void PlatformQueue::WaitFor(double) {}
void PlatformQueue::Wake() {}

void PlatformEvents::Poll() {}
void PlatformEvents::WaitFor(double) {}
void PlatformEvents::Wake() {}
bool PlatformEvents::QuitRequested() { return quit; }
void PlatformEvents::RequestQuit() { quit = true; }
void PlatformEvents::ClearQuitRequest() { quit = false; }

// No keyboard here: a scripted key still means what it means to the game.
bool PlatformEvents::InjectKey(std::string_view keyName, bool down) {
    if (keyName.empty()) return false;
    if (!down) return true;
    if (keyName == "Escape" || keyName == "AC Back")
        Input::InjectBack();
    else
        Input::PushKeyDown(keyName);
    if (keyName == "Space") Input::PushSpacePress();
    return true;
}

}  // namespace Engine
