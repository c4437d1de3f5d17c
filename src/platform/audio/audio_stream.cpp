/*
 * Decodes a file in chunks on the decode thread into the ring the mixer reads. Each FillStep call
 * does at most one chunk and keeps its place in position; it returns false when there is nothing
 * to do. The atomics loop, finished and retired link it to the other threads.
 */
#include "platform/audio/audio_stream.h"

#include <algorithm>

#include "platform/core/log.h"

namespace Engine {

AudioStream::AudioStream(std::filesystem::path file, int64_t startFrame, int64_t totalFrames, int rate, bool loop)
    : rate(rate), totalFrames(totalFrames), loop(loop), path(std::move(file)), startFrame(startFrame) {}

bool AudioStream::FillStep() {
    if (finished.load(std::memory_order_relaxed) || retired.load(std::memory_order_relaxed)) return false;
    // Opened here rather than in the constructor, so file access stays on the decode thread.
    if (!opened) {
        opened = true;
        std::string error;
        if (!file.Open(path, error)) {
            Log::Errorf("Audio: cannot stream {} ({}); it plays as silence", path.string(), error);
            finished.store(true, std::memory_order_release);
            return true;
        }
        position = std::clamp<int64_t>(startFrame, 0, std::max<int64_t>(totalFrames, 0));
        if (position > 0 && !file.Seek(position)) {
            Log::Errorf("Audio: cannot seek in {}; it plays as silence", path.string());
            finished.store(true, std::memory_order_release);
            return true;
        }
    }
    // Never past the length the clip was opened with: the mixer's idea of the end agrees.
    const int64_t left = totalFrames - position;
    // Whole chunks only: topping up what the mixer took since the last look would wake this
    // thread for a few hundred frames at a time.
    if (static_cast<int64_t>(ring.Writable()) < std::min<int64_t>(kChunkFrames, std::max<int64_t>(left, 0)))
        return false;
    size_t room = 0;
    float* dst = ring.WriteRegion(room);
    if (room == 0) return false;
    // Near the end only the rest is asked for: with 1000 frames left, want is at most 1000, not
    // 4096.
    const int64_t want = std::min<int64_t>({static_cast<int64_t>(room), kChunkFrames, std::max<int64_t>(left, 0)});
    const int64_t got = want > 0 ? file.ReadStereo(dst, want) : 0;
    if (got > 0) {
        ring.CommitWrite(static_cast<size_t>(got));
        position += got;
    }
    if (got < want || position >= totalFrames) {
        // Ending up to a tenth of a second early passes without a warning: 4800 frames at 48 kHz.
        if (got < want && position + rate / 10 < totalFrames)
            Log::Warningf("Audio: {} stopped decoding at {:.2f} s of {:.2f} s (damaged)", path.string(),
                          static_cast<double>(position) / rate, static_cast<double>(totalFrames) / rate);
        // Without the position test a file that yields no frames would rewind forever.
        if (loop.load(std::memory_order_relaxed) && position > 0 && file.Seek(0)) {
            position = 0;
            return true;
        }
        // Set after CommitWrite with release order, so a thread that sees it also sees the last
        // frames.
        finished.store(true, std::memory_order_release);
    }
    return true;
}

}  // namespace Engine
