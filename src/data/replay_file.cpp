/*
 * Turns a recorded round into a compact, checksummed byte file and back, and keeps such files on
 * disk. Encode writes the payload through Writer and puts a header before it; Decode checks the
 * header, then reads the same fields in the same order through Reader, so the two must change
 * together. Save and Load add the file handling, and ReplayStore::Keep saves a round with them and
 * trims old round files. The last replay, a file counter and the playing flag are shared state
 * that the reset list clears.
 */
#include "data/replay_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/storage/data_paths.h"

// Payload, in order (u = unsigned LEB128 varint, s = zigzag varint, f32/f64 little-endian IEEE):
//   u seed, s songId, str songKey, str songName, f64-bits chartHash (8 bytes), u mode,
//   u screenWidth, u screenHeight, u ending, s recordedAt,
//   result: s score, stars, coins, perfect, great, good, miss,
//   u settings count, each: str key, f32 value,
//   u frame count, then runs until every frame is given: u run length, u tag (0: the frame's
//     duration in whole microseconds follows as u; 1: its f64 follows),
//   u event count, each: u frames since the previous event's frame, u kind, then by kind
//     Pointer: u source, u phase, s deviceId, s time (microseconds since the previous event's
//       time), x, y (each: u 2*zigzag(v*16 - previous*16) when v*16 is a whole number, else u 1
//       and the f32),
//     Back: s time; Key: s time, str name; Space: s time; Scroll: s time, f32 notches;
//     Aim: s time, u axis, f32 value.
// str = u length then the bytes. Times are the tape's: seconds since its frame 0 began.

namespace {
constexpr char kMagic[8] = {'T', 'B', 'R', 'E', 'P', 'L', 'A', 'Y'};
// 8 + 2 + 4 + 4 = 18 bytes: magic, version, payload size, checksum. Decode reads them at the fixed
// offsets 8, 10 and 14, so a change here needs those changed too.
constexpr std::size_t kHeader = sizeof kMagic + 2 + 4 + 4;
// A run of a few bytes can stand for millions of frames, so the file size does not bound the
// memory they need. This cap does: 20,000,000 doubles take 160 MB.
constexpr std::size_t kMaxFrames = 20'000'000;
constexpr std::size_t kMaxEvents = 50'000'000;
constexpr std::size_t kMaxSettings = 256;
constexpr std::size_t kMaxString = 1024;

// CRC-32 one byte at a time, from a table built at the first call. Encode stores the result and
// Decode compares it, so a different result here would make saved files read as damaged.
std::uint32_t Crc32(const char* data, std::size_t n) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. Without it -1 would take ten bytes.
std::uint64_t ZigZag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t UnZigZag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1u); }

struct Writer {
    std::string out;
    // Seven bits a byte, lowest first; the top bit says that more follow. 300 goes out as 0xAC
    // 0x02: its low seven bits (44) with the mark, then 2.
    void U(std::uint64_t v) {
        while (v >= 0x80) {
            out.push_back(static_cast<char>((v & 0x7F) | 0x80));
            v >>= 7;
        }
        out.push_back(static_cast<char>(v));
    }
    void S(std::int64_t v) { U(ZigZag(v)); }
    template <class T>
    void Raw(T v) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        out.append(b, sizeof(T));
    }
    void Str(const std::string& s) {
        const std::size_t n = std::min(s.size(), kMaxString);
        U(n);
        out.append(s.data(), n);
    }
    // Positions: most sources give whole or quarter pixels, which a delta of sixteenths keeps exactly.
    void Coord(float v, std::int64_t& previous) {
        // After 100 (previous is 1600), 100.25 gives q = 1604, a delta of 4, zigzag 8, and 16 is
        // written. The extra shift keeps these numbers even, which leaves 1 free to mark a raw
        // float.
        const double q = static_cast<double>(v) * 16.0;
        if (std::isfinite(q) && q == std::floor(q) && std::fabs(q) < 1e15) {
            const auto whole = static_cast<std::int64_t>(q);
            U(ZigZag(whole - previous) << 1);
            previous = whole;
        } else {
            U(1);
            Raw(v);
            // A raw value moves the base as well, rounded to a sixteenth: 10.3 leaves 165.
            // Reader::Coord does the same; otherwise the next delta would start from a different
            // base.
            if (std::isfinite(q) && std::fabs(q) < 1e15) previous = std::llround(q);
        }
    }
};

// Reads the payload from at up to end. A failed read clears ok but still returns a value, so
// Decode can read several fields and test ok afterwards. The string is held by reference and must
// outlive the reader.
struct Reader {
    const std::string& in;
    std::size_t at = 0;
    std::size_t end = 0;
    bool ok = true;
    std::string why;

    bool Fail(std::string reason) {
        // The first reason is kept; later failures are often just its consequence.
        if (ok) why = std::move(reason);
        ok = false;
        return false;
    }
    std::uint64_t U() {
        std::uint64_t v = 0;
        // Ten bytes are enough for 64 bits: the shift reaches 63 with the tenth, and a tenth byte
        // that still asks for more is refused.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= end) {
                Fail("it ends in the middle of a value");
                return 0;
            }
            const auto b = static_cast<unsigned char>(in[at++]);
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        Fail("a value is too long");
        return 0;
    }
    std::int64_t S() { return UnZigZag(U()); }
    template <class T>
    T Raw() {
        T v{};
        if (end - at < sizeof(T)) {
            Fail("it ends in the middle of a value");
            return v;
        }
        std::memcpy(&v, in.data() + at, sizeof(T));
        at += sizeof(T);
        return v;
    }
    std::string Str() {
        const std::uint64_t n = U();
        if (!ok) return {};
        // Compared with the bytes left rather than as at + n, which a huge n could overflow.
        if (n > kMaxString || n > end - at) {
            Fail("a text is longer than the file allows");
            return {};
        }
        std::string s = in.substr(at, n);
        at += n;
        return s;
    }
    float Coord(std::int64_t& previous) {
        const std::uint64_t v = U();
        if (v == 1) {
            const float f = Raw<float>();
            if (!std::isfinite(f)) Fail("a position is not a number");
            const double q = static_cast<double>(f) * 16.0;
            if (std::fabs(q) < 1e15) previous = std::llround(q);
            return f;
        }
        if (v & 1u) Fail("a position has a bad mark");
        const std::int64_t delta = UnZigZag(v >> 1);
        // Both terms are bounded before they are added, so the sum cannot overflow; 2^40
        // sixteenths are about 69 billion pixels.
        if (std::llabs(delta) > (std::int64_t{1} << 40) || std::llabs(previous) > (std::int64_t{1} << 40)) {
            Fail("a position lies far off the screen");
            return 0.f;
        }
        previous += delta;
        return static_cast<float>(static_cast<double>(previous) / 16.0);
    }
    // The bounds must fit an int. Outside them the cast may cut the value, but ok is then false
    // and Decode drops the replay.
    int Int(std::int64_t lo, std::int64_t hi, const char* what) {
        const std::int64_t v = S();
        if (ok && (v < lo || v > hi)) Fail(fmt::format("its {} ({}) is out of range", what, v));
        return static_cast<int>(v);
    }
    std::uint64_t Small(std::uint64_t hi, const char* what) {
        const std::uint64_t v = U();
        if (ok && v > hi) Fail(fmt::format("its {} ({}) is out of range", what, v));
        return v;
    }
};

constexpr double kMicro = 1e6;
// Seconds of tape time as whole microseconds: the tape is hours at most.
std::int64_t Micros(double seconds) {
    // The clamp keeps the product within 1e15, which fits 64 bits and is the largest time Decode
    // accepts.
    if (!std::isfinite(seconds)) return 0;
    return std::llround(std::clamp(seconds, -1e9, 1e9) * kMicro);
}

}  // namespace

namespace ReplayFile {

const char* EndingName(Replay::Ending ending) {
    switch (ending) {
        case Replay::Ending::Win: return "win";
        case Replay::Ending::Lose: return "lose";
        case Replay::Ending::Left: return "left";
    }
    return "?";
}

// Builds the payload first, because the header in front of it needs its size and checksum. The
// order of the writes is the format.
std::string Encode(const Replay& r) {
    Writer w;
    w.U(r.seed);
    w.S(r.songId);
    w.Str(r.songKey);
    w.Str(r.songName);
    w.Raw(r.chartHash);
    w.U(static_cast<std::uint64_t>(r.mode));
    w.U(static_cast<std::uint64_t>(std::max(0, r.screenWidth)));
    w.U(static_cast<std::uint64_t>(std::max(0, r.screenHeight)));
    w.U(static_cast<std::uint64_t>(r.ending));
    w.S(r.recordedAt);
    for (int v : {r.result.score, r.result.stars, r.result.coins, r.result.perfect, r.result.great, r.result.good,
                  r.result.miss})
        w.S(v);
    // The count and the loop share the cap: with 300 settings, 256 is written and 256 follow. A
    // count that disagreed would shift the reads after it.
    w.U(std::min(r.settings.size(), kMaxSettings));
    for (std::size_t i = 0; i < r.settings.size() && i < kMaxSettings; ++i) {
        w.Str(r.settings[i].key);
        w.Raw(r.settings[i].value);
    }
    w.U(r.frames.size());
    for (std::size_t i = 0; i < r.frames.size();) {
        const double dt = r.frames[i];
        std::size_t run = 1;
        while (i + run < r.frames.size() && std::memcmp(&r.frames[i + run], &dt, sizeof dt) == 0) ++run;
        w.U(run);
        const std::int64_t us = Micros(dt);
        // Repeats the decoder's own division to see whether microseconds give back the same
        // double. 0.016 does, as 16000; 1/60 rounds to 16667, which would read back as 0.016667,
        // so its eight bytes are stored instead.
        if (static_cast<double>(us) / kMicro == dt && us >= 0) {
            w.U(0);
            w.U(static_cast<std::uint64_t>(us));
        } else {
            w.U(1);
            w.Raw(dt);
        }
        i += run;
    }
    w.U(r.events.size());
    std::uint32_t frame = 0;
    std::int64_t time = 0;
    std::int64_t x = 0, y = 0;
    for (const Replay::Event& ev : r.events) {
        const Engine::InputEvent& e = ev.input;
        // Frames 5, 7, 7 are written as 5, 2, 0. The min keeps an event with an earlier frame from
        // wrapping the subtraction: it gets 0 and is read back in the latest frame so far.
        w.U(ev.frame - std::min(ev.frame, frame));
        frame = std::max(frame, ev.frame);
        w.U(static_cast<std::uint64_t>(e.kind));
        if (e.kind == Engine::InputEvent::Kind::Pointer) {
            w.U(static_cast<std::uint64_t>(e.source));
            w.U(static_cast<std::uint64_t>(e.phase));
            w.S(e.deviceId);
        }
        const std::int64_t t = Micros(e.time);
        // The difference is taken between rounded totals instead of being rounded itself, so
        // errors do not pile up over a long tape.
        w.S(t - time);
        time = t;
        switch (e.kind) {
            case Engine::InputEvent::Kind::Pointer:
                // One base serves all pointers: two fingers in turn give deltas from one to the
                // other. Decode keeps a single base too.
                w.Coord(e.position.x, x);
                w.Coord(e.position.y, y);
                break;
            case Engine::InputEvent::Kind::Key: w.Str(e.key); break;
            case Engine::InputEvent::Kind::Scroll: w.Raw(e.value); break;
            case Engine::InputEvent::Kind::Aim:
                w.U(e.axis == Engine::AimSource::Keyboard ? 0 : 1);
                w.Raw(e.value);
                break;
            case Engine::InputEvent::Kind::Back:
            case Engine::InputEvent::Kind::Space: break;
        }
    }

    std::string file(kMagic, sizeof kMagic);
    const std::uint16_t version = kVersion;
    const auto size = static_cast<std::uint32_t>(w.out.size());
    const std::uint32_t crc = Crc32(w.out.data(), w.out.size());
    file.append(reinterpret_cast<const char*>(&version), 2);
    file.append(reinterpret_cast<const char*>(&size), 4);
    file.append(reinterpret_cast<const char*>(&crc), 4);
    return file + w.out;
}

// The checks run from the outside in: magic, version, size, checksum, then the fields. The version
// comes before size and checksum so that a replay of another format is named as such. out is
// assigned only at the end, so on failure it keeps its old content and why tells the reason.
bool Decode(const std::string& bytes, Replay& out, std::string& why) {
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        why = "it is not a Tamboro replay";
        return false;
    }
    std::uint16_t version = 0;
    std::uint32_t size = 0, crc = 0;
    std::memcpy(&version, bytes.data() + 8, 2);
    std::memcpy(&size, bytes.data() + 10, 4);
    std::memcpy(&crc, bytes.data() + 14, 4);
    if (version != kVersion) {
        why = fmt::format("it is a replay of format {}; this game reads format {}", version, kVersion);
        return false;
    }
    if (size != bytes.size() - kHeader) {
        why = fmt::format("it is cut or padded ({} bytes of play where {} were written)", bytes.size() - kHeader, size);
        return false;
    }
    if (Crc32(bytes.data() + kHeader, size) != crc) {
        why = "it is damaged (its checksum does not match)";
        return false;
    }

    // A matching checksum says that the bytes are as written, not that the values make sense, so
    // ranges and counts are still tested below.
    Reader r{bytes, kHeader, bytes.size()};
    Replay p;
    p.seed = r.U();
    p.songId = r.Int(0, 10'000'000, "song");
    p.songKey = r.Str();
    p.songName = r.Str();
    p.chartHash = r.Raw<std::uint64_t>();
    p.mode = static_cast<PlayMode>(r.Small(2, "mode"));
    p.screenWidth = static_cast<int>(r.Small(16384, "screen width"));
    p.screenHeight = static_cast<int>(r.Small(16384, "screen height"));
    p.ending = static_cast<Replay::Ending>(r.Small(2, "ending"));
    p.recordedAt = r.S();
    int* results[] = {&p.result.score, &p.result.stars, &p.result.coins, &p.result.perfect,
                      &p.result.great, &p.result.good,  &p.result.miss};
    for (int* v : results) *v = r.Int(0, std::numeric_limits<int>::max(), "result");
    const std::uint64_t settings = r.Small(kMaxSettings, "setting count");
    for (std::uint64_t i = 0; r.ok && i < settings; ++i) {
        PlaySettings::Value v;
        v.key = r.Str();
        v.value = r.Raw<float>();
        if (r.ok && !std::isfinite(v.value)) r.Fail("a setting is not a number");
        p.settings.push_back(std::move(v));
    }
    const std::uint64_t frames = r.Small(kMaxFrames, "frame count");
    // Each run takes at least two bytes: a count the rest of the file cannot hold is refused first.
    if (r.ok && frames > 0 && r.end - r.at < 2) r.Fail("it ends before its frames");
    while (r.ok && p.frames.size() < frames) {
        const std::uint64_t run = r.U();
        const std::uint64_t tag = r.U();
        double dt = 0.0;
        if (tag == 0)
            dt = static_cast<double>(r.U()) / kMicro;
        else if (tag == 1)
            dt = r.Raw<double>();
        else
            r.Fail("a frame has a bad mark");
        if (!r.ok) break;
        // Keeps the insert within the declared count: with 100 frames promised and 90 read, a run
        // of 11 is refused. A run of 0 would add nothing and is refused as well.
        if (run == 0 || run > frames - p.frames.size()) {
            r.Fail("its frames do not add up");
            break;
        }
        if (!std::isfinite(dt) || dt < 0.0 || dt > 10.0) {
            r.Fail("a frame lasts an impossible time");
            break;
        }
        p.frames.insert(p.frames.end(), run, dt);
    }
    const std::uint64_t events = r.Small(kMaxEvents, "event count");
    // An event takes several bytes, so a count above the bytes left cannot be true and is refused
    // before the loop.
    if (r.ok && events > r.end - r.at) r.Fail("it ends before its events");
    std::uint64_t frame = 0;
    std::int64_t time = 0;
    std::int64_t x = 0, y = 0;
    using Kind = Engine::InputEvent::Kind;
    for (std::uint64_t i = 0; r.ok && i < events; ++i) {
        Replay::Event ev;
        frame += r.U();
        if (r.ok && frame >= p.frames.size()) {
            r.Fail("an event comes after its last frame");
            break;
        }
        ev.frame = static_cast<std::uint32_t>(frame);
        Engine::InputEvent& e = ev.input;
        e.kind = static_cast<Kind>(r.Small(static_cast<std::uint64_t>(Kind::Aim), "event kind"));
        if (r.ok && e.kind == Kind::Pointer) {
            e.source = static_cast<Engine::TouchSource>(
                r.Small(static_cast<std::uint64_t>(Engine::TouchSource::Script), "touch source"));
            e.phase = static_cast<Engine::TouchPhase>(
                r.Small(static_cast<std::uint64_t>(Engine::TouchPhase::Canceled), "touch phase"));
            e.deviceId = r.S();
        }
        const std::int64_t dt = r.S();
        // The step and the total are both bounded, so the sum stays within 2e15 and fits 64 bits.
        // A step may be negative.
        if (r.ok && std::llabs(dt) > std::int64_t{1'000'000'000'000'000}) r.Fail("an event's time is absurd");
        time += dt;
        if (std::llabs(time) > std::int64_t{1'000'000'000'000'000}) r.Fail("an event's time is absurd");
        e.time = static_cast<double>(time) / kMicro;
        switch (e.kind) {
            case Kind::Pointer:
                e.position.x = r.Coord(x);
                e.position.y = r.Coord(y);
                break;
            case Kind::Key: e.key = r.Str(); break;
            case Kind::Scroll:
                e.value = r.Raw<float>();
                if (r.ok && !std::isfinite(e.value)) r.Fail("a scroll is not a number");
                break;
            case Kind::Aim:
                e.axis = r.Small(1, "aim axis") == 0 ? Engine::AimSource::Keyboard : Engine::AimSource::Gamepad;
                e.value = r.Raw<float>();
                // Written as a negated range so that a NaN, for which both comparisons are false,
                // is refused too.
                if (r.ok && !(e.value >= -1.f && e.value <= 1.f)) r.Fail("an aim lies outside -1..1");
                break;
            case Kind::Back:
            case Kind::Space: break;
        }
        p.events.push_back(std::move(ev));
    }
    // Left-over bytes mean that the fields were not read the way they were written.
    if (r.ok && r.at != r.end) r.Fail("it carries bytes after its last event");
    if (!r.ok) {
        why = "it is damaged (" + r.why + ")";
        return false;
    }
    out = std::move(p);
    return true;
}

bool Load(const std::filesystem::path& file, Replay& out, std::string& why) {
    std::error_code ec;
    // Asked before reading, so that an oversized file is not pulled into memory.
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        why = "it cannot be read (" + ec.message() + ")";
        return false;
    }
    if (size > kMaxBytes) {
        why = fmt::format("it is too large for a replay ({} bytes)", size);
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        why = "it cannot be read";
        return false;
    }
    return Decode(bytes, out, why);
}

// Writes a temporary file next to the target and renames it over, so a failed write leaves an
// earlier file at the target as it was. best-3-hard.tbr goes through .best-3-hard.tbr.tmp. The
// folder must exist.
bool Save(const std::filesystem::path& file, const Replay& replay, std::string& why) {
    namespace fs = std::filesystem;
    const std::string bytes = Encode(replay);
    const fs::path tmp = file.parent_path() / ("." + file.filename().string() + ".tmp");
    std::error_code ec;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Buffered bytes can still fail on their way out, so they are pushed through before the
        // stream is tested.
        out.flush();
        if (!out) {
            why = "cannot write " + tmp.string();
            out.close();
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        // Composed before the remove below, which overwrites ec.
        why = "cannot rename " + tmp.string() + " to " + file.string() + " (" + ec.message() + ")";
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace ReplayFile

namespace ReplayStore {
namespace fs = std::filesystem;
namespace {
struct Held {
    std::shared_ptr<const Replay> last;
    int written = 0;
};
Held& H() {
    static Held h;
    return h;
}
[[maybe_unused]] const bool registered = Engine::ResetList::Add([] { H() = Held{}; });

const char* ModeText(PlayMode mode) {
    switch (mode) {
        case PlayMode::Hard: return "hard";
        case PlayMode::Endless: return "endless";
        case PlayMode::Normal: break;
    }
    return "normal";
}

// The song's part of a file name: the id, or "my" and up to 32 letters and digits of the key. The
// prefix keeps a key made of digits apart from an id.
std::string SongText(const Replay& r) {
    if (r.songKey.empty()) return std::to_string(r.songId);
    // An import key is a hash (hex digits); anything else is left out of a file name.
    std::string safe;
    for (char c : r.songKey)
        if (std::isalnum(static_cast<unsigned char>(c))) safe += c;
    return "my" + safe.substr(0, 32);
}

// Picks what Keep may delete: the best copies and the dotted temporary files of Save do not match.
bool IsRoundFile(const fs::path& p) {
    const std::string name = p.filename().string();
    return name.rfind("round-", 0) == 0 && p.extension() == ".tbr";
}
}  // namespace

fs::path Folder() { return Engine::DataPaths::Dir() / "replays"; }

fs::path BestFile(const Replay& r) {
    return Folder() / fmt::format("best-{}-{}.tbr", SongText(r), ModeText(r.mode));
}

// A folder that does not exist sets ec and gives an empty list.
std::vector<fs::path> RecentFiles() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(Folder(), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && IsRoundFile(it->path())) files.push_back(it->path());
    // Names begin with the moment the round ended, so they sort oldest first.
    std::sort(files.begin(), files.end());
    return files;
}

// Holds the replay in memory first, so Last returns it even when the disk refuses the file. An
// empty path means the round file was not written, and the best copy is then not tried.
fs::path Keep(const Replay& replay, bool newBest) {
    H().last = std::make_shared<const Replay>(replay);
    std::error_code ec;
    fs::create_directories(Folder(), ec);
    // Milliseconds and a counter keep two rounds of one second apart.
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    // UTC, so that a change of the local time zone does not disturb the order of the names.
    gmtime_r(&secs, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const fs::path file = Folder() / fmt::format("round-{}-{:03}-{:04}-{}-{}.tbr", stamp, ms % 1000,
                                                 H().written++ % 10000, SongText(replay), ModeText(replay.mode));
    std::string why;
    if (!ReplayFile::Save(file, replay, why)) {
        Engine::Log::Errorf("Replay: the round's replay is not kept: {}", why);
        return {};
    }
    // The best copy is written before trimming, and trimming only ever removes round files.
    if (newBest && !ReplayFile::Save(BestFile(replay), replay, why))
        Engine::Log::Errorf("Replay: the best round's replay is not kept: {}", why);
    std::vector<fs::path> recent = RecentFiles();
    // Added on the left because the size is unsigned. If 3 are kept, 5 files lose the first two
    // and 2 files lose none, where 2 - 3 would wrap to a huge number.
    for (std::size_t i = 0; i + kRecentKept < recent.size(); ++i) fs::remove(recent[i], ec);
    return file;
}

std::shared_ptr<const Replay> Last() { return H().last; }

}  // namespace ReplayStore

namespace ReplayState {
namespace {
// Atomic, so one thread may read it while another sets it.
std::atomic<bool> playing{false};
[[maybe_unused]] const bool registered = Engine::ResetList::Add([] { playing = false; });
}  // namespace
bool Playing() { return playing; }
void SetPlaying(bool on) { playing = on; }
}  // namespace ReplayState
