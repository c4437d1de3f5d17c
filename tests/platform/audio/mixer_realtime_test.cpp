// The mixer runs on the audio device's thread: it must never allocate, lock or do I/O. This
// program replaces the global allocation functions and interposes the lock and I/O calls, and
// counts them on the current thread while a probe is armed.
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <new>

#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_runtime.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_test_support.h"
#include "platform/audio/stream_decoder.h"

namespace {
// The flag and counters are per thread, so work done meanwhile by a decoder or writer thread is
// not charged to the probed one.
thread_local bool t_armed = false;
thread_local long t_allocations = 0;
thread_local long t_locks = 0;
thread_local long t_io = 0;

void* Allocate(std::size_t n) {
    if (t_armed) ++t_allocations;
    // malloc may return null for a size of 0, which would look like a failure here, while operator
    // new must return a pointer.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t n, std::align_val_t a) {
    if (t_armed) ++t_allocations;
    const std::size_t align = static_cast<std::size_t>(a);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc traditionally
    // requires: 100 bytes at 64 become 128.
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}

// RTLD_NEXT looks past this program's own definition to the next one in load order, so the
// wrappers below reach the real function instead of calling themselves.
template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
// An exception leaving a noexcept function would end the program, so the failure is turned into
// the null pointer that nothrow callers expect.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try { return Allocate(n); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try { return Allocate(n); } catch (...) { return nullptr; }
}
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
// Memory from malloc and from aligned_alloc is both released with free, so the delete forms can
// share one body. Releases are not counted.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

extern "C" {
// Having C linkage and the library's own name, this definition is found first by the dynamic
// linker. The real function is looked up once, on the first call.
int pthread_mutex_lock(pthread_mutex_t* m) {
    static auto next = Next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    if (t_armed) ++t_locks;
    return next(m);
}
ssize_t read(int fd, void* buf, size_t n) {
    static auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
    if (t_armed) ++t_io;
    return next(fd, buf, n);
}
ssize_t write(int fd, const void* buf, size_t n) {
    static auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (t_armed) ++t_io;
    return next(fd, buf, n);
}
}

namespace Engine {
namespace {

using namespace Testing;

// Counts what the current thread does during the object's lifetime. The counters are reset before
// arming, and they keep their values after disarming until the next probe.
struct Probe {
    Probe() {
        t_allocations = t_locks = t_io = 0;
        t_armed = true;
    }
    ~Probe() { t_armed = false; }
};

// Proves that the counters react at all; without this, the zeros expected of the mixer would mean
// little.
TEST(RealtimeProbe, SeesAllocationsLocksAndIo) {
    long allocations, locks, io;
    {
        Probe probe;
        delete new int(3);
        std::mutex m;
        m.lock();
        m.unlock();
        // Descriptor -1 makes the write fail without output, but the call still passes through the
        // counting wrapper.
        char c = 0;
        ::write(-1, &c, 1);
        allocations = t_allocations;
        locks = t_locks;
        io = t_io;
    }
    EXPECT_EQ(allocations, 1);
    EXPECT_EQ(locks, 1);
    EXPECT_EQ(io, 1);
}

class MixerRealtime : public AudioTest {};

TEST_F(MixerRealtime, MixingNeverAllocatesLocksOrDoesIo) {
    const auto songFile = dir / "song.wav";
    const auto toneFile = dir / "tone.wav";
    const auto blipFile = dir / "blip.wav";
    // Twelve seconds make the song a streamed clip, and its 44100 Hz rate brings the converter
    // into the mix.
    ASSERT_TRUE(WriteSound(songFile, Sine(12.0, 220, 0.3f, 44100), 1, 44100));
    ASSERT_TRUE(WriteSound(toneFile, Sine(2.0, 440, 0.3f), 1, kRate));
    ASSERT_TRUE(WriteSound(blipFile, Sine(0.02, 1000, 0.1f), 1, kRate));
    auto song = AudioClip::LoadFile(songFile);
    auto tone = AudioClip::LoadFile(toneFile);
    auto blip = AudioClip::LoadFile(blipFile);
    ASSERT_TRUE(song->IsStreaming());

    auto& music = SceneObject::Create("Music").AddComponent<AudioSource>();
    music.SetOutputAudioMixerGroup(&AudioMixer::Music().group());
    music.SetClip(song);
    music.Play();
    auto& voice = SceneObject::Create("Tone").AddComponent<AudioSource>();
    voice.SetClip(tone);
    voice.SetLoop(true);
    voice.Play();
    auto& sfx = SceneObject::Create("Sfx").AddComponent<AudioSource>();
    sfx.SetOutputAudioMixerGroup(&AudioMixer::Sound().group());
    auto& doomed = SceneObject::Create("Doomed").AddComponent<AudioSource>();
    // This 2 s one-shot is still sounding when its source is destroyed below, so the mix has to
    // deal with that as well.
    doomed.PlayOneShot(tone);
    // These frames get the voices playing first, so that the changes below reach running sound.
    Frames(3);

    // Everything the main thread can ask for, queued at once for the probed mixes.
    music.SetPitch(3.f);
    voice.SetPitch(1.5f);  // leaves the plain copy: the converter is primed inside the mix
    voice.SetVolume(0.5f);
    // Each blip lasts 0.02 s, or 960 frames, short enough to end inside the probed mixes.
    for (int i = 0; i < 8; ++i) sfx.PlayOneShot(blip, 0.5f);
    AudioMixer::Music().SetFloat("volume", -6.f);
    AudioMixer::Sound().SetFloat("volume", -10.f);
    voice.SetTime(0.5f);
    sfx.Pause();
    sfx.UnPause();
    music.SetTime(3.f);  // a new stream for the old one
    Destroy(doomed.gameObject());
    auto* runtime = AudioRuntime::Get();
    // The seek has asked for a new stream. It must be filled before mixing starts, or the check
    // for starved mixes could fail merely because decoding was slow.
    ASSERT_TRUE(runtime->decoder->WaitFilled(std::chrono::seconds(2)));
    // A recording runs too: handing the buffers to its writer must cost the mixer nothing either.
    std::string error;
    ASSERT_TRUE(AudioEngine::StartRecording(dir / "recorded.wav", error)) << error;

    // The output buffer is allocated before the probe is armed, since the vector's own allocation
    // would be counted.
    std::vector<float> out(AudioEngine::kBufferFrames * 2);
    long allocations = 0, locks = 0, io = 0;
    {
        Probe probe;
        // Long enough for the one-shots to end and their slots to be handed back.
        for (int i = 0; i < 10; ++i) runtime->core.Mix(out.data(), AudioEngine::kBufferFrames);
        // The counts are copied while still in scope, ahead of the test macros, which may allocate
        // themselves.
        allocations = t_allocations;
        locks = t_locks;
        io = t_io;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
    EXPECT_EQ(io, 0);
    // The buffer holds only the last of the ten mixes, so this shows that sound was still being
    // produced at the end.
    EXPECT_GT(Peak(Left(out), 0, 0.01), 0.05f) << "the probed mixes played nothing";
    EXPECT_EQ(runtime->core.starved.load(), 0);
    EXPECT_EQ(runtime->core.lostEvents.load(), 0);
    AudioEngine::StopRecording();
    // Exactly the ten probed buffers were recorded, which shows that the recording really was
    // running while the counters stayed at zero.
    EXPECT_EQ(AudioEngine::RecordedFrames(), 10 * AudioEngine::kBufferFrames);
}

}  // namespace
}  // namespace Engine
