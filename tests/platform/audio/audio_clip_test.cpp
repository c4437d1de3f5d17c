/*
 * Plays clips made from files, resource names and raw samples through the mixer and measures the
 * captured output for pitch, level, length and silence. A test usually writes a sound into its
 * folder, loads it, hands the clip to Play(), moves time on with RunFor() and reads the result
 * through Heard() or the device's capture. Loading problems show as an invalid or silent clip and
 * one log line, so a LogCapture is opened before the step that should log. Tests that compare two
 * playbacks remove the first speaker and clear the capture in between.
 */
#include "platform/audio/audio_clip.h"

#include <fstream>

#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_test_support.h"
#include "platform/core/log.h"
#include "platform/storage/resources.h"

namespace Engine {
namespace {

using namespace Testing;
namespace fs = std::filesystem;

// Puts frame i at 2i and 2i + 1, so frame 3 lands at 6 and 7. The length comes from left, and
// right must hold at least as many samples.
std::vector<float> Interleave(const std::vector<float>& left, const std::vector<float>& right) {
    std::vector<float> out(left.size() * 2);
    for (size_t i = 0; i < left.size(); ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    return out;
}

// Keeps the leading part of the file, so the header survives and the end is lost: 0.5 of 1001
// bytes leaves 500. A factor above 1 would lengthen the file instead.
void CutFile(const fs::path& file, double keep) {
    const auto size = fs::file_size(file);
    fs::resize_file(file, static_cast<uintmax_t>(static_cast<double>(size) * keep));
}


class AudioClipTest : public AudioTest {
protected:
    // Every call makes a new speaker object, so a second call adds to the first sound unless that
    // speaker is destroyed. The reference is good only as long as its object lives.
    AudioSource& Play(const std::shared_ptr<AudioClip>& clip) {
        auto& s = SceneObject::Create("Speaker").AddComponent<AudioSource>();
        s.SetClip(clip);
        s.Play();
        return s;
    }
};

struct FormatCase {
    const char* extension;
    int format;
    int channels;
    int rate;
    double lengthTolerance;  // MP3 frames pad the end
};
class AudioFormats : public AudioClipTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(AudioFormats, DecodeToTheirLengthAndPlayAtTheirPitch) {
    const auto& p = GetParam();
    const auto left = Sine(1.0, 440, 0.5f, p.rate);
    std::vector<float> right(left.size());
    // The right side mirrors the left, so a mix of the two would cancel to silence and fail the
    // peak check below.
    for (size_t i = 0; i < left.size(); ++i) right[i] = -left[i];
    const auto file = dir / (std::string("tone.") + p.extension);
    // Whether a format can be written depends on how libsndfile was built. The skip returns from
    // the test at once, so nothing below runs on a file that was not written.
    if (!WriteSound(file, p.channels == 2 ? Interleave(left, right) : left, p.channels, p.rate, p.format))
        GTEST_SKIP() << "this libsndfile cannot write " << p.extension;

    LogCapture log;
    auto clip = AudioClip::LoadFile(file);
    // The message is built only when the check fails, and then there is a first line to show.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    ASSERT_TRUE(clip->IsValid());
    EXPECT_FALSE(clip->IsStreaming());
    EXPECT_EQ(clip->channels(), p.channels);
    EXPECT_EQ(clip->rate(), p.rate);
    EXPECT_NEAR(clip->length(), 1.0, p.lengthTolerance);
    EXPECT_EQ(clip->name(), "tone");

    Play(clip);
    RunFor(1.2);
    const auto& stereo = Device().Capture();
    const auto heard = Left(stereo);
    // Measured well inside the tone, away from its start and its end.
    EXPECT_NEAR(Frequency(heard, 0.2, 0.8), 440, 5);
    EXPECT_NEAR(Peak(heard, 0.2, 0.8), 0.5f, 0.05f);
    if (p.channels == 2) {
        EXPECT_NEAR(stereo[2 * 20000 + 1], -stereo[2 * 20000], 0.02f) << "channels swapped or merged";
    } else {
        EXPECT_FLOAT_EQ(stereo[2 * 20000 + 1], stereo[2 * 20000]) << "mono goes to both sides";
    }
    // Listening starts after the allowed padding: for MP3 at 1.0 + 0.08 + 0.01 = 1.09 seconds, for
    // the others just after 1.01.
    EXPECT_LT(Peak(heard, 1.0 + p.lengthTolerance + 0.01, 1.2), 0.01f);
}
INSTANTIATE_TEST_SUITE_P(Audio, AudioFormats,
                         ::testing::Values(FormatCase{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 1e-4},
                                           FormatCase{"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 1e-4},
                                           FormatCase{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000, 1e-4},
                                           FormatCase{"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 44100, 0.08}),
                         [](const auto& info) { return std::string(info.param.extension); });

TEST_F(AudioClipTest, LongClipsStreamAndShortOnesAreDecoded) {
    const auto shortFile = dir / "short.wav";
    const auto longFile = dir / "long.wav";
    ASSERT_TRUE(WriteSound(shortFile, Sine(2.0, 300, 0.5f, 44100), 1, 44100));
    ASSERT_TRUE(WriteSound(longFile, Sine(12.0, 300, 0.5f, 44100), 1, 44100));
    // Without a load type the length decides: 2 seconds are decoded and 12 are streamed. The
    // explicit types below override this in both directions.
    EXPECT_FALSE(AudioClip::LoadFile(shortFile)->IsStreaming());
    EXPECT_TRUE(AudioClip::LoadFile(longFile)->IsStreaming());
    EXPECT_TRUE(AudioClip::LoadFile(shortFile, AudioClipLoadType::Streaming)->IsStreaming());
    EXPECT_FALSE(AudioClip::LoadFile(longFile, AudioClipLoadType::DecompressOnLoad)->IsStreaming());
    auto streamed = AudioClip::LoadFile(longFile);
    EXPECT_NEAR(streamed->length(), 12.0, 1e-4);
    EXPECT_EQ(streamed->rate(), 44100);
    EXPECT_EQ(streamed->pcm()->frames, 0) << "a streamed clip holds no samples";
}

TEST_F(AudioClipTest, StreamedAndDecodedCopiesSoundAlike) {
    const auto file = dir / "song.ogg";
    ASSERT_TRUE(WriteSound(file, Square(3.0, 110, 0.3f, 44100), 1, 44100, SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    auto decoded = AudioClip::LoadFile(file, AudioClipLoadType::DecompressOnLoad);
    auto streamed = AudioClip::LoadFile(file, AudioClipLoadType::Streaming);
    Play(decoded);
    RunFor(1.0);
    const auto a = Heard();
    SceneObject::Create("Other");
    Device().ClearCapture();
    // The first clip lasts three seconds and only one has been played, so it would still sound
    // under the second one.
    Destroy(*SceneManager::GetActiveScene().roots().front());
    Play(streamed);
    RunFor(1.0);
    const auto b = Heard();
    // Load-time conversion and the mixer's converter are different filters; the sound is the same.
    double err = 0, energy = 0;
    // Compares the energy of the difference with that of the sound itself, leaving out the first
    // 2000 samples. The limit of 0.01 means the difference lies at least 20 dB below the sound.
    for (size_t i = 2000; i < 40000; ++i) {
        err += (a[i] - b[i]) * (a[i] - b[i]);
        energy += a[i] * a[i];
    }
    EXPECT_LT(err / energy, 0.01);
}

TEST_F(AudioClipTest, FoundByResourceName) {
    Resources::SetRoots({dir / "assets"});
    fs::create_directories(dir / "assets" / "sfx");
    ASSERT_TRUE(WriteSound(dir / "assets" / "sfx" / "click.ogg", Sine(0.2, 800), 1, kRate, SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    auto clip = AudioClip::Load("sfx/click");
    EXPECT_TRUE(clip->IsValid());
    // A clip loaded by resource name keeps the whole name with its folder, while one loaded with
    // LoadFile is named after the file without its extension.
    EXPECT_EQ(clip->name(), "sfx/click");

    LogCapture log;
    auto missing = AudioClip::Load("sfx/boom");
    EXPECT_FALSE(missing->IsValid());
    EXPECT_EQ(log.Count("\"sfx/boom\""), 1);
    // Together with the count above this allows no second line, whatever it says.
    EXPECT_EQ(log.Lines().size(), 1u);
}

struct BadFileCase {
    const char* name;
    // Gets the path the test will load and puts the bad file there; the missing case leaves it
    // empty on purpose.
    std::function<void(const fs::path&)> make;
    bool playsSomething;  // the intact part of a cut file plays
};
class BadAudioFiles : public AudioClipTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadAudioFiles, LogOneLineNamingTheFileAndTheGameGoesOn) {
    const auto& p = GetParam();
    const auto file = dir / p.name;
    p.make(file);
    LogCapture log;
    auto clip = AudioClip::LoadFile(file);
    auto& s = Play(clip);
    RunFor(0.5);
    // One line for load and play together: playing a clip that failed to load must not report it
    // again.
    EXPECT_EQ(log.Count(file.string()), 1) << "lines: " << log.Lines().size();
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(clip->IsValid(), p.playsSomething);
    if (p.playsSomething) {
        EXPECT_GT(Peak(Heard(), 0.1, 0.2), 0.4f);
        // The cut WAV keeps about one of its two seconds, so the length must follow the data that
        // is there and not the two seconds it was written with.
        EXPECT_LT(clip->length(), 1.9f);
        EXPECT_GT(clip->length(), 0.2f);
    } else {
        // Compared with exactly zero: a clip that failed must add nothing to the mix, not even
        // faint noise.
        EXPECT_EQ(Peak(Heard(), 0, 0.5), 0.f);
        EXPECT_FALSE(s.isPlaying());
        EXPECT_EQ(clip->length(), 0.f);
    }
    Frames(3);
    // Mixing went on through the failure: 0.5 seconds from RunFor() and 0.05 from three frames of
    // a sixtieth of a second.
    EXPECT_EQ(SecondsMixed(), 0.55);
}
INSTANTIATE_TEST_SUITE_P(
    Audio, BadAudioFiles,
    ::testing::Values(
        BadFileCase{"missing.wav", [](const fs::path&) {}, false},
        BadFileCase{"text.ogg", [](const fs::path& f) { std::ofstream(f) << "this is not a sound\n"; }, false},
        BadFileCase{"header.wav",
                    [](const fs::path& f) {
                        WriteSound(f, Sine(1.0, 440), 1, kRate);
                        // A plain PCM WAV header takes 44 bytes, so 20 bytes end before the format
                        // has been fully described.
                        fs::resize_file(f, 20);
                    },
                    false},
        BadFileCase{"cut.wav",
                    [](const fs::path& f) {
                        WriteSound(f, Sine(2.0, 440), 1, kRate);
                        CutFile(f, 0.5);
                    },
                    true},
        BadFileCase{"cut.ogg",
                    [](const fs::path& f) {
                        WriteSound(f, Sine(2.0, 440), 1, kRate, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
                        CutFile(f, 0.5);
                    },
                    false /* libsndfile reads nothing of an Ogg stream without its last page */}),
    [](const auto& info) {
        std::string n = info.param.name;
        // GoogleTest allows only letters, digits and underscores in these names, so "cut.wav"
        // becomes "cut_wav". Each case name needs a dot, or find() returns no valid index.
        n[n.find('.')] = '_';
        return n;
    });

TEST_F(AudioClipTest, StreamedFileGoneBeforeItPlaysIsSilence) {
    const auto file = dir / "gone.wav";
    ASSERT_TRUE(WriteSound(file, Sine(12.0, 440), 1, kRate));
    auto clip = AudioClip::LoadFile(file);
    ASSERT_TRUE(clip->IsStreaming());
    // Removed between load and play. On POSIX systems a file still held open could be read after
    // this, so silence means the clip opens it again to play.
    fs::remove(file);
    LogCapture log;
    auto& s = Play(clip);
    RunFor(0.5);
    EXPECT_EQ(log.Count(file.string()), 1);
    EXPECT_EQ(Peak(Heard(), 0, 0.5), 0.f);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioClipTest, DecodedOnFirstPlayItSoundsAsDecodedOnLoad) {
    const auto file = dir / "shot.wav";
    ASSERT_TRUE(WriteSound(file, Sine(0.6, 660, 0.5f, 44100), 1, 44100));
    auto early = AudioClip::LoadFile(file, AudioClipLoadType::DecompressOnLoad);
    auto late = AudioClip::LoadFile(file, AudioClipLoadType::DecompressOnPlay);
    EXPECT_TRUE(late->IsValid());
    EXPECT_FALSE(late->IsStreaming());
    EXPECT_NEAR(late->length(), 0.6, 1e-4);
    // Counted from the header until it is decoded: the converter's own rounding aside.
    EXPECT_NEAR(late->frames(), early->frames(), 2);
    Play(early);
    RunFor(0.8);
    const auto a = Heard();
    Destroy(*SceneManager::GetActiveScene().roots().front());
    Device().ClearCapture();
    Play(late);
    RunFor(0.8);
    const auto b = Heard();
    // Both captures must reach 0.7 seconds, because the loop indexes them side by side. That is
    // past the end of the 0.6 second sound, so its tail is compared too.
    ASSERT_GE(std::min(a.size(), b.size()), static_cast<size_t>(0.7 * kRate));
    double err = 0, energy = 0;
    for (size_t i = 0; i < static_cast<size_t>(0.7 * kRate); ++i) {
        err += (a[i] - b[i]) * (a[i] - b[i]);
        energy += a[i] * a[i];
    }
    // Two silent captures would also have no difference, so the sound must be shown to be there
    // before the ratio means anything.
    EXPECT_GT(energy, 100.0);
    // Far stricter than for a streamed copy, because only the moment of decoding differs here.
    // Once decoded, the frame counts must match exactly, where the estimate before was allowed to
    // be 2 off.
    EXPECT_LT(err / energy, 1e-6);
    EXPECT_EQ(late->pcm()->frames, early->pcm()->frames);

    // Only its header is read at load: a file gone before the first play is silence, said once.
    const auto gone = dir / "gone_shot.wav";
    ASSERT_TRUE(WriteSound(gone, Sine(0.6, 660), 1, kRate));
    auto clip = AudioClip::LoadFile(gone, AudioClipLoadType::DecompressOnPlay);
    fs::remove(gone);
    // Serves both remaining checks; each counts lines by its own file path, so they do not disturb
    // each other.
    LogCapture log;
    Destroy(*SceneManager::GetActiveScene().roots().front());
    Device().ClearCapture();
    Play(clip);
    RunFor(0.5);
    EXPECT_EQ(log.Count(gone.string()), 1);
    EXPECT_EQ(Peak(Heard(), 0, 0.5), 0.f);

    // A file that is no audio is refused at load, as a decoded one is.
    const auto text = dir / "text.wav";
    std::ofstream(text) << "this is not a sound\n";
    EXPECT_FALSE(AudioClip::LoadFile(text, AudioClipLoadType::DecompressOnPlay)->IsValid());
    EXPECT_EQ(log.Count(text.string()), 1);
}

TEST_F(AudioClipTest, MadeFromSamplesAtAnyRate) {
    auto clip = AudioClip::Create("beep", Sine(1.0, 440, 0.5f, 24000), 1, 24000);
    EXPECT_NEAR(clip->length(), 1.0, 1e-6);
    EXPECT_EQ(clip->rate(), 24000);
    auto& s = Play(clip);
    // The clip lasts one second, so it must still play at 0.9 and be over at 1.1. A wrongly
    // applied rate would change both the duration and the pitch measured below.
    RunFor(0.9);
    EXPECT_TRUE(s.isPlaying());
    RunFor(0.2);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_NEAR(Frequency(Heard(), 0.1, 0.8), 440, 3);
    LogCapture log;
    // Zero channels cannot describe any sound. The result is still a clip object that can be asked
    // for IsValid(), and the log line carries its name.
    EXPECT_FALSE(AudioClip::Create("bad", {0.f}, 0, 24000)->IsValid());
    EXPECT_EQ(log.Count("\"bad\""), 1);
}

}  // namespace
}  // namespace Engine
