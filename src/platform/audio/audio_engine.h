#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace Engine {

class NullAudioDevice;

enum class DeviceKind {
    System,  // the platform's audio device (see AudioOutput)
    Null,  // headless: mixes on the main thread in step with the frames
};

// The audio layer's entry point: the mixer, the decode thread and the device. Registered with
// the reset list, so a world shutdown stops it (threads included).
class AudioEngine {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr int kBufferFrames = 512;

    // Starts the engine (restarting it if it runs). System falls back to Null, with one log line,
    // when no audio device opens. Returns the kind that runs.
    static DeviceKind Init(DeviceKind kind);
    static void Shutdown();
    static bool IsRunning();
    static DeviceKind Kind();

    // The headless device (null unless Kind() is Null): tests capture its output.
    static NullAudioDevice* NullDevice();
    // Blocks in which a streamed clip had no decoded data ready.
    static int64_t UnderrunCount();
    static int64_t FramesMixed();

    // Records the mixed output of the running engine to a WAV file until StopRecording or the
    // engine's shutdown. False (error says why) when the file cannot be written.
    static bool StartRecording(const std::filesystem::path& file, std::string& error);
    // Writes out what is pending and closes the file.
    static void StopRecording();
    static bool IsRecording();
    static int64_t RecordedFrames();
};

}  // namespace Engine
