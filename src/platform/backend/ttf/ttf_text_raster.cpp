// SDL_ttf (FreeType) draws the glyphs; its surfaces never leave this file.
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "platform/ui/text_raster.h"

namespace Engine::TextRaster {

struct Face {
    TTF_Font* font;
};

// Open and CanOpen both come through here, so the library starts on first use. The check keeps
// further calls from raising SDL_ttf's own init count.
bool Start(std::string& error) {
    if (TTF_WasInit()) return true;
    if (TTF_Init() == 0) return true;
    error = TTF_GetError();
    return false;
}

// Tries the file by really opening it; the size is only there because the call needs one. The
// reason for a failure is dropped.
bool CanOpen(const std::string& file) {
    std::string error;
    if (!Start(error)) return false;
    TTF_Font* f = TTF_OpenFont(file.c_str(), 16);
    if (!f) return false;
    TTF_CloseFont(f);
    return true;
}

// The caller owns the result and gives it back through Close. Null comes with the reason in error.
Face* Open(const std::string& file, int pixelSize, bool syntheticBold, std::string& error) {
    if (!Start(error)) return nullptr;
    TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
    if (!f) {
        error = TTF_GetError();
        return nullptr;
    }
    // The style stays with the font, so Measure and Render both work with the thickened glyphs.
    if (syntheticBold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    return new Face{f};
}

void Close(Face* face) {
    if (!face) return;
    TTF_CloseFont(face->font);
    delete face;
}

// Measures the text as one unwrapped line. A null face gives 0 x 0.
void Measure(Face* face, const std::string& text, int& width, int& height) {
    width = height = 0;
    if (face) TTF_SizeUTF8(face->font, text.c_str(), &width, &height);
}

// Unlike Measure and Close, this needs a face that is not null.
bool Render(Face* face, const std::string& text, bool multiLine, int wrapWidth, TextWrapAlign align,
            int outline, TextBitmap& out, std::string& error) {
    // Emptied first, so a failed call does not leave an earlier picture behind.
    out = {};
    TTF_Font* font = face->font;
    TTF_SetFontOutline(font, outline);
    TTF_SetFontWrappedAlign(font, align == TextWrapAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                  : align == TextWrapAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                  : TTF_WRAPPED_ALIGN_LEFT);
    const SDL_Color white{255, 255, 255, 255};
    // The clamp matters because the width becomes unsigned: -1 would turn into 4294967295. A width
    // of 0 breaks lines only at newlines.
    SDL_Surface* s = multiLine ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white,
                                                                static_cast<Uint32>(std::max(0, wrapWidth)))
                               : TTF_RenderUTF8_Blended(font, text.c_str(), white);
    // The outline is state kept in the font. It is reset before the failure check, so on either
    // path a later Measure gives the size without it.
    TTF_SetFontOutline(font, 0);
    if (!s) {
        error = TTF_GetError();
        return false;
    }
    // RGBA32 means the bytes lie in memory as R, G, B, A on any machine.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) {
        error = SDL_GetError();
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    // Row by row, because the surface may pad its rows while out.rgba is tight: a picture 3 pixels
    // wide takes 12 bytes a row here, whatever the pitch.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.rgba[static_cast<size_t>(y) * static_cast<size_t>(out.width) * 4],
                    src + static_cast<ptrdiff_t>(y) * rgba->pitch, static_cast<size_t>(out.width) * 4);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace Engine::TextRaster
