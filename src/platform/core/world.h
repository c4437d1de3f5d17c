#pragma once
#include <functional>

namespace Engine {

class Component;

// The frame loop and the world's bookkeeping: pending start steps, the update list and the
// deferred-destroy queue. One frame, in order: input, time, start steps, Update, routines,
// tweens, physics, LateUpdate, render, end-of-frame routines, freeing destroyed objects.
class World {
public:
    // Where layers above the core plug into the frame: Input before time advances, Animate after
    // the routines (value animations), Physics before LateUpdate, Render after it, Commit after
    // destroyed objects are freed (stored state), EndOfFrame last.
    enum class Stage { Input, Animate, Physics, Render, Commit, EndOfFrame, Count };

    // Boots an empty world with a fresh active scene, then runs the boot steps. Safe to call again
    // after Shutdown.
    static void Boot();
    // Destroys every scene and object and resets every registered static.
    static void Shutdown();
    static bool IsBooted();

    // Runs one frame that took realDelta seconds of real time.
    static void Step(double realDelta);

    // Input backends, renderers and audio devices add themselves here; hooks are called once per
    // frame in the order added and are dropped at Shutdown.
    static void AddHook(Stage stage, std::function<void()> fn);
    // A layer above the core that has a part in every frame (animations, physics, storage) adds
    // its hooks from a boot step, registered once at static initialisation; the core knows
    // nothing of them. Steps run at every Boot, in registration order, and are never dropped.
    static bool AddBootStep(void (*step)());

    // How long, in seconds of real time, the world can go on without a frame before something in
    // it changes by itself: 0 when something moves at every frame (a value animation, a routine
    // waiting for the next frame), infinity when only input or the platform can change it. A
    // window's frame loop sleeps that long, or until an event, when nothing moved. Layers above
    // the core add what they know with AddWakeSource (dropped at Shutdown, as hooks are).
    // includeVisual false leaves out the sources that only move what is drawn (animations),
    // which a window nobody sees need not wake for.
    static double SecondsToNextChange(bool includeVisual = true);
    // A source says how many seconds of real time from now its next change is (0: the next
    // frame; infinity: none). visual: it only moves what is drawn.
    static void AddWakeSource(std::function<double()> secondsToChange, bool visual = false);

    // Destroy marks the object dead at once (refs read null, no more callbacks) and frees it at
    // the end of the frame. DestroyImmediate does the same; storage is reclaimed at the end of
    // the frame in both cases, so a caller still on the stack of the destroyed object is safe.
    static void Destroy(class SceneObject& obj);
    static void Destroy(Component& c);
    static void DestroyImmediate(class SceneObject& obj) { Destroy(obj); }

    // Runs pending start steps now (the frame does it before updates; scene builds may too).
    static void RunPendingStarts();
    static int UpdateListSize();

private:
    friend class Component;
    friend class SceneObject;
    static void QueueStart(Component* c);
    static void AddToUpdate(Component* c);
    static void RemoveFromUpdate(Component* c);
    static void FreeDestroyed();
    static void CompactUpdateList();
};

void Destroy(class SceneObject& obj);
void Destroy(Component& c);

}  // namespace Engine
