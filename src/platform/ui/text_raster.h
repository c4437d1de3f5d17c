#pragma once
#include <string>

#include "platform/ui/text_cache.h"

namespace Engine::TextRaster {

// The glyph rasteriser behind Fonts and TextCache; the backend implements it (backend/ttf).
struct Face;

// False with the reason when the rasteriser cannot start.
bool Start(std::string& error);
// True when the file opens as a font (a truncated download is not a font).
bool CanOpen(const std::string& file);
// Null with the reason when the face cannot be opened at that size.
Face* Open(const std::string& file, int pixelSize, bool syntheticBold, std::string& error);
void Close(Face* face);
// Pixel extent of one line.
void Measure(Face* face, const std::string& text, int& width, int& height);
// White glyphs on a clear picture, straight alpha. multiLine breaks at '\n' and, when wrapWidth
// is positive, at that width, aligning the lines; outline > 0 draws the glyphs' outline of that
// many pixels instead. False with the reason when nothing could be drawn.
bool Render(Face* face, const std::string& text, bool multiLine, int wrapWidth, TextWrapAlign align,
            int outline, TextBitmap& out, std::string& error);

}  // namespace Engine::TextRaster
