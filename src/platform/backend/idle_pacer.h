#pragma once

namespace Engine {

// How long a window's frame loop may sleep between frames when nothing moves. A frame that
// showed nothing new (nothing drawn, nothing held back) a few times in a row, with nothing in
// the world due (World::SecondsToNextChange), lets the loop wait for the next event instead of
// running Update, layout and drawing sixty times a second for the same picture. Input ends the
// wait at once, so a touch is read in the frame it arrives for; the wait never outlasts the
// next change the world knows of.
class IdlePacer {
public:
    // Frames in a row that must show nothing new: one still frame can be chance.
    static constexpr int kQuietFrames = 3;
    // The longest wait: under the longest frame game time follows in full (a third of a
    // second), and the latest a change that no part of the world announces (a countdown an
    // Update reads off the clock) can come.
    static constexpr double kMaxWaitSeconds = 0.25;
    // A window nobody sees wakes for timers and routines at least this often and at most at
    // their deadlines; animations do not wake it.
    static constexpr double kHiddenStepSeconds = 0.1;

    // After a frame the window showed: `quiet` when it drew nothing and held nothing back. The
    // seconds the loop may wait for an event before the next frame, 0 for none.
    double AfterFrame(bool quiet, double secondsToNextChange);
    // After a frame of a window nobody sees: how long to wait before the next. Every frame
    // goes on (routines and timers still run), fewer of them.
    double WhileHidden(double secondsToNextChange);

private:
    int quietFrames = 0;
};

}  // namespace Engine
