/*
 * Answers with the current draw backend's size when there is one, otherwise with a stored
 * fallback, so setting the fallback has no visible effect while a backend exists.
 */
#include "platform/input/screen.h"

#include <algorithm>

#include "platform/core/reset_list.h"
#include "platform/render/draw_backend.h"

namespace Engine {
namespace {
int g_simWidth = 1080;
int g_simHeight = 1920;
const bool registered = ResetList::Add([] {
    g_simWidth = 1080;
    g_simHeight = 1920;
});
}  // namespace

int Screen::width() {
    if (auto* b = DrawBackend::Current()) return b->Width();
    return g_simWidth;
}

int Screen::height() {
    if (auto* b = DrawBackend::Current()) return b->Height();
    return g_simHeight;
}

void Screen::SetSimulatedSize(int w, int h) {
    // Zero or negative sizes are stored as 1.
    g_simWidth = std::max(1, w);
    g_simHeight = std::max(1, h);
}

}  // namespace Engine
