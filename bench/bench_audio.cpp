// Audio engine costs: one mixed block against libsamplerate's own cost for it, the memory a
// streamed song takes, and whether decode-ahead survives a stalled game thread.
#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_runtime.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/stream_decoder.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace {
using namespace Engine;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kBlock = AudioEngine::kBufferFrames;
// The real time one block lasts, which is the budget for mixing it: 512 frames at 48,000 Hz give
// about 10,667 microseconds. Starting from 1e6 keeps the arithmetic in double.
constexpr double kBlockMicros = 1e6 * kBlock / AudioEngine::kSampleRate;

// The first call creates the folder and later calls return the same path. The process id in its
// name keeps two runs at the same time from sharing files.
fs::path Folder() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("tamboro-bench-audio-" + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// A song-like signal: a chord with a slow tremolo, stereo.
fs::path MakeSong(const std::string& name, double seconds, int rate, int format) {
    const fs::path file = Folder() / name;
    // A file is reused by name alone, so one name must stand for one set of length, rate and
    // format. Two benchmarks share song3min.ogg this way and encode it once.
    if (fs::exists(file)) return file;
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    std::vector<float> chunk(4096 * 2);
    const int64_t total = static_cast<int64_t>(seconds * rate);
    for (int64_t done = 0; done < total;) {
        // The last chunk may be short: 180 s at 44,100 Hz is 7,938,000 frames, which leaves 4,048
        // for the final write.
        const int64_t n = std::min<int64_t>(4096, total - done);
        for (int64_t i = 0; i < n; ++i) {
            // Time counts from the start of the song, not of the chunk, so the waves run on
            // without a jump at chunk borders.
            const double t = static_cast<double>(done + i) / rate;
            // The tremolo factor swings between 0.4 and 1.0 every two seconds, so the three sines
            // peak at 0.6 at most and never clip.
            const double v = 0.2 * (std::sin(6.2832 * 220 * t) + std::sin(6.2832 * 277.2 * t) + std::sin(6.2832 * 329.6 * t)) *
                             (0.7 + 0.3 * std::sin(6.2832 * 0.5 * t));
            chunk[2 * i] = static_cast<float>(v);
            chunk[2 * i + 1] = static_cast<float>(-v);
        }
        // The count is in frames, not samples: n frames take 2 * n floats from the chunk.
        sf_writef_float(f, chunk.data(), n);
        done += n;
    }
    sf_close(f);
    return file;
}

// A quiet mono tone already at the engine's rate. Eight of them at volume 0.5 add up to at most 8
// * 0.05 * 0.5 = 0.2.
std::shared_ptr<AudioClip> Tone(double seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * AudioEngine::kSampleRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.05f * static_cast<float>(std::sin(6.2832 * 880 * i / 48000.0));
    return AudioClip::Create("shot", s, 1, AudioEngine::kSampleRate);
}

AudioSource& NewSource(const char* name) { return SceneObject::Create(name).AddComponent<AudioSource>(); }

// The second field of statm is the resident size in pages, hence the page size factor. If the file
// can't be read, the result is 0.
double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Resident memory of a 3-minute Ogg song played to its end, over the engine idling with the
// clip loaded. First, so that no earlier benchmark has left freed pages in the heap for it to reuse.
void BM_StreamedSongMemory(benchmark::State& state) {
    const fs::path file = MakeSong("song3min.ogg", 180, 44100, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    for (auto _ : state) {
        World::Boot();
        AudioEngine::Init(DeviceKind::Null);
        auto song = AudioClip::LoadFile(file);
        auto& music = NewSource("Music");
        music.SetClip(song);
        // Half a second of game time before the baseline is read, so that start-up work is not
        // charged to the song.
        for (int i = 0; i < 30; ++i) World::Step(1.0 / 60);
        const double idle = ResidentMegabytes();
        music.Play();
        double peak = idle;
        int frames = 0;
        while (music.isPlaying()) {
            World::Step(1.0 / 60);
            // Steps don't wait for real time, so memory is sampled by frame count: every 30
            // frames, or twice per second of song. The peak starts at the idle value, so the
            // difference can't go below zero.
            if (++frames % 30 == 0) peak = std::max(peak, ResidentMegabytes());
        }
        state.counters["idle_MB"] = idle;
        state.counters["over_idle_MB"] = peak - idle;
        state.counters["song_s"] = song->length();
        state.counters["underruns"] = static_cast<double>(AudioEngine::UnderrunCount());
        World::Shutdown();
    }
}
BENCHMARK(BM_StreamedSongMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// One 512-frame block with the song at pitch 3 and 8 one-shots, next to what libsamplerate
// alone needs to make 512 frames at that ratio from the same kind of input.
void BM_MixBlockAgainstResampler(benchmark::State& state) {
    World::Boot();
    AudioEngine::Init(DeviceKind::Null);
    auto song = AudioClip::LoadFile(MakeSong("song44k.wav", 240, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    auto shot = Tone(90);
    auto& music = NewSource("Music");
    music.SetClip(song);
    // At pitch 3 the 240 s song lasts only 80 s, while 20,000 blocks of 512 frames are about 213 s
    // of output. Without the loop the later blocks would mix no music.
    music.SetLoop(true);
    music.SetPitch(3.f);
    music.Play();
    auto& sfx = NewSource("Sfx");
    for (int i = 0; i < 8; ++i) sfx.PlayOneShot(shot, 0.5f);
    AudioRuntime* rt = AudioRuntime::Get();
    std::vector<float> out(kBlock * 2);
    rt->core.Mix(out.data(), kBlock);  // take the commands, start the converters

    int error = 0;
    SRC_STATE* src = src_new(SRC_SINC_FASTEST, 2, &error);
    // Output frames per input frame, about 0.363: one block of 512 frames uses up roughly 1,411
    // input frames.
    const double ratio = 48000.0 / (44100.0 * 3.0);
    std::vector<float> input(1 << 20);
    for (size_t i = 0; i < input.size(); ++i) input[i] = 0.3f * static_cast<float>(std::sin(i * 0.01));
    std::vector<float> srcOut(kBlock * 2);
    size_t inPos = 0;

    double mixTotal = 0, srcTotal = 0;
    int64_t blocks = 0;
    // Taken after the first mix, so underruns while the converters start are left out.
    const int64_t underrunsBefore = AudioEngine::UnderrunCount();
    for (auto _ : state) {
        // 64 blocks are about 0.68 s of output and, at pitch 3, about 2 s of song. The wait falls
        // outside both the paused timer and the t0 to t2 span.
        if (blocks % 64 == 0) {
            state.PauseTiming();
            rt->decoder->WaitFilled(std::chrono::seconds(1));  // faster than real time: let decoding keep pace
            state.ResumeTiming();
        }
        const auto t0 = Clock::now();
        rt->core.Mix(out.data(), kBlock);
        const auto t1 = Clock::now();
        // Zeroed fields leave end_of_input at 0, so the converter treats each call as the next
        // piece of one stream.
        SRC_DATA d{};
        d.data_in = input.data() + inPos * 2;
        d.input_frames = static_cast<long>(input.size() / 2 - inPos);
        d.data_out = srcOut.data();
        d.output_frames = kBlock;
        d.src_ratio = ratio;
        src_process(src, &d);
        inPos += static_cast<size_t>(d.input_frames_used);
        // Rewinding here leaves at least 4,096 input frames for the next call, well above the
        // 1,411 or so a block needs.
        if (inPos > input.size() / 2 - 4096) inPos = 0;
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(srcOut.data());
        mixTotal += std::chrono::duration<double, std::micro>(t1 - t0).count();
        srcTotal += std::chrono::duration<double, std::micro>(t2 - t1).count();
        ++blocks;
    }
    src_delete(src);
    state.counters["mix_us"] = mixTotal / blocks;
    state.counters["resampler_us"] = srcTotal / blocks;
    state.counters["ratio"] = mixTotal / srcTotal;
    // Share of one core that mixing takes in real time: a mean of 107 microseconds would be about
    // 1 percent.
    state.counters["core_percent"] = 100.0 * (mixTotal / blocks) / kBlockMicros;
    state.counters["underruns"] = static_cast<double>(AudioEngine::UnderrunCount() - underrunsBefore);
    World::Shutdown();
}
BENCHMARK(BM_MixBlockAgainstResampler)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// The real device (SDL's callback thread, in real time) plays the song at pitch 3 while the game
// thread stalls for 200 ms every half second.
void BM_DecodeAheadThroughGameStalls(benchmark::State& state) {
    // The last argument 0 keeps a driver already set in the environment. It has to be set before
    // Init opens the device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const fs::path file = MakeSong("song3min.ogg", 180, 44100, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    for (auto _ : state) {
        World::Boot();
        Backend::Install();
        if (AudioEngine::Init(DeviceKind::System) != DeviceKind::System) {
            state.SkipWithError("no SDL audio device");
            break;
        }
        auto song = AudioClip::LoadFile(file);
        auto& music = NewSource("Music");
        music.SetClip(song);
        music.SetPitch(3.f);
        music.Play();
        const int64_t framesBefore = AudioEngine::FramesMixed();
        const auto start = Clock::now();
        auto last = start;
        int stalls = 0;
        while (Clock::now() - start < std::chrono::seconds(6)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            // Stalls are due at 0.5 s, 1.0 s and so on from the start, so the length of one stall
            // doesn't push back the next.
            if (std::chrono::duration<double>(Clock::now() - start).count() > 0.5 * (stalls + 1)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                ++stalls;
            }
            const auto now = Clock::now();
            // The step gets the time that really passed, so the frame after a stall advances by at
            // least 216 ms.
            World::Step(std::chrono::duration<double>(now - last).count());
            last = now;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["stalls"] = stalls;
        state.counters["underruns"] = static_cast<double>(AudioEngine::UnderrunCount());
        // Seconds of audio mixed per second of wall time: 288,000 frames in 6 s give 1.0, meaning
        // the device kept pace.
        state.counters["device_realtime"] =
            static_cast<double>(AudioEngine::FramesMixed() - framesBefore) / AudioEngine::kSampleRate / seconds;
        state.counters["song_position_s"] = music.time();
        World::Shutdown();
    }
}
BENCHMARK(BM_DecodeAheadThroughGameStalls)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Log::SetLevel(LogLevel::Warning);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // Removed only after all benchmarks, since they share the songs. The error code overload keeps
    // a failed removal from throwing.
    fs::remove_all(Folder(), ec);
    return 0;
}
