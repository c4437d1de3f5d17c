#include "platform/ui/selectable.h"

#include "platform/ui/canvas_group.h"

namespace Engine {

bool GroupsAllowInteraction(const SceneObject& obj) {
    for (const SceneObject* o = &obj; o; o = o->parent())
        for (auto* g : o->GetComponents<CanvasGroup>())
            if (g->enabled() && !g->interactable) return false;
    return true;
}

}  // namespace Engine
