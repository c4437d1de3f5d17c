#pragma once
#include <array>
#include <atomic>
#include <cstdint>

#include "platform/audio/mixer_protocol.h"
#include "platform/audio/spsc_queue.h"
#include "platform/audio/voice.h"

namespace Engine {

class AudioRecorder;

// The mixing engine: one Mix call renders a device buffer. It runs on the audio device's thread
// (or, headless, on the main thread) and never locks, allocates or does I/O: commands arrive
// through a lock-free queue, results leave through another one and through atomics.
class MixerCore {
public:
    MixerCore();
    MixerCore(const MixerCore&) = delete;
    MixerCore& operator=(const MixerCore&) = delete;

    // The device callback: frames interleaved stereo float frames into out.
    void Mix(float* out, int frames);

    SpscQueue<Command> commands{1024};
    SpscQueue<Event> events{4096};
    std::array<SourceStatus, Mix::kMaxSources> status;

    // Blocks in which a stream had no data ready.
    std::atomic<int64_t> underruns{0};
    // Voices that wanted a converter when none was free (they play unconverted).
    std::atomic<int64_t> starved{0};
    std::atomic<int64_t> lostEvents{0};
    std::atomic<int64_t> framesMixed{0};
    // When set, every mixed buffer is handed to it as it leaves for the device.
    std::atomic<AudioRecorder*> recorder{nullptr};

private:
    struct SourceState {
        bool live = false;
        float volume = 1.f;
        float pitch = 1.f;
        bool mute = false;
        uint8_t group = Mix::kMasterGroup;
        float gainNow = 0.f;  // gain reached at the end of the last block
        float Target() const { return live && !mute ? volume : 0.f; }
    };

    void Apply(const Command& c);
    void MixBlock(float* out, int frames);
    void StartVoice(uint32_t index, const Command& c);
    void EndVoice(uint32_t index, bool ranOut);
    void EndVoicesOf(uint32_t source);
    bool HasVoices(uint32_t source) const;
    void Post(EventType type, uint32_t id);

    std::array<SourceState, Mix::kMaxSources> sources{};
    std::array<Voice, Mix::kMaxVoices> voices{};
    std::array<float, Mix::kGroups> groupTarget{};
    std::array<float, Mix::kGroups> groupNow{};
    ResamplerPool pool;
    static constexpr long kDiscardFrames = 4 * Voice::kHistoryFrames;
    alignas(64) float block[Mix::kBlockFrames * 2] = {};
    alignas(64) float discard[kDiscardFrames * 2] = {};
};

}  // namespace Engine
