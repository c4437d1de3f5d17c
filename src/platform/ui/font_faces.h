#pragma once
#include "platform/ui/font.h"

struct _TTF_Font;

namespace Engine {

// Open SDL_ttf faces by style and pixel size; internal to the text rasteriser.
namespace FontFaces {
// Null when no font is available (Fonts has logged why).
_TTF_Font* Get(FontStyle style, int pixelSize);
}  // namespace FontFaces

}  // namespace Engine
