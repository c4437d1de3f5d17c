#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_engine.h"
#include "platform/audio/mixer_core.h"

namespace Engine {

class AudioClip;
class AudioRecorder;
class AudioStream;
class NullAudioDevice;
class AudioOutput;
class StreamDecoder;
struct ClipPcm;

// The main thread's side of a running engine: slot bookkeeping, what the mixer may still be
// reading (leases), and the command and event traffic. Main thread only.
class AudioRuntime {
public:
    static AudioRuntime* Get();  // null when the engine is not running

    explicit AudioRuntime(uint32_t generation);
    ~AudioRuntime();

    // Ends with the device running. Returns the kind that runs.
    DeviceKind Start(DeviceKind kind);

    const uint32_t generation;
    DeviceKind kind = DeviceKind::Null;
    MixerCore core;
    std::unique_ptr<StreamDecoder> decoder;
    std::unique_ptr<NullAudioDevice> nullDevice;
    std::unique_ptr<AudioOutput> systemDevice;
    // Kept until the device is closed: the device's thread may still be handing it a buffer.
    std::unique_ptr<AudioRecorder> recorder;

    // -1 when every slot is taken.
    int AcquireSource();
    void ReleaseSource(int source);
    int AcquireOneShotVoice();

    // Samples or a stream for a voice, from startFrame, kept alive until the mixer lets go.
    VoiceInput MakeInput(const AudioClip& clip, int64_t startFrame, bool loop, uint32_t& lease,
                         std::weak_ptr<AudioStream>* stream = nullptr);
    bool Send(const Command& c);
    // Drains the mixer's events: frees leases and slots.
    void Pump();
    void EndOfFrame();
    const SourceStatus& Status(int source) const { return core.status[static_cast<size_t>(source)]; }

private:
    struct Lease {
        std::shared_ptr<const ClipPcm> pcm;
        std::shared_ptr<AudioStream> stream;
    };
    using LeaseMap = std::unordered_map<uint32_t, Lease>;
    Lease& NewLease(uint32_t id);
    void Retire(uint32_t lease);
    void BeforeNullBlock();

    std::vector<int> freeSources;
    std::vector<int> freeVoices;
    LeaseMap leases;
    // Nodes of retired leases, reused for new ones: a gun sound every shot must not allocate.
    std::vector<LeaseMap::node_type> spareLeases;
    uint32_t nextLease = 1;
    int streamLeases = 0;
    bool warnedQueueFull = false;
    bool warnedSlots = false;
};

}  // namespace Engine
