/*
 * Turns the argument list into a LaunchOptions, or into a message for the first argument that
 * makes no sense. One loop walks the list from left to right, and an option that takes a value
 * moves the loop's own index past it. Numeric text goes through ToNumber and a range check before
 * it is accepted. A repeated option overwrites its earlier value, except that import paths add up.
 * Nothing is opened or looked up here, so paths and ids are checked for form only.
 */
#include "app/launch_options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>

namespace {
// Succeeds only when the whole string is one number that fits T. For "60fps" from_chars stops at
// the f, so r.ptr is not the end and the text is refused; an empty string, a leading space or a
// plus sign fails as well. A refused text can still have changed out, as the 60 here, so use out
// only on true.
template <class T>
bool ToNumber(const std::string& s, T& out) {
    const char* b = s.data();
    const char* e = s.data() + s.size();
    auto r = std::from_chars(b, e, out);
    if (r.ec != std::errc() || r.ptr != e) return false;
    // from_chars reads "nan" and "inf": no option means either, and a limit of infinity never ends.
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
    return true;
}
}  // namespace

const char* LaunchUsage() {
    // The ranges and defaults quoted here are plain text: a bound changed in ParseLaunchOptions or
    // a default changed in LaunchOptions has to be changed here too.
    return "Usage: tamboro [options]\n"
           "  --headless              run without a window or audio device\n"
           "  --screen WxH            screen size in pixels (headless default 1080x1920)\n"
           "  --fps N                 headless frame rate (default 60)\n"
           "  --frames N              stop after N frames (every run, rounds included)\n"
           "  --seconds S             stop after S seconds of game time (every run, rounds included)\n"
           "  --data-dir DIR          where the saved state lives\n"
           "  --seed N                random seed (default: a new one each launch)\n"
           "  --log-level L           debug, info, warning, error or off\n"
           "  --scene NAME            open a review scene instead of the game (gallery)\n"
           "  --screenshot PATH       save a PNG of the frame at --at seconds (or the last frame)\n"
           "  --at SECONDS            when to take the screenshot\n"
           "  --play-audio FILE       play an audio file and exit at its end\n"
           "  --record-audio FILE     write the mixed sound to a WAV file (48 kHz float stereo)\n"
           "  --pitch P               playback rate for --play-audio (0.5 to 3)\n"
           "  --autoplay              let the bot play\n"
           "  --play-song ID          open the play scene for song ID\n"
           "  --mode M                normal, hard or endless\n"
           "  --loops K               endless passes to play before stopping (default 3)\n"
           "                          An endless round stopped from outside (--loops, --seconds,\n"
           "                          --frames, SIGINT/SIGTERM, closing the window) keeps what\n"
           "                          quitting it keeps: the best score and stars reached so far.\n"
           "  --result-json           print the run's result as one JSON line, last\n"
           "  --replay FILE           play a recorded round again (window or headless) and end with it;\n"
           "                          rounds are kept in the data folder's replays/ (the last 50,\n"
           "                          and each song and mode's best)\n"
           "  --script FILE           play the commands in FILE (see the README); the run ends with it\n"
           "  --list-controls         print every visible control's name and rectangle at the end\n"
           "  --from-menu             with --autoplay: start at the menu and pick the song there\n"
           "  --chart FILE            analyse an audio file, print its chart as JSON and exit\n"
           "  --level L               the chart's level for --chart: easy, medium or hard\n"
           "  --import PATH...        add audio files or folders (searched recursively) to My music\n"
           "  --ad-fill P             chance (0 to 1) that an advert is found\n"
           "  --ad-seconds S          length of a rewarded video in seconds\n"
           "  --offline               no network: adverts and web requests find nothing\n"
           "  --help                  this text\n"
           "Exit codes: 0 done; 1 failed; 2 bad command line; 3 broken catalog; 4 progress could\n"
           "not be saved; 5 another copy runs on the data folder; 6 the replay file cannot be read (missing,\n"
           "damaged, another format); 7 the replay is of a song or chart this game does not have (the\n"
           "replay did not end as it was recorded: 1); 130/143 stopped by SIGINT/SIGTERM.\n";
}

ParseResult ParseLaunchOptions(const std::vector<std::string>& args) {
    ParseResult r;
    LaunchOptions& o = r.options;
    // Returns a copy of r, so the caller gets the message together with whatever the earlier
    // arguments had set.
    auto fail = [&](std::string msg) {
        r.error = std::move(msg);
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like, so "--scene --headless" names a scene
        // "--headless". i is captured by reference, which makes the loop skip the value; at the
        // end of the list out stays as it was.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad option later in the line still sets the error.
            o.help = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--ad-fill") {
            // The tests run in order: the range is read only after ToNumber has filled the field.
            // The accepted range leaves out the default of -1, which therefore keeps meaning that
            // the option was not given.
            if (!value(v) || !ToNumber(v, o.adFill) || o.adFill < 0 || o.adFill > 1)
                return fail("--ad-fill needs 0 to 1");
        } else if (a == "--ad-seconds") {
            if (!value(v) || !ToNumber(v, o.adSeconds) || o.adSeconds < 0 || o.adSeconds > 600)
                return fail("--ad-seconds needs 0 to 600");
        } else if (a == "--result-json") {
            o.resultJson = true;
        } else if (a == "--list-controls") {
            o.listControls = true;
        } else if (a == "--from-menu") {
            o.fromMenu = true;
        } else if (a == "--replay") {
            // An empty path is what the field holds without the option, so an empty argument is
            // refused rather than passing for none.
            if (!value(o.replayPath) || o.replayPath.empty()) return fail("--replay needs a file");
        } else if (a == "--script") {
            if (!value(o.scriptPath) || o.scriptPath.empty()) return fail("--script needs a file");
        } else if (a == "--screen") {
            if (!value(v)) return fail("--screen needs WxH");
            // For "1080x1920" x is 4, giving "1080" and "1920". In "1080x" the second half is
            // empty and in "1x2x3" it is "2x3"; ToNumber refuses both.
            auto x = v.find('x');
            if (x == std::string::npos || !ToNumber(v.substr(0, x), o.screenWidth) ||
                !ToNumber(v.substr(x + 1), o.screenHeight) || o.screenWidth < 64 || o.screenHeight < 64 ||
                o.screenWidth > 8192 || o.screenHeight > 8192)
                return fail("--screen needs WxH, for example 1080x1920");
        } else if (a == "--fps") {
            if (!value(v) || !ToNumber(v, o.fps) || o.fps < 1 || o.fps > 1000) return fail("--fps needs 1 to 1000");
        } else if (a == "--frames") {
            // 0 is accepted and differs from the default of -1, which means no limit.
            if (!value(v) || !ToNumber(v, o.frames) || o.frames < 0) return fail("--frames needs a count");
        } else if (a == "--seconds") {
            if (!value(v) || !ToNumber(v, o.seconds) || o.seconds < 0) return fail("--seconds needs a number");
        } else if (a == "--data-dir") {
            if (!value(o.dataDir) || o.dataDir.empty()) return fail("--data-dir needs a folder");
        } else if (a == "--seed") {
            // An unsigned target makes from_chars refuse a minus sign. The optional is set only
            // after success, so seed 0 differs from no seed.
            unsigned long long s = 0;
            if (!value(v) || !ToNumber(v, s)) return fail("--seed needs a whole number");
            o.seed = s;
        } else if (a == "--log-level") {
            if (!value(o.logLevel)) return fail("--log-level needs a level");
        } else if (a == "--scene") {
            if (!value(o.scene)) return fail("--scene needs a name");
        } else if (a == "--screenshot") {
            if (!value(o.screenshotPath) || o.screenshotPath.empty()) return fail("--screenshot needs a path");
        } else if (a == "--at") {
            if (!value(v) || !ToNumber(v, o.screenshotAt) || o.screenshotAt < 0) return fail("--at needs seconds");
        } else if (a == "--play-audio") {
            if (!value(o.playAudio)) return fail("--play-audio needs a file");
        } else if (a == "--record-audio") {
            if (!value(o.recordAudio) || o.recordAudio.empty()) return fail("--record-audio needs a file");
        } else if (a == "--pitch") {
            // Both bounds are exact as floats, so 0.5 and 3 themselves pass.
            if (!value(v) || !ToNumber(v, o.pitch) || o.pitch < 0.5f || o.pitch > 3.f)
                return fail("--pitch needs 0.5 to 3");
        } else if (a == "--play-song") {
            if (!value(v) || !ToNumber(v, o.playSong) || o.playSong < 0) return fail("--play-song needs a song id");
        } else if (a == "--mode") {
            if (!value(o.mode) || (o.mode != "normal" && o.mode != "hard" && o.mode != "endless"))
                return fail("--mode needs normal, hard or endless");
        } else if (a == "--loops") {
            if (!value(v) || !ToNumber(v, o.loops) || o.loops < 1) return fail("--loops needs a count");
        } else if (a == "--chart") {
            if (!value(o.chartFile) || o.chartFile.empty()) return fail("--chart needs an audio file");
        } else if (a == "--level") {
            if (!value(o.chartLevel) ||
                (o.chartLevel != "easy" && o.chartLevel != "medium" && o.chartLevel != "hard"))
                return fail("--level needs easy, medium or hard");
        } else if (a == "--import") {
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.importPaths.push_back(args[++i]);
            // The loop above stops before the next argument that begins with "--": "--import a.wav
            // b --headless" adds two paths and leaves --headless to the outer loop.
            if (o.importPaths.empty()) return fail("--import needs at least one file or folder");
        } else {
            // A bare word lands here too, as paths are taken only after an option.
            return fail("unknown option " + a);
        }
    }
    return r;
}
