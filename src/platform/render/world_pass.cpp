/*
 * Draws the background and then the renderers, from a list that is rebuilt and sorted on each
 * Draw. Install hooks Draw into the pipeline once until the next reset. All drawing shares one
 * batch, begun before the first draw and flushed after the last.
 */
#include "platform/render/world_pass.h"

#include <algorithm>
#include <vector>

#include "platform/core/reset_list.h"
#include "platform/render/camera.h"
#include "platform/render/draw_backend.h"
#include "platform/render/geometry_batch.h"
#include "platform/render/render_context.h"
#include "platform/render/render_pipeline.h"
#include "platform/render/renderer.h"

namespace Engine {
namespace {

struct Item {
    Renderer* renderer;
    int order;
    float depth;
    int index;  // keeps ties in a stable order without a stable sort
};

struct State {
    bool installed = false;
    int lastDrawCalls = 0;
};

State& S() {
    static State s;
    return s;
}

// Clearing the installed flag lets the next world add the pass again, since the pipeline drops its
// passes at shutdown.
[[maybe_unused]] const bool registered = ResetList::Add([] { S() = State{}; });

// Kept across frames so that sorting allocates nothing once warm.
std::vector<Item>& Items() {
    static std::vector<Item> items;
    return items;
}

GeometryBatch& Batch() {
    static GeometryBatch batch;
    return batch;
}

// Sky down to the horizon, ground below it; both are plain strips, so this costs one fill.
void DrawBackground(RenderContext& ctx, const Camera& cam) {
    const float w = static_cast<float>(ctx.Backend().Width()), h = static_cast<float>(ctx.Backend().Height());
    // A horizon outside the picture is clamped to its edge, which leaves one strip with no height
    // and the other filling the screen.
    const float y = Mathf::Clamp(ctx.View().HorizonY(), 0.f, h);
    const Color top = cam.backgroundTop.WithAlpha(1.f), mid = cam.horizonColor.WithAlpha(1.f),
                bottom = cam.backgroundBottom.WithAlpha(1.f);
    // Vertices 2 and 3 lie on the horizon and belong to both strips, so the two gradients meet in
    // the same colour.
    const Vertex2D v[6] = {{0, 0, top, 0, 0}, {w, 0, top, 0, 0},    {w, y, mid, 0, 0},
                           {0, y, mid, 0, 0}, {w, h, bottom, 0, 0}, {0, h, bottom, 0, 0}};
    const int idx[12] = {0, 1, 2, 0, 2, 3, 3, 2, 4, 3, 4, 5};
    ctx.DrawScreen(nullptr, BlendMode::Alpha, v, idx);
}

}  // namespace

void WorldPass::Install() {
    if (S().installed) return;
    S().installed = true;
    RenderPipeline::AddPass(RenderPipeline::WorldPassOrder, [](DrawBackend& b) { WorldPass::Draw(b); });
}

void WorldPass::Draw(DrawBackend& backend) {
    const Camera* cam = Camera::Main();
    GeometryBatch& batch = Batch();
    batch.Begin(backend);
    RenderContext ctx(backend, batch, cam);
    if (cam) DrawBackground(ctx, *cam);

    auto& items = Items();
    items.clear();
    const auto all = Renderer::Enabled();
    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
        Renderer* r = all[i];
        if (r->Space() == RenderSpace::Screen) {
            // Canvas renderers need no camera. Their depth of 0 puts them after world ones of
            // positive depth in the same order.
            items.push_back({r, r->sortingOrder, 0.f, i});
            continue;
        }
        if (!cam) continue;
        const float depth = ctx.Depth(r->SortPoint());
        if (depth > ctx.View().farClip) continue;
        items.push_back({r, r->sortingOrder, depth, i});
    }
    // Order and depth pairs (0, 5), (1, 20), (0, 9) are drawn as (0, 9), (0, 5), (1, 20).
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.index < b.index;
    });
    for (const Item& it : items) it.renderer->Draw(ctx);
    batch.Flush();
    // Read after the flush, so that calls made by the flush are counted too.
    S().lastDrawCalls = batch.DrawCalls();
}

int WorldPass::LastDrawCalls() {
    return S().lastDrawCalls;
}

}  // namespace Engine
