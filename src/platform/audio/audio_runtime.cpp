/*
 * Keeps the main thread's books for the mixer: which source and voice slots are free, and what
 * sample data the mixer may still read. Commands go out through Send; slots and leases come back
 * as events, which Pump applies. A slot or lease is therefore reusable only after the mixer has
 * reported it free, or when Send had to drop the command that carried it. EndOfFrame advances the
 * silent device, if that one runs, and then pumps.
 */
#include "platform/audio/audio_runtime.h"

#include <chrono>
#include <thread>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device_null.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_recorder.h"
#include "platform/audio/stream_decoder.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace Engine {

AudioRuntime::AudioRuntime(uint32_t generation) : generation(generation), decoder(std::make_unique<StreamDecoder>()) {
    // Filled downwards because slots are taken from the back, so source 0 goes out first. Voices
    // below kMaxSources are each tied to the source of the same number; the rest are shared by
    // one-shots.
    for (int i = Mix::kMaxSources - 1; i >= 0; --i) freeSources.push_back(i);
    for (int i = Mix::kMaxVoices - 1; i >= Mix::kMaxSources; --i) freeVoices.push_back(i);
    leases.reserve(256);
    spareLeases.reserve(256);
    // Nodes for a lease per one-shot voice, made now: a burst of effects mid-round takes these.
    LeaseMap made;
    for (uint32_t i = 0; i < static_cast<uint32_t>(Mix::kMaxOneShots); ++i) made.try_emplace(i);
    while (!made.empty()) spareLeases.push_back(made.extract(made.begin()));
}

AudioRuntime::~AudioRuntime() {
    // The device goes first: once it is closed no callback can read what the leases hold.
    if (recorder) recorder->Finish();
    systemDevice.reset();
    nullDevice.reset();
    // Cleared after both devices are gone and before the recorder is freed, so no running Mix can
    // load a pointer to freed memory.
    core.recorder.store(nullptr);
    recorder.reset();
    decoder.reset();
}

DeviceKind AudioRuntime::Start(DeviceKind wanted) {
    // Groups start where the mixers are, without a ramp.
    for (AudioMixer* m : {&AudioMixer::Music(), &AudioMixer::Sound()}) {
        Command c;
        c.type = CommandType::GroupGain;
        c.group = static_cast<uint8_t>(m->group().index());
        c.volume = m->Gain();
        c.flag = true;
        Send(c);
    }
    if (wanted == DeviceKind::System) {
        std::string error = "this build has no audio output";
        if (AudioOutput::Opener open = AudioOutput::SystemOpener()) systemDevice = open(core, error);
        if (systemDevice) {
            kind = DeviceKind::System;
            return kind;
        }
        Log::Errorf("Audio: no audio device ({}); sound is mixed silently", error);
    }
    kind = DeviceKind::Null;
    nullDevice = std::make_unique<NullAudioDevice>(core, [this] { BeforeNullBlock(); });
    return kind;
}

void AudioRuntime::BeforeNullBlock() {
    // A real device would have given the decode thread the time this block lasts.
    if (streamLeases > 0) decoder->WaitFilled(std::chrono::milliseconds(1000));
    // Headless, the mixer runs ahead of real time: the recording's writer sets the pace.
    if (recorder) recorder->WaitForRoom(Mix::kBlockFrames);
}

int AudioRuntime::AcquireSource() {
    if (freeSources.empty()) Pump();
    if (freeSources.empty()) {
        if (!warnedSlots) Log::Warningf("Audio: more than {} audio sources; the new ones are silent", Mix::kMaxSources);
        warnedSlots = true;
        return -1;
    }
    const int s = freeSources.back();
    freeSources.pop_back();
    return s;
}

// Only asks for the release. The slot returns to freeSources with the SourceFree event, after the
// mixer has ended its voices, so a new owner cannot inherit sound.
void AudioRuntime::ReleaseSource(int source) {
    Command c;
    c.type = CommandType::ReleaseSource;
    c.source = static_cast<uint32_t>(source);
    Send(c);
}

int AudioRuntime::AcquireOneShotVoice() {
    if (freeVoices.empty()) Pump();
    if (freeVoices.empty()) return -1;
    const int v = freeVoices.back();
    freeVoices.pop_back();
    return v;
}

VoiceInput AudioRuntime::MakeInput(const AudioClip& clip, int64_t startFrame, bool loop, uint32_t& lease,
                                   std::weak_ptr<AudioStream>* streamOut) {
    VoiceInput in;
    lease = nextLease++;
    // Id 0 means no lease, so the counter skips it: after 4294967295 comes 1.
    if (nextLease == 0) nextLease = 1;
    Lease& l = NewLease(lease);
    if (clip.IsStreaming()) {
        auto stream = std::make_shared<AudioStream>(clip.path(), startFrame, clip.frames(), clip.rate(), loop);
        decoder->Add(stream);
        // The input carries a bare pointer; the lease below holds an owning one until the mixer
        // reports it released.
        in.stream = stream.get();
        in.frames = clip.frames();
        in.rate = clip.rate();
        if (streamOut) *streamOut = stream;
        l.stream = std::move(stream);
        ++streamLeases;
    } else {
        l.pcm = clip.pcm();
        in.data = l.pcm->samples.data();
        in.frames = l.pcm->frames;
        in.rate = Mix::kRate;
    }
    return in;
}

AudioRuntime::Lease& AudioRuntime::NewLease(uint32_t id) {
    if (spareLeases.empty()) return leases[id];
    LeaseMap::node_type node = std::move(spareLeases.back());
    spareLeases.pop_back();
    // An extracted map node can take a new key, so a spare enters the map without allocating a
    // node.
    node.key() = id;
    return leases.insert(std::move(node)).position->second;
}

void AudioRuntime::Retire(uint32_t lease) {
    auto it = leases.find(lease);
    if (it == leases.end()) return;
    if (it->second.stream) {
        it->second.stream->retired.store(true, std::memory_order_relaxed);
        --streamLeases;
    }
    LeaseMap::node_type node = leases.extract(it);
    node.mapped() = {};  // lets go of the samples or the stream now, as erasing did
    spareLeases.push_back(std::move(node));
}

bool AudioRuntime::Send(const Command& c) {
    if (core.commands.Push(c)) return true;
    // Mixing zero frames applies the queued commands and renders nothing, and the recorder ignores
    // the null buffer. Pump then empties the event queue before the retry.
    if (kind == DeviceKind::Null) {
        // Headless, this thread is the mixer's: let it take what is queued.
        core.Mix(nullptr, 0);
        Pump();
        if (core.commands.Push(c)) return true;
    } else {
        // The device thread empties the queue at its next callback; it gets up to 100 tries, at
        // least 1 ms apart.
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (core.commands.Push(c)) return true;
        }
    }
    if (!warnedQueueFull) Log::Error("Audio: the mixer does not take commands; some are dropped");
    warnedQueueFull = true;
    // The mixer never saw this command and will post no events for it, so its lease and one-shot
    // voice are returned here.
    if (c.lease) Retire(c.lease);
    if (c.type == CommandType::OneShot) freeVoices.push_back(static_cast<int>(c.voice));
    return false;
}

void AudioRuntime::Pump() {
    Event e;
    while (core.events.Pop(e)) {
        switch (e.type) {
            case EventType::ReleaseLease: Retire(e.id); break;
            case EventType::VoiceFree: freeVoices.push_back(static_cast<int>(e.id)); break;
            case EventType::SourceFree: freeSources.push_back(static_cast<int>(e.id)); break;
        }
    }
}

void AudioRuntime::EndOfFrame() {
    if (nullDevice) nullDevice->Advance(Time::unscaledDeltaTime());
    Pump();
}

}  // namespace Engine
