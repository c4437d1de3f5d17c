#pragma once
#include <functional>
#include <vector>

namespace Engine {

// Where the frame loop gets the real duration of each frame from.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Blocks as a real clock must (vsync, frame pacing) and returns the seconds this frame took.
    virtual double NextDelta() = 0;
};

// Fixed steps for headless runs and tests; a test may feed any sequence of frame times.
class HeadlessClock final : public FrameClock {
public:
    explicit HeadlessClock(double fps = 60.0) { SetFps(fps); }
    void SetFps(double fps) { step = fps > 0 ? 1.0 / fps : 1.0 / 60.0; }
    double Step() const { return step; }
    // Frame times are taken from the sequence in order, then the fixed step again.
    void Feed(std::vector<double> frameTimes) {
        sequence = std::move(frameTimes);
        next = 0;
    }
    // Or from a function of the frame number, for jitter patterns.
    void FeedFunction(std::function<double(long)> f) { generator = std::move(f); }
    double NextDelta() override {
        ++frame;
        if (next < sequence.size()) return sequence[next++];
        if (generator) return generator(frame);
        return step;
    }

private:
    double step = 1.0 / 60.0;
    std::vector<double> sequence;
    size_t next = 0;
    long frame = 0;
    std::function<double(long)> generator;
};

}  // namespace Engine
