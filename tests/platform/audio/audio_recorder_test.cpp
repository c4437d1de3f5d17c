/*
 * Checks that a recording holds the samples the audio device mixed, by reading the WAV file back
 * through libsndfile. Two tests go through the engine, one compared with the null device's capture
 * and one with a path that cannot be opened. The third drives a recorder directly from a second
 * thread. A file is read back only after its recording has ended, through StopRecording or Finish.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_recorder.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_test_support.h"

namespace Engine {
namespace {

using namespace Testing;

// libsndfile counts frames, so the buffer needs frames times channels floats. A file that does not
// open gives an empty vector.
std::vector<float> ReadWav(const std::filesystem::path& file, SF_INFO& info) {
    info = {};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<float> s(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(f, s.data(), info.frames);
    sf_close(f);
    return s;
}

class AudioRecorderTest : public AudioTest {};

TEST_F(AudioRecorderTest, TheHeadlessRecordingIsExactlyWhatTheDeviceMixed) {
    const auto file = dir / "out.wav";
    std::string error;
    ASSERT_TRUE(AudioEngine::StartRecording(file, error)) << error;
    EXPECT_TRUE(AudioEngine::IsRecording());
    // Capture has been on since SetUp, so it is emptied here to begin at the same frame as the
    // file.
    Device().ClearCapture();
    ASSERT_TRUE(WriteSound(dir / "tone.wav", Sine(3.0, 440, 0.5f), 1, kRate));
    auto& music = SceneObject::Create("Music").AddComponent<AudioSource>();
    music.SetOutputAudioMixerGroup(&AudioMixer::Music().group());
    music.SetClip(AudioClip::LoadFile(dir / "tone.wav"));
    AudioMixer::Music().SetFloat("volume", -20.f);
    music.Play();
    // Ten seconds of sound mixed far faster than real time: the writer sets the pace, nothing is lost.
    RunFor(10.0);
    AudioEngine::StopRecording();
    EXPECT_FALSE(AudioEngine::IsRecording());
    SF_INFO info;
    const std::vector<float> recorded = ReadWav(file, info);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT);
    ASSERT_EQ(recorded.size(), Device().Capture().size());
    EXPECT_EQ(recorded, Device().Capture());
    // -20 dB is a gain of 0.1, so the 0.5 sine peaks at 0.05. The window lies after the volume
    // ramp and before the tone ends at 3 s.
    EXPECT_NEAR(Peak(Left(recorded), 1.0, 2.0), 0.05f, 1e-3f);
    EXPECT_GT(info.frames, 10 * 48000 - 1024);
}

TEST_F(AudioRecorderTest, AFileThatCannotBeWrittenIsRefusedWithTheReason) {
    std::string error;
    EXPECT_FALSE(AudioEngine::StartRecording(dir / "no-such-folder" / "out.wav", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(AudioEngine::IsRecording());
}

// The mixer's thread hands over, the writer's thread writes: under ThreadSanitizer this is the
// race check of the ring between them.
TEST(AudioRecorder, BuffersFromAnotherThreadArriveInOrder) {
    SoundDir dir;
    std::string error;
    auto recorder = AudioRecorder::Open(dir / "threads.wav", error);
    ASSERT_TRUE(recorder) << error;
    constexpr int kBlocks = 600;
    std::thread producer([&] {
        std::vector<float> block(512 * 2);
        for (int b = 0; b < kBlocks; ++b) {
            // Both channels carry the frame number: frame 3 of block 2 holds 1027. The largest,
            // 307199, is below 2^24, so a float holds it exactly.
            for (int i = 0; i < 512; ++i) block[2 * i] = block[2 * i + 1] = static_cast<float>(b * 512 + i);
            // Waiting for room before each Push is what lets the test demand zero dropped frames.
            recorder->WaitForRoom(512);
            recorder->Push(block.data(), 512);
        }
    });
    producer.join();
    recorder->Finish();
    EXPECT_EQ(recorder->FramesDropped(), 0);
    EXPECT_EQ(recorder->FramesWritten(), kBlocks * 512);
    SF_INFO info;
    const std::vector<float> s = ReadWav(dir / "threads.wav", info);
    ASSERT_EQ(s.size(), static_cast<size_t>(kBlocks * 512 * 2));
    // 997 is no multiple of 512, so the checked frames fall at changing places within the blocks.
    for (size_t i = 0; i < s.size() / 2; i += 997) ASSERT_EQ(s[2 * i], static_cast<float>(i));
}

}  // namespace
}  // namespace Engine
