#pragma once
#include <cstddef>

#include "platform/ui/font.h"
#include "platform/ui/text_raster.h"

namespace Engine {

// Open faces by style and pixel size; internal to the text rasteriser.
namespace FontFaces {
// Null when no font is available (Fonts has logged why).
TextRaster::Face* Get(FontStyle style, int pixelSize);
// Faces open now (at most 48; the least recently used are closed first).
std::size_t OpenCount();
}  // namespace FontFaces

}  // namespace Engine
