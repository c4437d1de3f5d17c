#pragma once
#include "platform/core/component.h"

namespace Engine {

// Clips everything below this object to its rectangle, in drawing and in touches: a control
// scrolled out of a scroll view's viewport can be neither seen nor pressed.
class RectMask final : public Component {};

}  // namespace Engine
