#include "platform/ui/selectable.h"

#include "platform/ui/canvas_group.h"
#include "platform/ui/ui_tree.h"

namespace Engine {

bool GroupsAllowInteraction(const SceneObject& obj) {
    // Each object's group as the walks see it (its first enabled one), looked up once.
    for (const SceneObject* o = &obj; o; o = o->parent())
        if (const CanvasGroup* g = UiTree::Scan(*o).group; g && !g->interactable) return false;
    return true;
}

}  // namespace Engine
