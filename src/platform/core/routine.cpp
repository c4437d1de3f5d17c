/*
 * Drives coroutines from the frame loop. Scheduler::Start, or a co_await on a child routine, wraps
 * the coroutine handle in a RoutineState and resumes it at once. Each timed or conditional
 * awaitable then records in that state what it waits for, and Tick or TickEndOfFrame resumes the
 * routine when the wait is over. A routine that ends wakes the parent waiting for it. Stopping
 * only marks a state: the frame is destroyed later by Compact, when no routine is on the call
 * stack.
 */
#include "platform/core/routine.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/core/time.h"

namespace Engine {

// The frame loop never resumes Child or Running: a routine in Child is woken by Finish when its
// child ends.
enum class WaitKind : uint8_t { Running, NextFrame, GameTime, RealTime, EndOfFrame, Predicate, Child, Done };

struct RoutineState {
    Routine::Handle handle;
    uint64_t id = 0;
    const Component* owner = nullptr;
    WaitKind wait = WaitKind::Running;
    bool stopped = false;
    bool running = false;
    // Frame count at which NextFrame was awaited; Tick wants a strictly later one.
    int64_t frameQueued = 0;
    // Absolute deadline, on the game clock for GameTime and the unscaled clock for RealTime.
    double until = 0;
    std::function<bool()> predicate;
    RoutineState* parent = nullptr;  // waits for this routine to end
    RoutineState* child = nullptr;   // this routine waits for it
};

namespace {
// Ended routines' frames by size, in classes of 64 bytes up to 2 KB; a kept frame holds the link
// to the next one of its class. Routines live on the main thread, as the scheduler does.
constexpr std::size_t kFrameClassBytes = 64;
constexpr std::size_t kFrameClasses = 32;
struct KeptFrame {
    KeptFrame* next;
};
KeptFrame* g_keptFrames[kFrameClasses] = {};

// Rounds up: 1 to 64 bytes give class 1 and 65 gives class 2. The largest class kept is 31, 1984
// bytes, as 32 is past the table.
std::size_t FrameClass(std::size_t size) {
    return (size + kFrameClassBytes - 1) / kFrameClassBytes;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t c = FrameClass(size);
    if (c >= kFrameClasses) return ::operator new(size);
    if (KeptFrame* f = g_keptFrames[c]) {
        g_keptFrames[c] = f->next;
        // The delete below poisoned all but the link, so the whole block is opened again before a
        // new frame is built in it.
        ASAN_UNPOISON_MEMORY_REGION(f, c * kFrameClassBytes);
        return f;
    }
    // Allocates the full class size, not just what was asked: a 100-byte frame gets 128, so any
    // later frame of class 2 fits in it.
    return ::operator new(c * kFrameClassBytes);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t c = FrameClass(size);
    // Must be the same test as in operator new, or a block of the wrong size could enter a list.
    if (c >= kFrameClasses) {
        ::operator delete(frame);
        return;
    }
    auto* f = static_cast<KeptFrame*>(frame);
    f->next = g_keptFrames[c];
    g_keptFrames[c] = f;
    // A kept frame is still freed memory to the sanitizer, all but its link (which the leak
    // checker follows): a stale handle's access is reported.
    ASAN_POISON_MEMORY_REGION(f + 1, c * kFrameClassBytes - sizeof(KeptFrame));
}

namespace {
struct SchedulerData {
    // Held by pointer so that a state keeps its address when the vector grows: promises, parents
    // and running loops hold raw pointers to it.
    std::vector<std::unique_ptr<RoutineState>> states;
    // Emptied states that Adopt takes before allocating new ones.
    std::vector<std::unique_ptr<RoutineState>> spare;
    uint64_t nextId = 1;
    int depth = 0;  // nesting of Tick/resume; compaction waits until it is 0
};
SchedulerData& Data() {
    static SchedulerData d;
    return d;
}

RoutineState* Find(uint64_t id) {
    for (auto& s : Data().states)
        if (s->id == id) return s.get();
    return nullptr;
}

void Finish(RoutineState* s);

void Resume(RoutineState* s) {
    if (s->stopped || s->wait == WaitKind::Done) return;
    // Set before resuming, because the awaitable reached during the resume writes the next wait
    // over it.
    s->wait = WaitKind::Running;
    s->running = true;
    ++Data().depth;
    s->handle.resume();
    --Data().depth;
    s->running = false;
    if (auto err = s->handle.promise().error) {
        s->handle.promise().error = nullptr;
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(err);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        Log::Errorf("Exception in a routine of {} on '{}': {}", s->owner ? s->owner->TypeName() : "?",
                    s->owner ? s->owner->gameObject().Path() : "?", what);
        // The coroutine has reached its final suspend, so done() holds and Finish still runs: the
        // error is logged here and does not travel to a waiting parent.
        s->stopped = true;
    }
    if (s->handle.done()) Finish(s);
}

// Ends a routine and resumes the one waiting for it in the same step, not a frame later. If that
// one ends too, its own parent follows by recursion.
void Finish(RoutineState* s) {
    s->wait = WaitKind::Done;
    RoutineState* p = s->parent;
    s->parent = nullptr;
    if (p && p->child == s) {
        p->child = nullptr;
        if (!p->stopped) Resume(p);
    }
}

// Stops the routine and, down the chain, the children it waits for. Nothing is freed here, so a
// routine may stop itself: it runs on to its next suspension and Resume then refuses it.
void StopState(RoutineState* s) {
    s->stopped = true;
    if (s->parent) {
        // A parent whose child was stopped on its own waits forever, as it would for a routine
        // that never ends; it must not keep a pointer to the freed state.
        s->parent->child = nullptr;
        s->parent = nullptr;
    }
    if (s->child) StopState(s->child);
}

// Takes ownership of the coroutine and links state and promise, which is how an await_suspend gets
// from its handle to the state.
RoutineState* Adopt(const Component* owner, Routine::Handle h) {
    auto& d = Data();
    std::unique_ptr<RoutineState> st;
    if (!d.spare.empty()) {
        st = std::move(d.spare.back());
        d.spare.pop_back();
        *st = RoutineState{};
    } else {
        st = std::make_unique<RoutineState>();
    }
    st->handle = h;
    // Ids are not reused until Clear, so an old RoutineHandle cannot match a recycled state.
    st->id = d.nextId++;
    st->owner = owner;
    h.promise().state = st.get();
    RoutineState* raw = st.get();
    d.states.push_back(std::move(st));
    return raw;
}

RoutineState* StateOf(Routine::Handle h) { return h.promise().state; }

void Compact() {
    auto& d = Data();
    // A raised depth means a loop over the list or a coroutine is still on the stack; the
    // outermost tick compacts once it has finished.
    if (d.depth > 0) return;
    size_t w = 0;
    for (size_t r = 0; r < d.states.size(); ++r) {
        auto& s = d.states[r];
        bool dead = (s->stopped || s->wait == WaitKind::Done) && !s->running;
        if (dead) {
            if (s->handle) s->handle.destroy();
            s->handle = nullptr;
            // Releases whatever the predicate captured now, not when the spare state is next used.
            s->predicate = nullptr;
            d.spare.push_back(std::move(s));
        } else {
            // Live entries slide down over the dead ones and keep their order.
            if (w != r) d.states[w] = std::move(s);
            ++w;
        }
    }
    d.states.resize(w);
}
}  // namespace

bool Routine::ChildAwaiter::await_suspend(Handle parentHandle) {
    RoutineState* parent = StateOf(parentHandle);
    // The child gets its parent's owner, so StopAll for that component reaches both.
    RoutineState* c = Adopt(parent ? parent->owner : nullptr, child);
    child = nullptr;
    c->parent = parent;
    if (parent) {
        parent->child = c;
        parent->wait = WaitKind::Child;
    }
    Resume(c);
    if (c->wait == WaitKind::Done || c->stopped) {
        if (parent) {
            parent->child = nullptr;
            parent->wait = WaitKind::Running;
        }
        c->parent = nullptr;
        return false;  // the child ended in its first step: carry on without suspending
    }
    return true;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    auto* s = StateOf(h);
    s->wait = WaitKind::GameTime;
    // At game time 10 a wait of 2.5 gives 12.5; the first Tick at or past that resumes the
    // routine.
    s->until = Time::time() + seconds;
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    auto* s = StateOf(h);
    s->wait = WaitKind::RealTime;
    s->until = Time::unscaledTime() + seconds;
}
void NextFrame::await_suspend(Routine::Handle h) const {
    auto* s = StateOf(h);
    s->wait = WaitKind::NextFrame;
    s->frameQueued = Time::frameCount();
}
void EndOfFrame::await_suspend(Routine::Handle h) const { StateOf(h)->wait = WaitKind::EndOfFrame; }
// Reached when await_ready found the predicate false or empty; Tick treats an empty one as met.
void WaitUntil::await_suspend(Routine::Handle h) {
    auto* s = StateOf(h);
    s->wait = WaitKind::Predicate;
    s->predicate = std::move(predicate);
}

bool RoutineHandle::IsRunning() const { return Scheduler::IsRunning(*this); }

// The first step runs before this returns, so the handle may already belong to an ended routine.
// An empty Routine gives a handle with id 0.
RoutineHandle Scheduler::Start(Component& owner, Routine routine) {
    auto h = routine.Release();
    if (!h) return {};
    RoutineState* s = Adopt(&owner, h);
    uint64_t id = s->id;
    Resume(s);
    return RoutineHandle{id};
}

void Scheduler::Stop(RoutineHandle handle) {
    if (auto* s = Find(handle.id)) StopState(s);
}

// The parent and child links can stay as they are: a child shares its parent's owner, so the whole
// chain is stopped together.
void Scheduler::StopAll(const Component* owner) {
    for (auto& s : Data().states)
        if (s->owner == owner) s->stopped = true;
}

bool Scheduler::IsRunning(RoutineHandle handle) {
    auto* s = handle.id ? Find(handle.id) : nullptr;
    return s && !s->stopped && s->wait != WaitKind::Done;
}

void Scheduler::Tick() {
    auto& d = Data();
    ++d.depth;
    const int64_t frame = Time::frameCount();
    const double now = Time::time();
    const double real = Time::unscaledTime();
    // Routines started during this loop are appended and wait at least until the next frame.
    const size_t n = d.states.size();
    // Indexed, as a resumed routine may start others and make the vector reallocate. The raised
    // depth keeps a nested tick from shrinking it below n.
    for (size_t i = 0; i < n; ++i) {
        RoutineState* s = d.states[i].get();
        if (s->stopped) continue;
        bool ready = false;
        switch (s->wait) {
            // A routine that queued at frame count 7 is not ready while the count is 7, even if it
            // queued just before this Tick; it resumes at 8.
            case WaitKind::NextFrame: ready = s->frameQueued < frame; break;
            case WaitKind::GameTime: ready = now >= s->until; break;
            case WaitKind::RealTime: ready = real >= s->until; break;
            case WaitKind::Predicate: ready = !s->predicate || s->predicate(); break;
            default: break;
        }
        if (ready) {
            // Cleared before resuming, since the routine may await another WaitUntil and store a
            // new predicate during Resume.
            s->predicate = nullptr;
            Resume(s);
        }
    }
    --d.depth;
    Compact();
}

void Scheduler::TickEndOfFrame() {
    auto& d = Data();
    ++d.depth;
    const size_t n = d.states.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* s = d.states[i].get();
        if (!s->stopped && s->wait == WaitKind::EndOfFrame) Resume(s);
    }
    --d.depth;
    Compact();
}

double Scheduler::SecondsToNextResume() {
    double soonest = std::numeric_limits<double>::infinity();
    const double scale = Time::timeScale();
    for (const auto& s : Data().states) {
        if (s->stopped) continue;
        switch (s->wait) {
            case WaitKind::NextFrame:
            case WaitKind::EndOfFrame:
            case WaitKind::Predicate:
            case WaitKind::Running: return 0.0;
            case WaitKind::RealTime: soonest = std::min(soonest, s->until - Time::unscaledTime()); break;
            case WaitKind::GameTime:
                // Turns game seconds into real ones: 3 left at scale 0.5 are 6 real seconds. At
                // scale 0 the wait has no end and is left out.
                if (scale > 0.f) soonest = std::min(soonest, (s->until - Time::time()) / scale);
                break;
            // A routine waiting for a child adds nothing, as the child is in the list with its own
            // wait.
            default: break;
        }
    }
    // A deadline already passed gives a negative difference, reported as 0.
    return std::max(0.0, soonest);
}

// A parent waiting for its child counts as well as the child.
int Scheduler::Count() {
    int n = 0;
    for (auto& s : Data().states)
        if (!s->stopped && s->wait != WaitKind::Done) ++n;
    return n;
}

// Destroys every frame whatever the depth, so it must not be called from inside a routine. Ids
// start again at 1, so handles from before must be dropped.
void Scheduler::Clear() {
    auto& d = Data();
    for (auto& s : d.states)
        if (s->handle) s->handle.destroy();
    d.states.clear();
    d.spare.clear();
    d.nextId = 1;
    d.depth = 0;
}

static const bool registered = ResetList::Add([] { Scheduler::Clear(); });

}  // namespace Engine
