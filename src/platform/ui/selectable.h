#pragma once
#include "platform/core/component.h"

namespace Engine {

// True when no canvas group at or above the object switches interaction off.
bool GroupsAllowInteraction(const SceneObject& obj);

}  // namespace Engine
