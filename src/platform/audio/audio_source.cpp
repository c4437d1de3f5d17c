/*
 * Keeps a playback state that changes at once on the main thread and mirrors it to the mixer with
 * commands. Play, Seek and Stop carry growing serials; the mixer publishes the serial it has
 * applied and the one that ended, and comparing them tells whether its reported position is
 * current and whether the clip ran out. Sync folds an end found by the mixer into the state before
 * it is acted on. A mixer slot is taken at the first Play or PlayOneShot and belongs to one engine
 * generation.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_runtime.h"
#include "platform/audio/audio_stream.h"

namespace Engine {
namespace {
// Serials only grow; compare them as a wrapping counter would.
bool AtLeast(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) >= 0; }

// Streams count frames at the clip's own rate, samples in memory at the mixer's: 1.5 s is frame
// 66150 of a 44100 Hz stream but 72000 in memory at 48 kHz.
int64_t FrameOf(const AudioClip& clip, float seconds) {
    const double rate = clip.IsStreaming() ? clip.rate() : Mix::kRate;
    return static_cast<int64_t>(std::llround(static_cast<double>(seconds) * rate));
}
}  // namespace

AudioSource::~AudioSource() { ReleaseSlot(); }

AudioRuntime* AudioSource::Runtime() const {
    AudioRuntime* r = AudioRuntime::Get();
    // A slot number from an earlier engine run means nothing in the present one, so the generation
    // must match too.
    return r && slot >= 0 && r->generation == generation ? r : nullptr;
}

bool AudioSource::EnsureSlot() {
    AudioRuntime* r = AudioRuntime::Get();
    if (!r) return false;
    if (slot >= 0 && r->generation == generation) return true;
    slot = r->AcquireSource();
    generation = r->generation;
    if (slot < 0) return false;
    // The mixer knows nothing yet of settings made before the slot existed, because SendParams
    // does nothing without one.
    SendParams();
    return true;
}

void AudioSource::ReleaseSlot() {
    if (AudioRuntime* r = Runtime()) r->ReleaseSource(slot);
    slot = -1;
}

void AudioSource::SendParams() {
    AudioRuntime* r = Runtime();
    if (!r) return;
    Command c;
    c.type = CommandType::SourceParams;
    c.source = static_cast<uint32_t>(slot);
    c.volume = currentVolume * (currentClip ? currentClip->gain() : 1.f);
    c.pitch = currentPitch;
    c.flag = muted;
    c.group = static_cast<uint8_t>(group ? group->index() : Mix::kMasterGroup);
    r->Send(c);
}

void AudioSource::Send(CommandType type) {
    AudioRuntime* r = Runtime();
    if (!r) return;
    Command c;
    c.type = type;
    c.source = static_cast<uint32_t>(slot);
    r->Send(c);
}

bool AudioSource::Ended() const {
    const AudioRuntime* r = Runtime();
    // With playSerial 7, an ended value of 5 belongs to an earlier playback; 7 means this one ran
    // out.
    return r && AtLeast(r->Status(slot).ended.load(std::memory_order_acquire), playSerial);
}

void AudioSource::Sync() {
    if ((playing || paused) && Ended()) {
        playing = paused = false;
        placeTime = 0.f;
    }
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == currentClip) return;
    Sync();
    if (playing || paused) Stop();
    currentClip = std::move(clip);
    startTime = 0.f;
    SendParams();
}

void AudioSource::SetVolume(float volume) {
    // clamp would let NaN through, and NaN never equals the stored value, so it is replaced first.
    volume = std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f);
    if (volume == currentVolume) return;
    currentVolume = volume;
    SendParams();
}

void AudioSource::SetPitch(float pitch) {
    pitch = std::isnan(pitch) ? 1.f : std::clamp(pitch, kMinPitch, kMaxPitch);
    if (pitch == currentPitch) return;
    currentPitch = pitch;
    SendParams();
}

void AudioSource::SetMute(bool mute) {
    if (mute == muted) return;
    muted = mute;
    SendParams();
}

void AudioSource::SetOutputAudioMixerGroup(AudioMixerGroup* g) {
    if (g == group) return;
    group = g;
    SendParams();
}

void AudioSource::SetLoop(bool loop) {
    if (loop == looping) return;
    looping = loop;
    // The decode thread reads this flag to decide whether to rewind; the mixer's voice has its
    // own, set by the command.
    if (auto s = stream.lock()) s->loop.store(loop, std::memory_order_relaxed);
    AudioRuntime* r = Runtime();
    if (!r) return;
    Command c;
    c.type = CommandType::SetLoop;
    c.source = static_cast<uint32_t>(slot);
    c.flag = loop;
    r->Send(c);
}

float AudioSource::time() const {
    const bool ended = Ended();
    // An end that Sync has not yet taken in reads as 0, as it will afterwards; a stopped source
    // shows where the next Play starts.
    if (!(playing || paused) || ended) return playing || paused ? 0.f : startTime;
    const AudioRuntime* r = Runtime();
    if (!r) return placeTime;
    const SourceStatus& st = r->Status(slot);
    // Until the mixer has applied the last Play or Seek, its seconds still describe the old place.
    if (!AtLeast(st.applied.load(std::memory_order_acquire), placeSerial)) return placeTime;
    return static_cast<float>(st.seconds.load(std::memory_order_acquire));
}

void AudioSource::SetTime(float seconds) {
    Sync();
    const float length = currentClip ? currentClip->length() : 0.f;
    seconds = std::isnan(seconds) ? 0.f : std::clamp(seconds, 0.f, length);
    if (!(playing || paused)) {
        startTime = seconds;
        return;
    }
    AudioRuntime* r = Runtime();
    // "Play, then set the time to 0": the mixer has not started yet and will start right there
    // (for a streamed clip this saves opening the file twice).
    if (r && seconds == placeTime && !AtLeast(r->Status(slot).applied.load(std::memory_order_acquire), placeSerial))
        return;
    placeTime = seconds;
    // playSerial stays as it was, because the mixer reports the end with the voice's Play serial:
    // after Play 7 and Seek 8, ended becomes 7.
    placeSerial = ++serial;
    if (!r) return;
    Command c;
    c.type = CommandType::Seek;
    c.source = static_cast<uint32_t>(slot);
    c.serial = placeSerial;
    c.start = FrameOf(*currentClip, seconds);
    // A streamed clip restarts its stream at the new place; samples in memory just jump.
    if (currentClip->IsStreaming()) c.input = r->MakeInput(*currentClip, c.start, looping, c.lease, &stream);
    r->Send(c);
}

bool AudioSource::isPlaying() const { return playing && !Ended(); }

void AudioSource::Play() {
    Sync();
    const float start = startTime;
    startTime = 0.f;
    if (!currentClip || !currentClip->IsValid()) {
        // Nothing to hear: silence, and the source is not playing.
        if (playing || paused) Stop();
        return;
    }
    playing = true;
    paused = false;
    placeTime = start;
    playSerial = placeSerial = ++serial;
    if (!EnsureSlot()) return;
    AudioRuntime* r = Runtime();
    Command c;
    c.type = CommandType::Play;
    c.source = static_cast<uint32_t>(slot);
    c.serial = playSerial;
    c.flag = looping;
    c.start = FrameOf(*currentClip, start);
    c.input = r->MakeInput(*currentClip, c.start, looping, c.lease, &stream);
    // Lets go of a former stream, so SetLoop does not reach it.
    if (!currentClip->IsStreaming()) stream.reset();
    r->Send(c);
}

void AudioSource::Pause() {
    Sync();
    if (playing) {
        playing = false;
        paused = true;
    }
    Send(CommandType::Pause);
}

void AudioSource::UnPause() {
    Sync();
    if (paused) {
        paused = false;
        playing = true;
    }
    Send(CommandType::UnPause);
}

void AudioSource::Stop() {
    playing = paused = false;
    startTime = placeTime = 0.f;
    placeSerial = ++serial;
    stream.reset();
    AudioRuntime* r = Runtime();
    if (!r) return;
    Command c;
    c.type = CommandType::Stop;
    c.source = static_cast<uint32_t>(slot);
    c.serial = placeSerial;
    r->Send(c);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip || !clip->IsValid() || !EnsureSlot()) return;
    AudioRuntime* r = Runtime();
    const int voice = r->AcquireOneShotVoice();
    if (voice < 0) return;  // every voice is busy: the sound is dropped
    Command c;
    c.type = CommandType::OneShot;
    c.source = static_cast<uint32_t>(slot);
    c.voice = static_cast<uint32_t>(voice);
    c.volume = std::isnan(volumeScale) ? 0.f : std::max(0.f, volumeScale);
    // If Send has to drop the command, it returns both the voice and the lease.
    c.input = r->MakeInput(*clip, 0, false, c.lease);
    r->Send(c);
}

// Keeps the slot for a later Play; OnDestroy gives it back.
void AudioSource::OnDisable() { Stop(); }

// The destructor's own release then does nothing, because slot is -1 by that time.
void AudioSource::OnDestroy() { ReleaseSlot(); }

}  // namespace Engine
