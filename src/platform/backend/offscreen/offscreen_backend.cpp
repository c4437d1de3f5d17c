// The platform for a build without one: pictures are drawn offscreen only; there is no window,
// no audio device (sound is mixed silently) and no gamepad.
#include "platform/backend/backend.h"
#include "platform/backend/platform_events.h"
#include "platform/backend/window_port.h"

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

void PlatformEvents::Poll() {}
void PlatformEvents::WaitFor(double) {}
bool PlatformEvents::QuitRequested() { return quit; }
void PlatformEvents::RequestQuit() { quit = true; }
void PlatformEvents::ClearQuitRequest() { quit = false; }

}  // namespace Engine
