/*
 * Owns the one AudioRuntime and answers the static AudioEngine calls through it. Init replaces the
 * runtime and hooks it to the end of each frame; Shutdown finishes a recording before destroying
 * it. While recording, the core holds a plain pointer to the runtime's recorder. Queries made with
 * no runtime return neutral values.
 */
#include "platform/audio/audio_engine.h"

#include <memory>

#include "platform/audio/audio_device_null.h"
#include "platform/audio/audio_recorder.h"
#include "platform/audio/audio_runtime.h"
#include "platform/core/reset_list.h"
#include "platform/core/world.h"

namespace Engine {
namespace {
// A local static is built on first use, so it does not depend on the order in which source files
// are initialised.
std::unique_ptr<AudioRuntime>& Runtime() {
    static std::unique_ptr<AudioRuntime> r;
    return r;
}
uint32_t g_generation = 0;

[[maybe_unused]] const bool registered = ResetList::Add([] { AudioEngine::Shutdown(); });
}  // namespace

AudioRuntime* AudioRuntime::Get() { return Runtime().get(); }

DeviceKind AudioEngine::Init(DeviceKind kind) {
    Shutdown();
    // After a second Init the counter is 2, so the first hook, which captured 1, no longer
    // matches.
    const uint32_t gen = ++g_generation;
    Runtime() = std::make_unique<AudioRuntime>(gen);
    const DeviceKind running = Runtime()->Start(kind);
    // Hooks cannot be removed: an old one finds a newer engine and does nothing.
    World::AddHook(World::Stage::EndOfFrame, [gen] {
        if (auto* r = AudioRuntime::Get(); r && r->generation == gen) r->EndOfFrame();
    });
    return running;
}

void AudioEngine::Shutdown() {
    // Must come before the reset, which destroys the recorder and the core that points to it.
    StopRecording();
    Runtime().reset();
}

bool AudioEngine::StartRecording(const std::filesystem::path& file, std::string& error) {
    AudioRuntime* r = Runtime().get();
    if (!r) {
        error = "the audio engine is not running";
        return false;
    }
    // The recorder stays set after StopRecording, so each runtime takes one recording; another
    // needs a new Init.
    if (r->recorder) {
        error = "this run already records to " + r->recorder->File().string();
        return false;
    }
    r->recorder = AudioRecorder::Open(file, error);
    if (!r->recorder) return false;
    // The release order publishes the finished recorder to a thread that loads the pointer with
    // acquire.
    r->core.recorder.store(r->recorder.get(), std::memory_order_release);
    return true;
}

void AudioEngine::StopRecording() {
    AudioRuntime* r = Runtime().get();
    // The recorder object stays with the runtime: the device's thread may still hold it.
    if (!r || !r->recorder) return;
    // The pointer is withdrawn before Finish, so blocks that load it afterwards find no recorder.
    r->core.recorder.store(nullptr, std::memory_order_release);
    r->recorder->Finish();
}

bool AudioEngine::IsRecording() {
    AudioRuntime* r = Runtime().get();
    // The recorder outlives the stop, so the core's pointer is what tells.
    return r && r->recorder && r->core.recorder.load() != nullptr;
}

int64_t AudioEngine::RecordedFrames() {
    AudioRuntime* r = Runtime().get();
    return r && r->recorder ? r->recorder->FramesWritten() : 0;
}

bool AudioEngine::IsRunning() { return Runtime() != nullptr; }

// Null is also the answer when nothing runs; IsRunning tells the two apart.
DeviceKind AudioEngine::Kind() { return Runtime() ? Runtime()->kind : DeviceKind::Null; }

NullAudioDevice* AudioEngine::NullDevice() { return Runtime() ? Runtime()->nullDevice.get() : nullptr; }

int64_t AudioEngine::UnderrunCount() {
    return Runtime() ? Runtime()->core.underruns.load(std::memory_order_relaxed) : 0;
}

int64_t AudioEngine::FramesMixed() {
    return Runtime() ? Runtime()->core.framesMixed.load(std::memory_order_relaxed) : 0;
}

}  // namespace Engine
