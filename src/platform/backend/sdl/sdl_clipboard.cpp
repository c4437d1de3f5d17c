#include <SDL.h>

#include "platform/backend/clipboard.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/core/log.h"

namespace Engine {
namespace {

// SDL's clipboard belongs to its video subsystem: only a run with a window has one.
bool Put(const std::string& text) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::Warningf("Clipboard: the desktop did not take the text ({})", SDL_GetError());
        return false;
    }
    return true;
}

std::optional<std::string> Get() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string out(text);
    SDL_free(text);
    return out;
}

const ClipboardPort kPort{Put, Get};
}  // namespace

const ClipboardPort* SdlBackend::Clipboard() { return &kPort; }

}  // namespace Engine
