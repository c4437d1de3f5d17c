/*
 * Hooks the UI into the frame once and keeps layout current for input. Each Input stage first
 * recomputes placements from the canvas roots down, then routes pointers, then the back action;
 * drawing runs separately as a render pass. The reset clears the installed flag so the next boot
 * can install again.
 */
#include "platform/ui/ui_system.h"

#include "platform/core/reset_list.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/render_pipeline.h"
#include "platform/ui/back_handler.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/ui_tree.h"

namespace Engine {
namespace {

bool g_installed = false;
[[maybe_unused]] const bool registered = ResetList::Add([] { g_installed = false; });

void SyncNode(SceneObject& obj, const RectPlacement& parent, bool isRoot) {
    if (!obj.IsAlive() || !obj.activeInHierarchy()) return;
    const UiTree::Parts parts = UiTree::Scan(obj);
    const RectPlacement self = UiTree::Place(parts, parent, isRoot);
    if (parts.rect) parts.rect->SyncTransform(parent, self, isRoot && parts.canvas);
    const auto& children = obj.children();
    for (size_t i = 0; i < children.size(); ++i) SyncNode(*children[i], self, false);
}

}  // namespace

void UiSystem::EnsureInstalled() {
    // Before the world has booted this returns without setting the flag, so a later call can still
    // install.
    if (g_installed || !World::IsBooted()) return;
    g_installed = true;
    // Input first, so the router reads this frame's touches.
    Input::EnsureInstalled();
    World::AddHook(World::Stage::Input, [] {
        // Layout comes first so that pointers are routed with this frame's transforms already
        // written.
        UiSystem::RefreshLayout();
        PointerRouter::Process();
        BackHandler::Route();
    });
    RenderPipeline::AddPass(RenderPipeline::UiPassOrder, [](DrawBackend& b) { UiRenderer::DrawAll(b); });
}

void UiSystem::RefreshLayout() {
    // Refilled on every call; kept so that a frame's layout does not allocate.
    static std::vector<Canvas*> canvases;
    Canvas::ActiveCanvases(canvases);
    for (Canvas* c : canvases) SyncNode(c->gameObject(), c->RootPlacement(), true);
}

}  // namespace Engine
