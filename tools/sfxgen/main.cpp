// Builds the sound effects: buttons, outcome jingles, coin, the calibration
// beat, and a shot and a draw sound for every gun of assets/content/guns.json.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "sfxgen/sfx_library.h"
#include "synth/audio_file.h"

namespace fs = std::filesystem;

namespace {

// Writes under a temporary name and renames, so a failed write does not leave a partial file under
// the final name. The temporary file sits in the same directory, which keeps the rename within one
// file system.
bool Write(const fs::path& dir, const std::string& name, const Synth::StereoBuffer& b) {
    const fs::path temp = dir / (name + ".wav.tmp");
    if (!Synth::WriteWav(temp.string(), b, Synth::WavFormat::Pcm16)) return false;
    std::error_code ec;
    fs::rename(temp, dir / (name + ".wav"), ec);
    if (ec) std::fprintf(stderr, "sfxgen: cannot rename %s: %s\n", temp.c_str(), ec.message().c_str());
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <guns.json> <output dir>\n", argv[0]);
        return 2;
    }
    const fs::path outDir = argv[2];
    const fs::path sfxDir = outDir / "sfx";
    // Creates the output directory too, where SoundData.json goes at the end.
    fs::create_directories(sfxDir);
    try {
        std::ifstream in(argv[1]);
        if (!in) throw std::runtime_error(std::string("cannot open ") + argv[1]);
        const nlohmann::json guns = nlohmann::json::parse(in).at("guns");

        const Sfx::BeatClip beat;
        // The chain stops at the first failed write, and a false ok also skips the gun loop.
        bool ok = Write(sfxDir, "click", Sfx::Click()) && Write(sfxDir, "win", Sfx::Win()) &&
                  Write(sfxDir, "lose", Sfx::Lose()) && Write(sfxDir, "coin", Sfx::Coin()) &&
                  Write(sfxDir, "beat", Sfx::Beat(beat));
        nlohmann::json index;
        index["soundEffects"] = {"sfx/click", "sfx/win", "sfx/lose", "sfx/coin"};
        // Set as arrays up front, so an empty gun list still yields [] for both keys.
        index["gunSound"] = nlohmann::json::array();
        index["gunDrawSound"] = nlohmann::json::array();
        // A gun is known by its position in guns.json: entry i of both arrays belongs to gun i, so
        // reordering the guns renames their files.
        for (size_t i = 0; i < guns.size() && ok; ++i) {
            const std::string n = std::to_string(i);
            ok = Write(sfxDir, "gun" + n + "_shot", Sfx::GunShot(guns[i].at("sound").get<std::string>())) &&
                 Write(sfxDir, "gun" + n + "_draw", Sfx::GunDraw(guns[i].at("look").get<std::string>()));
            index["gunSound"].push_back("sfx/gun" + n + "_shot");
            index["gunDrawSound"].push_back("sfx/gun" + n + "_draw");
        }
        // Taken from the same BeatClip that rendered the clip, so the timing data matches the
        // audio: period 0.5 s, length 4 s.
        index["beatTest"] = {{"clip", "sfx/beat"},
                             {"bpm", beat.bpm},
                             {"periodSeconds", beat.Period()},
                             {"beats", beat.beats},
                             {"firstBeatSeconds", beat.firstBeat},
                             {"lengthSeconds", beat.Length()}};
        // Leaves before the index is written, so it does not list sounds that failed.
        if (!ok) return 1;
        std::ofstream out(outDir / "SoundData.json");
        out << index.dump(1);
        if (!out.good()) throw std::runtime_error("cannot write SoundData.json");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sfxgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
