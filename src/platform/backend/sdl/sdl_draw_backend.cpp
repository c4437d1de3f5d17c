/*
 * Draws rectangles, textures and triangles through an SDL_Renderer, converting colours, blend
 * modes and rectangles to SDL's types on the way. Each backend takes a serial of its own and
 * stamps it on the textures it creates: Native uses it to turn away another backend's textures,
 * and the texture destructor uses it to see whether its backend still lives. SDL keeps tint and
 * blend mode between calls, so the draw methods set what they depend on each time.
 */
#include "platform/backend/sdl/sdl_draw_backend.h"

#include <cmath>
#include <unordered_set>

#include "platform/backend/sdl/sdl_texture.h"
#include "platform/core/log.h"

namespace Engine {
namespace {

// Serials are not reused, so a texture left from a destroyed backend cannot match a newer one,
// even if that one sits at the same address.
uint64_t nextSerial = 1;
std::unordered_set<uint64_t>& LiveBackends() {
    static std::unordered_set<uint64_t> live;
    return live;
}

Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(Mathf::Clamp01(v) * 255.f));
}
SDL_Color ToSdl(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}
SDL_BlendMode ToSdl(BlendMode b) {
    return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

SDL_Rect RoundRect(const RectF& r) {
    const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    const int x1 = static_cast<int>(std::ceil(r.x + r.w)), y1 = static_cast<int>(std::ceil(r.y + r.h));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

SdlTexture::~SdlTexture() {
    // A texture that outlives its renderer was already freed with it.
    if (SdlDrawBackend::IsBackendAlive(backendSerial)) SDL_DestroyTexture(texture);
}

// The viewport starts as the whole render target, until the owner narrows it with SetViewport.
SdlDrawBackend::SdlDrawBackend(SDL_Renderer* renderer) : renderer(renderer), serial(nextSerial++) {
    LiveBackends().insert(serial);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SetViewport({0, 0, w, h});
    scratch.reserve(4096);
}

// Once the serial is gone, textures destroyed later leave their SDL_Texture to the renderer, which
// frees its own textures. Current is cleared so that it does not point at a dead backend.
SdlDrawBackend::~SdlDrawBackend() {
    LiveBackends().erase(serial);
    if (DrawBackend::Current() == this) DrawBackend::SetCurrent(nullptr);
}

bool SdlDrawBackend::IsBackendAlive(uint64_t s) {
    return LiveBackends().count(s) != 0;
}

void SdlDrawBackend::SetViewport(const SDL_Rect& v) {
    viewport = v;
    SDL_RenderSetViewport(renderer, &viewport);
}

void SdlDrawBackend::Clear(Color c) {
    // SDL clears the whole target; the letterbox bars stay black, the drawable area takes c.
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Color k = ToSdl(c);
    // Black is already there from the clear. For other colours a null rectangle fills just the
    // viewport, and with blending off the fill replaces what is there; c's alpha plays no part.
    if (k.r || k.g || k.b) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, k.r, k.g, k.b, 255);
        SDL_RenderFillRect(renderer, nullptr);
    }
}

void SdlDrawBackend::FillRect(const RectF& r, Color c, BlendMode b) {
    const SDL_Color k = ToSdl(c);
    SDL_SetRenderDrawBlendMode(renderer, ToSdl(b));
    SDL_SetRenderDrawColor(renderer, k.r, k.g, k.b, k.a);
    const SDL_FRect fr{r.x, r.y, r.w, r.h};
    SDL_RenderFillRectF(renderer, &fr);
}

// An SDL_Texture works only with the renderer that made it, so a foreign texture or another
// Texture type gives null, and the draw calls then skip it.
SDL_Texture* SdlDrawBackend::Native(const Texture& t) const {
    const auto* st = dynamic_cast<const SdlTexture*>(&t);
    if (!st || st->BackendSerial() != serial) return nullptr;
    return st->Handle();
}

void SdlDrawBackend::DrawTexture(const Texture& t, const RectF* src, const RectF& dst, Color tint,
                                 float angleDegrees, BlendMode b) {
    SDL_Texture* tex = Native(t);
    if (!tex) return;
    const SDL_Color k = ToSdl(tint);
    // Tint, alpha and blend mode are stored in the texture itself, so a value left out here would
    // carry over from its last draw.
    SDL_SetTextureColorMod(tex, k.r, k.g, k.b);
    SDL_SetTextureAlphaMod(tex, k.a);
    SDL_SetTextureBlendMode(tex, ToSdl(b));
    SDL_Rect s;
    // SDL takes the source in whole texels, so it is rounded outwards; the destination keeps its
    // fractions.
    if (src) s = RoundRect(*src);
    const SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
    if (angleDegrees == 0.f)
        SDL_RenderCopyF(renderer, tex, src ? &s : nullptr, &d);
    else
        SDL_RenderCopyExF(renderer, tex, src ? &s : nullptr, &d, angleDegrees, nullptr, SDL_FLIP_NONE);
}

void SdlDrawBackend::DrawGeometry(const Texture* t, std::span<const Vertex2D> v, std::span<const int> indices,
                                  BlendMode b) {
    if (v.empty()) return;
    SDL_Texture* tex = nullptr;
    if (t) {
        tex = Native(*t);
        if (!tex) return;
        // The vertex colours carry the tint here; white removes whatever an earlier DrawTexture
        // left on the texture, which would otherwise multiply in.
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_SetTextureBlendMode(tex, ToSdl(b));
    } else {
        // Without a texture SDL takes the blend mode from the renderer's draw state.
        SDL_SetRenderDrawBlendMode(renderer, ToSdl(b));
    }
    // The buffer is a member so that its memory is reused from call to call.
    scratch.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const Vertex2D& s = v[i];
        scratch[i] = SDL_Vertex{{s.x, s.y}, ToSdl(s.color), {s.u, s.v}};
    }
    // With no indices SDL takes the vertices in order, three to a triangle.
    SDL_RenderGeometry(renderer, tex, scratch.data(), static_cast<int>(scratch.size()),
                       indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()));
}

void SdlDrawBackend::SetClip(const RectF* r) {
    if (!r) {
        SDL_RenderSetClipRect(renderer, nullptr);
        return;
    }
    const SDL_Rect c = RoundRect(*r);
    SDL_RenderSetClipRect(renderer, &c);
}

std::shared_ptr<Texture> SdlDrawBackend::CreateTexture(int w, int h, const uint8_t* rgba) {
    if (w <= 0 || h <= 0 || !rgba) return nullptr;
    SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!tex) {
        Log::Errorf("Cannot create a {}x{} texture: {}", w, h, SDL_GetError());
        return nullptr;
    }
    // The target's own pixel layout, so the software renderer blits without converting.
    std::vector<uint8_t> argb(static_cast<size_t>(w) * h * 4);
    // The input rows must be tightly packed, w * 4 bytes each in R, G, B, A byte order.
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba, w * 4, SDL_PIXELFORMAT_ARGB8888, argb.data(),
                      w * 4);
    SDL_UpdateTexture(tex, nullptr, argb.data(), w * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    return std::make_shared<SdlTexture>(tex, w, h, serial);
}

std::shared_ptr<Texture> SdlDrawBackend::CreateTextureFromSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    // Works on a converted copy; the surface passed in is left for the caller to free.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!converted) return nullptr;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer, converted);
    const int w = converted->w, h = converted->h;
    SDL_FreeSurface(converted);
    if (!tex) {
        Log::Errorf("Cannot create a {}x{} texture: {}", w, h, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    return std::make_shared<SdlTexture>(tex, w, h, serial);
}

}  // namespace Engine
