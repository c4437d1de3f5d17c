/*
 * Keeps a single screenshot request and serves it from an end-of-frame hook: Schedule stores the
 * request, the hook tries to write it once its time has come, and Status tells how that went. The
 * reset list puts the request back to empty.
 */
#include "platform/backend/screenshot.h"

#include "platform/backend/display.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace Engine {
namespace {

struct Request {
    std::filesystem::path path;
    double at = 0.0;
    Screenshot::State state = Screenshot::State::None;
    bool hooked = false;
};

Request& R() {
    static Request r;
    return r;
}

[[maybe_unused]] const bool registered = ResetList::Add([] { R() = Request{}; });

}  // namespace

void Screenshot::Schedule(std::filesystem::path path, double atSeconds) {
    auto& r = R();
    r.path = std::move(path);
    r.at = atSeconds < 0 ? 0 : atSeconds;
    r.state = State::Pending;
    // One hook serves every later request too, since it reads whatever request is current.
    if (r.hooked) return;
    r.hooked = true;
    World::AddHook(World::Stage::EndOfFrame, [] {
        auto& q = R();
        // The small tolerance absorbs rounding: a clock at 0.9999999999 already counts as 1.0
        // instead of costing another frame.
        if (q.state != State::Pending || Time::unscaledTime() + 1e-9 < q.at) return;
        if (!Display::IsOpen()) {
            Log::Errorf("Screenshot {} not written: no display is open", q.path.string());
            q.state = State::Failed;
            return;
        }
        q.state = Display::SaveScreenshot(q.path) ? State::Written : State::Failed;
    });
}

Screenshot::State Screenshot::Status() {
    return R().state;
}

}  // namespace Engine
