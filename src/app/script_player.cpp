/*
 * Reads a text script into a list of commands and plays them against the running game, a frame at
 * a time. Load hands the file's text to Parse, which checks each row with CheckArgs before
 * anything runs, so Step converts arguments without testing them again. BeforeFrame calls Step
 * until a command fails or needs another frame; the fields startedAt, frame, slid and released
 * describe the command in progress and are reset when the next one starts. Fail records the
 * message that ends the script. ListControls and PanelsJson work without a script and report what
 * is on screen.
 */
#include "app/script_player.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "gameplay/auto_player.h"
#include "platform/backend/display.h"
#include "platform/backend/platform_events.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/screen.h"
#include "platform/render/render_pipeline.h"
#include "platform/ui/control_name.h"

namespace {

// The script's finger; the autoplay bot uses fingers 0 and 1.
constexpr int kScriptFinger = 5;
constexpr double kDefaultWaitFor = 30.0;

// True only when the whole string is one finite number: "1.5" passes, while "", "1.5s" and "+1"
// fail. from_chars also reads "inf" and "nan", which isfinite turns away, so no wait or coordinate
// can be endless.
bool Number(const std::string& s, double& out) {
    const char* e = s.data() + s.size();
    auto r = std::from_chars(s.data(), e, out);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

// Whole decimal numbers only: "100" passes, "1.5" stops at the point and fails, and a value too
// large for long fails with a range error.
bool Integer(const std::string& s, long& out) {
    const char* e = s.data() + s.size();
    auto r = std::from_chars(s.data(), e, out);
    return r.ec == std::errc() && r.ptr == e;
}

// The one clock behind wait, wait-for and drag. It is the engine's unscaled time, so the times in
// a script do not stretch with the game's time scale.
double Now() { return Engine::Time::unscaledTime(); }

// Script pixels are a screenshot's: origin top-left, y down. Touches are y up.
Engine::Vector2 ToTouch(float x, float y) { return {x, static_cast<float>(Engine::Screen::height()) - y}; }

void Touch(Engine::TouchPhase phase, Engine::Vector2 at) { Engine::Input::InjectTouch(phase, at, kScriptFinger); }

// Goes into failure messages, so that the reader of a failed run sees which names the script could
// have used at that moment.
std::string VisibleNames() {
    std::string names;
    for (const auto& c : Engine::Controls::Visible()) {
        if (!names.empty()) names += ", ";
        names += c.name;
    }
    return names.empty() ? "nothing named" : names;
}

// Makes a name fit inside a JSON string: a"b becomes a\"b, and control characters are dropped. The
// cast to unsigned matters for UTF-8: where char is signed, bytes from 0x80 up are negative and
// would be dropped too.
std::string Escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out;
}

// What checking each verb's arguments needs: the count range and which must be numbers.
std::string CheckArgs(const ScriptPlayer::Command& c) {
    // An empty result means the command is well formed; any other text is the reason Parse
    // reports.
    const auto& a = c.args;
    // Both ends are inclusive. Each test below asks count first, and short-circuiting then keeps
    // a[0] from being read when there are no arguments.
    const auto count = [&](size_t lo, size_t hi) { return a.size() >= lo && a.size() <= hi; };
    double d = 0;
    long n = 0;
    if (c.verb == "wait") {
        if (!count(1, 1) || !Number(a[0], d) || d < 0) return "wait needs seconds, for example: wait 1.5";
    } else if (c.verb == "wait-for") {
        if (!count(1, 2) || (a.size() == 2 && (!Number(a[1], d) || d < 0)))
            return "wait-for needs a name and optional seconds, for example: wait-for winPanel 60";
    } else if (c.verb == "tap") {
        // A lone number is a half-written position, not a name.
        if (!((count(1, 1) && !Number(a[0], d)) || (count(2, 2) && Number(a[0], d) && Number(a[1], d))))
            return "tap needs a control's name or X Y pixels";
    } else if (c.verb == "double-tap" || c.verb == "expect" || c.verb == "expect-not") {
        if (!count(1, 1)) return c.verb + " needs one name";
    } else if (c.verb == "drag") {
        if (!count(5, 5)) return "drag needs X1 Y1 X2 Y2 SECONDS";
        // The sign test covers all five values, so a drag takes no negative coordinates, while tap
        // accepts them.
        for (const auto& v : a)
            if (!Number(v, d) || d < 0) return "drag needs X1 Y1 X2 Y2 SECONDS, all numbers";
    } else if (c.verb == "key") {
        if (!count(1, 1)) return "key needs one SDL key name, for example: key Escape";
    } else if (c.verb == "expect-balance") {
        if (!count(1, 1) || !Integer(a[0], n)) return "expect-balance needs a whole number of coins";
    } else if (c.verb == "screenshot") {
        if (!count(1, 1)) return "screenshot needs a path";
    } else if (c.verb == "autoplay") {
        if (!count(1, 1) || (a[0] != "on" && a[0] != "off")) return "autoplay needs on or off";
    } else {
        // A misspelt verb is caught here, while the script loads, and not halfway through a run.
        return "unknown command \"" + c.verb + "\"";
    }
    return {};
}

}  // namespace

bool ScriptPlayer::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the script";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, error);
}

// Stops at the first bad row, with its number in error. Words are split at whitespace and there is
// no quoting, so a name or path with a space in it counts as two arguments.
bool ScriptPlayer::Parse(std::string_view text, std::string scriptName, std::string& error) {
    name = std::move(scriptName);
    commands.clear();
    int line = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        // The last row may lack a newline and then ends with the text. Reaching that end also
        // leaves the loop, through one of the two breaks below.
        if (end == std::string_view::npos) end = text.size();
        std::string row(text.substr(pos, end - pos));
        pos = end + 1;
        ++line;
        // A '#' starts a comment anywhere in the row, even inside a word, so no argument can
        // contain one.
        if (const size_t hash = row.find('#'); hash != std::string::npos) row.resize(hash);
        // The file is read in binary mode, so rows with Windows line ends keep their '\r'; the
        // stream treats it as whitespace and drops it.
        std::istringstream words(row);
        Command c;
        c.line = line;
        if (!(words >> c.verb)) {
            if (end == text.size()) break;
            continue;
        }
        for (std::string w; words >> w;) c.args.push_back(w);
        if (std::string why = CheckArgs(c); !why.empty()) {
            error = fmt::format("{}:{}: {}", name, line, why);
            return false;
        }
        commands.push_back(std::move(c));
        if (end == text.size()) break;
    }
    next = 0;
    phase = Phase::Start;
    // A script of only comments is finished at once. This also keeps BeforeFrame and Abort from
    // reading commands[next] in an empty list.
    done = commands.empty();
    failed = false;
    failure.clear();
    return true;
}

// Only records the failure, for example "flow.txt:3: expect winPanel: not visible". Step still has
// to return, and BeforeFrame stops when it sees the flag.
void ScriptPlayer::Fail(const Command& c, std::string_view why) {
    failed = true;
    std::string args;
    for (const auto& a : c.args) args += " " + a;
    failure = fmt::format("{}:{}: {}{}: {}", name, c.line, c.verb, args, why);
}

void ScriptPlayer::Abort(std::string_view why) {
    // Keeps the first failure's message, and keeps next in range: after the last command it equals
    // commands.size().
    if (Finished()) return;
    Fail(commands[next], why);
}

void ScriptPlayer::BeforeFrame() {
    // Commands that complete at once, such as expect or a wait-for already met, run one after
    // another in the same frame. The loop ends at the first one that needs more time.
    while (!Finished()) {
        const Command& c = commands[next];
        if (phase == Phase::Start) {
            startedAt = Now();
            frame = 0;
            slid = released = false;
        }
        const bool complete = Step(c);
        // Tested before complete, because Step may return either value after a failure. next then
        // stays on the failed command.
        if (failed) return;
        if (!complete) {
            phase = Phase::Running;
            // Counts the earlier calls of Step for this command: 0 on its first call, 1 on the
            // next frame's.
            ++frame;
            return;
        }
        phase = Phase::Start;
        if (++next >= commands.size()) done = true;
    }
}

bool ScriptPlayer::Step(const Command& c) {
    const auto& a = c.args;
    double d = 0;
    if (c.verb == "wait") {
        Number(a[0], d);
        // The small tolerance lets a frame count as due when rounding leaves its time a hair short
        // of the target.
        return Now() >= startedAt + d - 1e-9;
    }
    if (c.verb == "wait-for") {
        double limit = kDefaultWaitFor;
        if (a.size() == 2) Number(a[1], limit);
        Engine::VisibleControl found;
        // A control is waited for until a tap on it would land (no cover or dialog over it); a
        // panel until it is drawn, whatever lies on top of it.
        if (Engine::Controls::Find(a[0], found) &&
            (found.panel || Engine::Controls::TakesTouchAt(*found.object, found.screenRect.center())))
            return true;
        // Comes after the search, so a control that becomes ready on the very frame the limit runs
        // out still counts. found.object then tells the two reasons apart: present but covered, or
        // not visible at all.
        if (Now() > startedAt + limit) {
            const Engine::SceneObject* hit = found.object ? Engine::Controls::HitAt(found.screenRect.center()) : nullptr;
            Fail(c, found.object ? fmt::format("still covered by {} after {} s", hit ? hit->Path() : "?", limit)
                                 : fmt::format("not visible after {} s (visible: {})", limit, VisibleNames()));
        }
        return false;
    }
    if (c.verb == "expect" || c.verb == "expect-not") {
        Engine::VisibleControl found;
        const bool visible = Engine::Controls::Find(a[0], found);
        if (c.verb == "expect" && !visible) Fail(c, fmt::format("not visible (visible: {})", VisibleNames()));
        if (c.verb == "expect-not" && visible) Fail(c, "visible");
        return true;
    }
    if (c.verb == "autoplay") {
        // Read by each play scene as it starts: the round under way keeps its player.
        Engine::Log::Infof("script: rounds from now on are played by {}", a[0] == "on" ? "the bot" : "the script");
        AutoPlaySettings::Current().enabled = a[0] == "on";
        return true;
    }
    if (c.verb == "expect-balance") {
        long want = 0;
        Integer(a[0], want);
        // Without a balance callback the player counts as having 0 coins.
        const int have = balance ? balance() : 0;
        if (have != want) Fail(c, fmt::format("the player has {} coins", have));
        return true;
    }
    if (c.verb == "tap" || c.verb == "double-tap") {
        const int taps = c.verb == "tap" ? 1 : 2;
        // Frame 0 and 2 press, 1 and 3 release; one more frame lets the press's work show.
        if (frame == 0) {
            Engine::Vector2 at{};
            if (a.size() == 2) {
                double x = 0, y = 0;
                Number(a[0], x);
                Number(a[1], y);
                at = ToTouch(static_cast<float>(x), static_cast<float>(y));
            } else {
                Engine::VisibleControl found;
                if (!Engine::Controls::Find(a[0], found)) {
                    Fail(c, fmt::format("not visible (visible: {})", VisibleNames()));
                    return true;
                }
                at = found.screenRect.center();
                if (!Engine::Controls::TakesTouchAt(*found.object, at)) {
                    const Engine::SceneObject* hit = Engine::Controls::HitAt(at);
                    Fail(c, fmt::format("covered by {}", hit ? hit->Path() : std::string("nothing that takes touches")));
                    return true;
                }
            }
            // The spot is looked up once, on frame 0, and kept. The release and a second tap land
            // there even if the control moves or vanishes after the press.
            fromX = at.x;
            fromY = at.y;
        }
        const Engine::Vector2 at{fromX, fromY};
        // For tap the limit is 2, so the command completes on frame 2; for double-tap it is 4.
        if (frame < 2 * taps) {
            Touch(frame % 2 == 0 ? Engine::TouchPhase::Began : Engine::TouchPhase::Ended, at);
            return false;
        }
        return true;
    }
    if (c.verb == "drag") {
        double v[5];
        for (int i = 0; i < 5; ++i) Number(a[static_cast<size_t>(i)], v[i]);
        const Engine::Vector2 from = ToTouch(static_cast<float>(v[0]), static_cast<float>(v[1]));
        const Engine::Vector2 to = ToTouch(static_cast<float>(v[2]), static_cast<float>(v[3]));
        if (frame == 0) {
            Touch(Engine::TouchPhase::Began, from);
            return false;
        }
        if (!slid) {
            // Share of the way covered so far: 0.5 s into a 2 s drag t is 0.25, so a slide from x
            // 100 to 300 is at 150. A duration of 0 goes straight to the end and avoids dividing
            // by zero.
            const double t = v[4] <= 0 ? 1.0 : std::min(1.0, (Now() - startedAt) / v[4]);
            Touch(Engine::TouchPhase::Moved, from + (to - from) * static_cast<float>(t));
            // Set only once a move to the exact end point has been sent; the release follows on
            // the next frame.
            slid = t >= 1.0;
            return false;
        }
        if (!released) {
            Touch(Engine::TouchPhase::Ended, to);
            released = true;
            return false;
        }
        return true;
    }
    if (c.verb == "key") {
        if (frame == 0) {
            // Parse does not check key names, so an unknown one shows up only here. The release
            // waits for the next frame.
            if (!Engine::PlatformEvents::InjectKey(a[0], true)) {
                Fail(c, "SDL knows no key of that name");
                return true;
            }
            return false;
        }
        if (frame == 1) {
            Engine::PlatformEvents::InjectKey(a[0], false);
            return false;
        }
        return true;
    }
    if (c.verb == "screenshot") {
        const bool was = Engine::RenderPipeline::Enabled();
        // Rendering may be switched off during a run, so it is turned on to draw one frame for the
        // picture. The former setting is restored before the result is tested, so a failed save
        // restores it too.
        Engine::RenderPipeline::SetEnabled(true);
        Engine::RenderPipeline::RenderFrame();
        const bool saved = Engine::Display::SaveScreenshot(a[0]);
        Engine::RenderPipeline::SetEnabled(was);
        if (!saved) Fail(c, "could not be written");
        return true;
    }
    Fail(c, "unknown command");
    return true;
}

std::vector<std::string> ListControls() {
    std::vector<std::string> lines;
    const float h = static_cast<float>(Engine::Screen::height());
    for (const auto& c : Engine::Controls::Visible()) {
        const Engine::Rect& r = c.screenRect;
        // Top-left corner, y down, as a screenshot and `tap X Y` count.
        lines.push_back(fmt::format("{} {}{:.0f} {:.0f} {:.0f} {:.0f}", c.name, c.panel ? "panel " : "", r.x,
                                    h - r.yMax(), r.width, r.height));
    }
    return lines;
}

std::string PanelsJson() {
    std::string out = "[";
    for (const auto& c : Engine::Controls::Visible()) {
        if (!c.panel) continue;
        // More than the opening bracket means a name is already there and a comma is due. With no
        // panels the result is [].
        if (out.size() > 1) out += ",";
        out += "\"" + Escape(c.name) + "\"";
    }
    return out + "]";
}
