#pragma once
#include <atomic>
#include <cstdint>

namespace Engine {

class AudioStream;

// What the main thread and the mixer say to each other. Everything here is plain data that
// crosses a lock-free queue, or an atomic.
namespace Mix {
constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int kBlockFrames = 512;
constexpr int kMaxSources = 64;
constexpr int kMaxOneShots = 64;
constexpr int kMaxVoices = kMaxSources + kMaxOneShots;  // voice i < kMaxSources is source i's own
constexpr int kResamplers = 24;
// Output groups: 0 plays straight to the device, 1 "Music", 2 "Sound".
constexpr int kGroups = 3;
constexpr int kMasterGroup = 0;
}  // namespace Mix

// Where a voice's frames come from: samples in memory at the device rate, or a stream's ring.
struct VoiceInput {
    const float* data = nullptr;  // interleaved stereo
    int64_t frames = 0;           // of data, or the stream's whole length
    AudioStream* stream = nullptr;
    int rate = Mix::kRate;
};

enum class CommandType : uint8_t {
    SourceParams,   // volume, pitch, mute, group
    Play,           // source's own voice from start
    Seek,           // source's own voice to start (a streamed clip brings a new stream)
    Pause,          // every voice of the source
    UnPause,
    Stop,           // every voice of the source
    SetLoop,
    OneShot,        // voice plays input once on source, at volume × scale
    ReleaseSource,  // the source is gone; its slot comes back as SourceFree
    GroupGain,      // volume: linear gain; flag: jump there at once
};

struct Command {
    CommandType type = CommandType::SourceParams;
    uint8_t group = 0;
    bool flag = false;  // mute, loop or "jump"
    uint32_t source = 0;
    uint32_t voice = 0;
    uint32_t serial = 0;
    uint32_t lease = 0;  // 0: none
    float volume = 1.f;
    float pitch = 1.f;
    VoiceInput input;
    int64_t start = 0;  // input frames
};

enum class EventType : uint8_t {
    ReleaseLease,  // the mixer no longer reads the samples or stream of this lease
    VoiceFree,     // a one-shot voice slot may be used again
    SourceFree,    // a released source slot may be used again
};

struct Event {
    EventType type = EventType::ReleaseLease;
    uint32_t id = 0;
};

// Published by the mixer after every block, read by the main thread.
struct SourceStatus {
    std::atomic<double> seconds{0};    // the position heard on the source's own voice
    std::atomic<uint32_t> applied{0};  // last serial of this source the mixer has applied
    std::atomic<uint32_t> ended{0};    // serial of the last Play that ran to its end
};
static_assert(std::atomic<double>::is_always_lock_free);

}  // namespace Engine
