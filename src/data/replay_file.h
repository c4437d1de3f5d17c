#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/play_settings.h"
#include "data/save_data.h"
#include "platform/input/input.h"

// One round as it was played, enough to play it again: the song and its chart's fingerprint,
// the mode, the random seed, the screen, the play settings, the real duration of every frame
// from the moment the play scene opened, and every input event with the frame it arrived in and
// its own time. The round's result rides along, to check a playback against.
struct Replay {
    enum class Ending : std::uint8_t { Win = 0, Lose = 1, Left = 2 };
    struct Event {
        // Index into frames of the frame whose Input stage took it in.
        std::uint32_t frame = 0;
        // Its time is kept relative to the tape's start (the Input stage of frame 0).
        Engine::InputEvent input;
    };
    struct Result {
        int score = 0;
        int stars = 0;
        int coins = 0;
        int perfect = 0;
        int great = 0;
        int good = 0;
        int miss = 0;
    };

    std::uint64_t seed = 0;
    int songId = 0;
    // An imported song's import key (it names the song whatever its id); empty for built-in songs.
    std::string songKey;
    std::string songName;
    std::uint64_t chartHash = 0;
    PlayMode mode = PlayMode::Normal;
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<PlaySettings::Value> settings;
    std::vector<double> frames;
    std::vector<Event> events;
    Ending ending = Ending::Win;
    Result result;
    // Seconds since 1970 when the round ended.
    std::int64_t recordedAt = 0;
};

// The file: "TBREPLAY", a 16-bit version, a 32-bit payload length and the payload's CRC-32, then
// the payload of variable-length integers (see replay_file.cpp). A file that is cut, altered,
// of another version or absurd in any count is refused with the reason; nothing is trusted
// before the checksum agrees and every value is checked after.
namespace ReplayFile {
inline constexpr std::uint16_t kVersion = 1;
// The largest file read: hours of play at a high frame rate.
inline constexpr std::size_t kMaxBytes = 64u << 20;

std::string Encode(const Replay& replay);
// False with `why` set (one line, for the player) when the bytes are no replay this game reads.
bool Decode(const std::string& bytes, Replay& out, std::string& why);
bool Load(const std::filesystem::path& file, Replay& out, std::string& why);
// Written beside the file and renamed over it, so a crash leaves the old file or the new one.
bool Save(const std::filesystem::path& file, const Replay& replay, std::string& why);
const char* EndingName(Replay::Ending ending);
}  // namespace ReplayFile

// Where rounds' replays live: "replays" in the data folder. The last kRecentKept rounds are
// kept as round-*.tbr; the replay of every round that set a song's best score in a mode is kept
// besides as best-<song>-<mode>.tbr until a better round replaces it, whatever the trimming.
namespace ReplayStore {
inline constexpr int kRecentKept = 50;
std::filesystem::path Folder();
// Writes the replay (and its best copy when newBest); the path of the round's file, empty when
// it could not be written (logged).
std::filesystem::path Keep(const Replay& replay, bool newBest);
// The round files, oldest first.
std::vector<std::filesystem::path> RecentFiles();
std::filesystem::path BestFile(const Replay& replay);
// The last round recorded in this run, for "Watch replay"; null before the first.
std::shared_ptr<const Replay> Last();
}  // namespace ReplayStore

// A replay is playing: the round it plays pays nothing and stores no score.
namespace ReplayState {
bool Playing();
void SetPlaying(bool playing);
}  // namespace ReplayState
