/*
 * Draws canvases by walking each object tree depth first, parent before children. One context
 * travels down the walk carrying alpha, clip and mesh; each level changes alpha and clip for its
 * subtree and puts them back before returning, so siblings start from the same values. Transforms
 * are synced again on the way, so drawing uses the placements of this moment.
 */
#include "platform/ui/ui_renderer.h"

#include "platform/core/log.h"
#include "platform/ui/ui_tree.h"

namespace Engine {
namespace {

int g_drawCount = 0;

void SetClip(UiDrawContext& ctx) {
    if (!ctx.clipped) {
        ctx.backend.SetClip(nullptr);
        return;
    }
    const RectF r = ctx.ToDraw(ctx.clip);
    ctx.backend.SetClip(&r);
}

void Walk(SceneObject& obj, const RectPlacement& parent, UiDrawContext& ctx, bool isRoot) {
    if (!obj.IsAlive() || !obj.activeInHierarchy()) return;
    const UiTree::Parts parts = UiTree::Scan(obj);
    const RectPlacement self = UiTree::Place(parts, parent, isRoot);
    if (parts.rect) parts.rect->SyncTransform(parent, self, isRoot && parts.canvas);

    const float savedAlpha = ctx.alpha;
    if (parts.group) ctx.alpha *= Mathf::Clamp01(parts.group->alpha);
    // Nothing below can show, since alpha is only multiplied by values from 0 to 1. The whole
    // subtree is skipped, children's transforms included.
    if (ctx.alpha <= 0.f) {
        ctx.alpha = savedAlpha;
        return;
    }
    // Culls this graphic alone; children are still visited because they may lie outside their
    // parent's rectangle.
    if (parts.graphic && (!ctx.clipped || self.ScreenRect().Overlaps(ctx.clip))) {
        try {
            parts.graphic->Draw(ctx, self);
            ++g_drawCount;
        } catch (const std::exception& ex) {
            Log::Errorf("UI: drawing {} failed: {}", obj.Path(), ex.what());
        }
    }

    const Rect savedClip = ctx.clip;
    const bool savedClipped = ctx.clipped;
    if (parts.mask) {
        const Rect r = self.ScreenRect();
        // Nested masks can only narrow the clip: 0 to 100 inside 50 to 200 leaves 50 to 100.
        ctx.clip = ctx.clipped ? UiTree::Intersect(ctx.clip, r) : r;
        ctx.clipped = true;
        SetClip(ctx);
    }
    // Children may be added by a draw (rare); index so the loop survives it.
    const auto& children = obj.children();
    for (size_t i = 0; i < children.size(); ++i) Walk(*children[i], self, ctx, false);
    if (parts.mask) {
        ctx.clip = savedClip;
        ctx.clipped = savedClipped;
        SetClip(ctx);
    }
    ctx.alpha = savedAlpha;
}

}  // namespace

void UiRenderer::DrawAll(DrawBackend& backend) {
    // Reset here and not in DrawCanvas, so the count covers all canvases of the pass.
    g_drawCount = 0;
    // Refilled on every call; kept so that drawing a frame does not allocate.
    static std::vector<Canvas*> canvases;
    Canvas::ActiveCanvases(canvases);
    for (Canvas* c : canvases) DrawCanvas(backend, *c);
}

void UiRenderer::DrawCanvas(DrawBackend& backend, Canvas& canvas) {
    // The mesh's buffers go from canvas to canvas and frame to frame.
    static UiMesh kept;
    UiDrawContext ctx{backend};
    ctx.mesh = std::move(kept);
    ctx.mesh.Clear();
    ctx.screenHeight = backend.Height();
    ctx.clip = {0, 0, static_cast<float>(backend.Width()), static_cast<float>(backend.Height())};
    backend.SetClip(nullptr);
    Walk(canvas.gameObject(), canvas.RootPlacement(), ctx, true);
    backend.SetClip(nullptr);
    kept = std::move(ctx.mesh);
}

int UiRenderer::LastDrawCount() {
    return g_drawCount;
}

}  // namespace Engine
