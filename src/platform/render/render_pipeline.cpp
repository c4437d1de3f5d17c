#include "platform/render/render_pipeline.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/render/animator.h"
#include "platform/render/draw_backend.h"
#include "platform/render/frame_recorder.h"

namespace Engine {
namespace {

struct Pass {
    int order;
    std::function<void(DrawBackend&)> fn;
    bool failed = false;  // logged once, then the pass keeps running quietly
};

struct State {
    std::vector<Pass> passes;
    std::vector<Pass> pending;  // added while a frame was drawing
    bool hookInstalled = false;
    bool rendering = false;
    bool enabled = true;
    // Passes draw into the recorder, which draws onto the backend what changed.
    std::unique_ptr<FrameRecorder> recorder;
    DrawBackend* check = nullptr;
    uint64_t frames = 0;
    int64_t lastWorldFrame = -1;  // the world frame last drawn
};

State& S() {
    static State s;
    return s;
}

[[maybe_unused]] const bool registered = ResetList::Add([] { S() = State{}; });

// World::Shutdown drops every hook, so the hook goes in again with the first pass of a new world.
// TB_DAMAGE_LOG=1: each drawn frame's rectangles on stderr, to find what keeps redrawing.
void LogDamage(const FrameRecorder& r, uint64_t frame) {
    static const bool on = [] {
        const char* v = std::getenv("TB_DAMAGE_LOG");
        return v && *v && *v != '0';
    }();
    if (!on || !r.LastDrawn()) return;
    std::fprintf(stderr, "damage: frame %llu%s", static_cast<unsigned long long>(frame), r.LastWhole() ? " whole" : "");
    for (const PixelRect& p : r.LastRects()) std::fprintf(stderr, " [%d,%d %dx%d]", p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
    std::fprintf(stderr, "\n");
}

void EnsureHook() {
    if (S().hookInstalled) return;
    S().hookInstalled = true;
    World::AddHook(World::Stage::Render, [] { RenderPipeline::RenderFrame(); });
}

void Insert(Pass pass) {
    auto& passes = S().passes;
    // After every pass of the same order, so equal orders keep the order they were added in.
    auto at = std::upper_bound(passes.begin(), passes.end(), pass.order,
                               [](int o, const Pass& p) { return o < p.order; });
    passes.insert(at, std::move(pass));
}

void RunPass(Pass& pass, DrawBackend& backend) {
    try {
        pass.fn(backend);
    } catch (const std::exception& e) {
        if (!pass.failed) Log::Errorf("Render pass {} failed: {}", pass.order, e.what());
        pass.failed = true;
    } catch (...) {
        if (!pass.failed) Log::Errorf("Render pass {} failed", pass.order);
        pass.failed = true;
    }
}

}  // namespace

void RenderPipeline::AddPass(int order, std::function<void(DrawBackend&)> pass) {
    EnsureHook();
    Pass p{order, std::move(pass)};
    if (S().rendering)
        S().pending.push_back(std::move(p));
    else
        Insert(std::move(p));
}

void RenderPipeline::RenderFrame() {
    DrawBackend* backend = DrawBackend::Current();
    auto& s = S();
    if (!backend || s.rendering || !s.enabled) return;
    s.rendering = true;
    if (!s.recorder || &s.recorder->Target() != backend) {
        // Made before the old one goes, so caches keyed by the backend's address see a new one.
        auto fresh = std::make_unique<FrameRecorder>(*backend);
        s.recorder = std::move(fresh);
    }
    FrameRecorder& recorder = *s.recorder;
    // Only a frame that follows the last one drawn may leave a tiny move undrawn: it adds up
    // over the next frames. A headless frame drawn for a picture long after the last is exact.
    const int64_t worldFrame = Time::frameCount();
    if (worldFrame == s.lastWorldFrame + 1) recorder.AllowSnap();
    s.lastWorldFrame = worldFrame;
    recorder.Begin();
    Animator::ApplyPoses();
    for (Pass& p : s.passes) RunPass(p, recorder);
    Animator::RestorePoses();
    recorder.Finish();
    ++s.frames;
    LogDamage(recorder, s.frames);
    if (s.check) recorder.ReplayWhole(*s.check);
    s.rendering = false;
    for (Pass& p : s.pending) Insert(std::move(p));
    s.pending.clear();
}

void RenderPipeline::SetEnabled(bool enabled) { S().enabled = enabled; }

void RenderPipeline::Invalidate() {
    if (S().recorder) S().recorder->Invalidate();
}

RenderPipeline::FrameDamage RenderPipeline::LastFrame() {
    const auto& r = S().recorder;
    if (!r || &r->Target() != DrawBackend::Current()) return {};
    return {r->LastDrawn(), r->LastWhole(), r->LastHeldBack(), r->LastRects(), S().frames, r->LastStamp()};
}

void RenderPipeline::SetCheckBackend(DrawBackend* reference) { S().check = reference; }
bool RenderPipeline::Enabled() { return S().enabled; }

int RenderPipeline::PassCount() {
    return static_cast<int>(S().passes.size() + S().pending.size());
}

}  // namespace Engine
