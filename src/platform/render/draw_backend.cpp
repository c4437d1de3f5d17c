#include "platform/render/draw_backend.h"

namespace Engine {
namespace {
DrawBackend* current = nullptr;
}  // namespace

DrawBackend* DrawBackend::Current() {
    return current;
}
void DrawBackend::SetCurrent(DrawBackend* backend) {
    current = backend;
}

}  // namespace Engine
