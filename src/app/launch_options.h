#pragma once
#include <optional>
#include <string>
#include <vector>

// What the command line asks of this run.
struct LaunchOptions {
    bool headless = false;
    int screenWidth = 0;  // 0: the backend's default (headless 1080 x 1920, window 540 x 960)
    int screenHeight = 0;
    double fps = 60.0;
    long frames = -1;      // stop after this many frames; -1: no limit
    double seconds = -1;   // stop after this much game time; -1: no limit
    std::string dataDir;
    std::optional<unsigned long long> seed;
    std::string logLevel = "info";
    std::string scene;     // "" = the game; "gallery" = the widget gallery
    std::string screenshotPath;
    double screenshotAt = -1;  // -1: at the last frame
    std::string playAudio;
    std::string recordAudio;
    float pitch = 1.f;
    bool autoplay = false;
    int playSong = -1;
    std::string mode = "normal";
    int loops = 3;
    bool resultJson = false;
    // Analyse one audio file and print its chart, touching nothing else.
    std::string chartFile;
    std::string chartLevel = "hard";
    // Audio files or folders to add to My music before the game starts.
    std::vector<std::string> importPaths;
    // A recorded round to play again; the run ends with it.
    std::string replayPath;
    // A scripted player's commands; the run ends with the script.
    std::string scriptPath;
    // Prints every visible control with its rectangle at the end of the run.
    bool listControls = false;
    // --autoplay starts from the menu: the bot picks the song through the song list.
    bool fromMenu = false;
    bool help = false;
    // The simulated ad networks: fill rate (0 to 1), the video's length, no network at all.
    double adFill = -1;     // -1: the default
    double adSeconds = -1;  // -1: the default
    bool offline = false;
};

struct ParseResult {
    LaunchOptions options;
    std::string error;  // empty when the line made sense
};

ParseResult ParseLaunchOptions(const std::vector<std::string>& args);
const char* LaunchUsage();
