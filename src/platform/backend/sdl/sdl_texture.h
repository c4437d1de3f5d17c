#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/render/texture.h"

namespace Engine {

// A texture of one SdlDrawBackend. It remembers which backend made it, so that a texture kept
// past its display's close is never handed to (or freed through) another renderer.
class SdlTexture final : public Texture {
public:
    SdlTexture(SDL_Texture* texture, int w, int h, uint64_t backendSerial)
        : Texture(w, h), texture(texture), backendSerial(backendSerial) {}
    ~SdlTexture() override;
    SdlTexture(const SdlTexture&) = delete;
    SdlTexture& operator=(const SdlTexture&) = delete;

    SDL_Texture* Handle() const { return texture; }
    uint64_t BackendSerial() const { return backendSerial; }

private:
    SDL_Texture* texture;
    uint64_t backendSerial;
};

}  // namespace Engine
