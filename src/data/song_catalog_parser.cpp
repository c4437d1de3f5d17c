/*
 * Reads a song catalog into records that note what each field holds and which kind of value stood
 * where another was expected. Scanner walks the raw bytes and leaves chart lists as offset spans;
 * Parser takes the JSON library's events and stores the chart numbers outright. A text in memory
 * goes to Scanner first and to Parser if that gives up, while a file is just scanned and an empty
 * answer leaves the next step to the caller. ReadChartText later fetches the text behind the
 * spans, and ReadChartList turns one list's text into numbers.
 */
#include "data/song_catalog_parser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/catalog_error.h"
#include "data/catalog_reader.h"

namespace {

using nlohmann::json;

// Declared ahead because Parser stands before the definition; Parser and Scanner must keep the
// same fields.
bool IsReadField(std::string_view field);

// Handler for the JSON library's event parser. The first state that applies takes the event:
// inside a skipped value (skip > 0), inside a record field being built (dom not empty), or at a
// place in the catalog's layout (where). A value of the wrong kind is noted and reading goes on;
// broken syntax alone returns false and stops it.
class Parser {
public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    SongCatalogText result;
    std::string rootKind;  // what the text holds when it is not one object
    std::string error;

    bool null() { return Scalar(nullptr, "null"); }
    bool boolean(bool v) { return Scalar(v, "a boolean"); }
    // The value travels twice: as a double for a chart list, and in its own type for a record
    // field, where a large integer must not be rounded.
    bool number_integer(number_integer_t v) { return Number(static_cast<double>(v), false, v); }
    bool number_unsigned(number_unsigned_t v) { return Number(static_cast<double>(v), false, v); }
    bool number_float(number_float_t v, const string_t&) { return Number(v, true, v); }
    bool string(string_t& v) { return Scalar(std::move(v), "a string"); }
    bool binary(binary_t&) { return Scalar(nullptr, "an unreadable value"); }

    bool start_object(std::size_t) { return Open(true); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    // A key inside a field's tree waits in pendingKey until AddToDom or OpenInDom uses it; a key
    // of the root or of a record goes to currentKey, which the switches on where consult.
    bool key(string_t& k) {
        if (skip > 0) return true;
        if (!dom.empty()) {
            pendingKey = std::move(k);
            return true;
        }
        currentKey = std::move(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error = e.what();
        return false;
    }

private:
    enum class Where { Start, Root, SongList, Record, Chart, Done };

    // A value goes into the tree being built for a record field.
    void AddToDom(json value) {
        json& top = *dom.back();
        if (top.is_object()) top[pendingKey] = std::move(value);
        else top.push_back(std::move(value));
    }
    // Returns the container's address inside its parent, so its values are written in place. The
    // address stays good while it is on the stack, because the parent gains no other element
    // before this container closes.
    json* OpenInDom(json container) {
        json& top = *dom.back();
        if (top.is_object()) return &(top[pendingKey] = std::move(container));
        top.push_back(std::move(container));
        return &top.back();
    }

    template <class V>
    bool Scalar(V&& v, const char* kind) {
        if (skip > 0) return true;
        if (!dom.empty()) {
            AddToDom(json(std::forward<V>(v)));
            return true;
        }
        switch (where) {
            case Where::Start:
                rootKind = kind;
                where = Where::Done;
                return true;
            case Where::Root:
                if (currentKey == "songInfos") {
                    // A repeated songInfos starts afresh, so the last one wins.
                    result = SongCatalogText{};
                    result.hasKey = true;
                    result.listKind = kind;
                }
                return true;
            case Where::SongList:
                // A stray value still takes a place in the list, so the records after it keep
                // their positions.
                result.songs.emplace_back().notObjectKind = kind;
                return true;
            case Where::Record:
                if (ChartListText* c = ChartFor(currentKey)) {
                    *c = ChartListText{};
                    c->present = true;
                    c->notListKind = kind;
                } else if (IsRead(currentKey)) {
                    record().fields[currentKey] = json(std::forward<V>(v));
                }
                return true;
            case Where::Chart:
                // The index is taken before the push, and the 0 pushed below holds the entry's
                // place. [1, "a", 2] gives values 1, 0, 2 with firstNonNumber 1.
                if (chart->firstNonNumber < 0) {
                    chart->firstNonNumber = static_cast<std::ptrdiff_t>(chart->values.size());
                    chart->firstNonNumberKind = kind;
                }
                chart->values.push_back(0);
                return true;
            case Where::Done:
                return true;
        }
        return true;
    }

    template <class N>
    bool Number(double value, bool fractional, N raw) {
        if (skip == 0 && dom.empty() && where == Where::Chart) {
            // The mark follows the written form: 2.0 arrives as a float and counts as fractional,
            // and so does an integer too long for 64 bits.
            if (fractional && chart->firstFraction < 0)
                chart->firstFraction = static_cast<std::ptrdiff_t>(chart->values.size());
            chart->values.push_back(value);
            return true;
        }
        return Scalar(raw, fractional ? "a fractional number" : "an integer");
    }

    bool Open(bool object) {
        const char* kind = object ? "an object" : "a list";
        if (skip > 0) {
            // Inner levels must count, or the first inner close would end the skip early. For an
            // ignored [[1]] skip goes 1, 2, 1, 0 and ends exactly at the outer bracket.
            ++skip;
            return true;
        }
        if (!dom.empty()) {
            dom.push_back(OpenInDom(object ? json::object() : json::array()));
            return true;
        }
        switch (where) {
            case Where::Start:
                if (object) {
                    where = Where::Root;
                } else {
                    rootKind = kind;
                    where = Where::Done;
                    skip = 1;
                }
                return true;
            case Where::Root:
                if (currentKey == "songInfos") {
                    result = SongCatalogText{};
                    result.hasKey = true;
                    if (!object) {
                        where = Where::SongList;
                        return true;
                    }
                    // songInfos is an object here: its kind is kept, and the skip below passes
                    // over its contents.
                    result.listKind = kind;
                }
                skip = 1;
                return true;
            case Where::SongList:
                // Added before its kind is looked at, since record() means the last song.
                result.songs.emplace_back();
                if (object) {
                    where = Where::Record;
                } else {
                    record().notObjectKind = kind;
                    skip = 1;
                }
                return true;
            case Where::Record:
                if (ChartListText* c = ChartFor(currentKey)) {
                    *c = ChartListText{};
                    c->present = true;
                    if (object) {
                        c->notListKind = kind;
                        skip = 1;
                    } else {
                        // Points into the last record. No song is added while the list is open, so
                        // the vector cannot move it.
                        chart = c;
                        where = Where::Chart;
                    }
                    return true;
                }
                if (!IsRead(currentKey)) {
                    skip = 1;
                    return true;
                }
                // OpenInDom attaches a new container under pendingKey, so the field's own name has
                // to be there first.
                pendingKey = currentKey;
                // The record's fields form the bottom of the stack; Close takes a stack of one as
                // the sign that the field is finished.
                dom.push_back(&record().fields);
                dom.push_back(OpenInDom(object ? json::object() : json::array()));
                return true;
            case Where::Chart:
                // A nested value takes one place whatever it holds: [1, [2, 3], 4] gives 1, 0, 4,
                // and its inside is skipped.
                if (chart->firstNonNumber < 0) {
                    chart->firstNonNumber = static_cast<std::ptrdiff_t>(chart->values.size());
                    chart->firstNonNumberKind = kind;
                }
                chart->values.push_back(0);
                skip = 1;
                return true;
            case Where::Done:
                skip = 1;
                return true;
        }
        return true;
    }

    bool Close() {
        if (skip > 0) {
            // The close that brings skip to 0 belongs to the ignored value itself, so where must
            // not move.
            --skip;
            return true;
        }
        if (!dom.empty()) {
            dom.pop_back();
            if (dom.size() == 1) dom.clear();  // back at the record itself
            return true;
        }
        switch (where) {
            case Where::Chart: where = Where::Record; break;
            case Where::Record: where = Where::SongList; break;
            case Where::SongList: where = Where::Root; break;
            case Where::Root: where = Where::Done; break;
            default: break;
        }
        return true;
    }

    SongRecordText& record() { return result.songs.back(); }
    static bool IsRead(const std::string& field) { return IsReadField(field); }
    // Null when the field is no chart list. The position of the name is also the index into
    // charts, so the two arrays must keep one order.
    ChartListText* ChartFor(const std::string& field) {
        for (std::size_t i = 0; i < SongRecordText::chartFields.size(); ++i)
            if (field == SongRecordText::chartFields[i]) return &record().charts[i];
        return nullptr;
    }

    Where where = Where::Start;
    int skip = 0;  // depth inside a value that is read no further
    std::string currentKey;
    std::string pendingKey;
    std::vector<json*> dom;  // the record field being built, innermost last
    ChartListText* chart = nullptr;
};

// ---- The pass over the text

// The fields a song record is read for besides its chart; others (a content tool's notes on a
// song's sections and style) are passed over.
bool IsReadField(std::string_view field) {
    static constexpr std::array<std::string_view, 9> read = {"id",        "songName",  "author",
                                                             "audioClip", "coinsOpen", "songImage",
                                                             "bpm",       "level",     "noteLength"};
    return std::find(read.begin(), read.end(), field) != read.end();
}

// The four characters JSON allows as white space; isspace would also let form feed and vertical
// tab through.
bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The first of [ ] { } " at or after p (or e): all that matters for the extent of a value.
const char* NextStructural(const char* p, const char* e) {
#if defined(__SSE2__)
    // '[' and '{', ']' and '}' differ only in bit 5.
    const __m128i bit5 = _mm_set1_epi8(0x20);
    const __m128i open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}'), quote = _mm_set1_epi8('"');
    // Whole blocks of 16 only, so the load cannot read past e; the byte loop below takes the rest.
    while (e - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Setting bit 5 turns 0x5B into 0x7B and 0x5D into 0x7D, so two comparisons find four
        // brackets. The quote is compared with the unfolded bytes, because folding would turn a
        // 0x02 byte into 0x22, a quote that is not there.
        const __m128i folded = _mm_or_si128(v, bit5);
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(folded, open), _mm_cmpeq_epi8(folded, close)),
                                         _mm_cmpeq_epi8(v, quote));
        // Bit n of the mask stands for byte n, so the lowest set bit is the first hit: a mask of
        // 0b101000 gives p + 3. The count of trailing zeros is undefined for 0, which the
        // condition rules out.
        if (const int bits = _mm_movemask_epi8(hit)) return p + __builtin_ctz(static_cast<unsigned>(bits));
        p += 16;
    }
#endif
    for (; p < e; ++p)
        if (*p == '[' || *p == ']' || *p == '{' || *p == '}' || *p == '"') return p;
    return e;
}

// One value's text as JSON: the plain forms a catalog is written in (a string without escapes,
// an integer, a decimal) at once, anything else through the JSON parser. Not JSON: false.
bool ToJson(std::string_view t, json& out) {
    if (t.size() >= 2 && t.front() == '"') {
        const std::string_view inner = t.substr(1, t.size() - 2);
        bool plain = true;
        // Control characters and bytes outside ASCII go to the JSON parser, which refuses the
        // former and checks the latter as UTF-8. Where char is signed, bytes from 0x80 up are
        // negative and fail the lower bound.
        for (const char c : inner) plain = plain && c >= 0x20 && c < 0x7f && c != '\\';
        if (plain) {
            out = std::string(inner);
            return true;
        }
    } else if (!t.empty() && t.size() <= 18) {
        // At most 18 digits stay below 10^18, which fits both 64-bit types, so from_chars cannot
        // overflow and its result needs no check.
        std::size_t i = t[0] == '-' ? 1 : 0;
        const std::size_t digits = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        // JSON forbids leading zeros: 0 passes as a single digit, while 05 is left to the parser,
        // which refuses it.
        const bool whole = i > digits && (t[digits] != '0' || i == digits + 1);
        if (whole && i == t.size()) {
            // Negative numbers are stored signed and the others unsigned, as the JSON parser
            // stores them, so both routes give the same types.
            if (t[0] == '-') {
                std::int64_t v = 0;
                std::from_chars(t.data(), t.data() + t.size(), v);
                out = v;
            } else {
                std::uint64_t v = 0;
                std::from_chars(t.data(), t.data() + t.size(), v);
                out = v;
            }
            return true;
        }
        // 128.5 is taken here. 1. has no digit after the point and 1.5e3 stops at the e, so both
        // go to the parser, which refuses the first and reads the second.
        if (whole && t[i] == '.' && i + 1 < t.size()) {
            std::size_t j = i + 1;
            while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
            if (j == t.size()) {
                double v = 0;
                std::from_chars(t.data(), t.data() + t.size(), v);
                out = v;
                return true;
            }
        }
    }
    try {
        out = json::parse(t);
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

// Reads a song catalog in one pass: each record's own fields into JSON values, each chart list
// only as the place it lies in the text, every other field passed over. Reads a file a piece at
// a time (a 10,000-song catalog is 130 MB, nearly all of it charts, which stay on disk until a
// song is played) or a text in memory. Whatever it cannot follow is left to the full parse,
// which names the fault.
class Scanner {
public:
    // A text in memory is a single piece: fd stays -1, so Fill reports the end at once.
    explicit Scanner(std::string_view text) : start(text.data()), p(text.data()), e(text.data() + text.size()) {}
    // The three pointers start equal, so the first More reads from the file. The descriptor must
    // stand at the file's beginning, since offsets count from the first byte read, and closing it
    // is left to the caller.
    explicit Scanner(int fd) : fd(fd), buffer(1 << 20) { start = p = e = buffer.data(); }

    SongCatalogText result;

    bool Run() {
        Space();
        if (!More() || *p != '{' || !Root()) return false;
        Space();
        // Anything but space after the root object fails the scan. A read error must be asked for
        // separately, because More reports it just like the end of the text.
        return !More() && !failedRead;
    }

private:
    // The next piece of the file once every byte of this one is taken (the bytes of a value
    // being read kept before it); false at the end.
    bool Fill() {
        if (fd < 0) return false;
        // More calls this only with p at e, so without a pin every byte has been used and none is
        // kept.
        const char* keep = pin ? pin : e;
        const std::size_t kept = static_cast<std::size_t>(e - keep);
        // Advanced by the bytes dropped, before start is reset, so Offset goes on counting from
        // the beginning of the text. With a full first piece of 1,048,576 bytes and a pin at
        // 1,048,000, 576 bytes are kept and base becomes 1,048,000.
        base += static_cast<std::size_t>(keep - start);
        if (kept == buffer.size()) buffer.resize(buffer.size() * 2);  // one value longer than a piece
        std::memmove(buffer.data(), keep, kept);
        start = buffer.data();
        if (pin) pin = start;
        p = start + kept;
        e = p;
        ssize_t n;
        do {
            n = ::read(fd, buffer.data() + kept, buffer.size() - kept);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            // 0 is the end of the file and a negative count a failure; both return false, and this
            // flag tells them apart.
            failedRead = n < 0;
            return false;
        }
        e = p + n;
        return true;
    }
    // May refill the buffer and change start, p and e, so a copy of p taken before the call can be
    // stale after it; pin is the pointer Fill updates.
    bool More() { return p < e || Fill(); }
    std::size_t Offset() const { return base + static_cast<std::size_t>(p - start); }

    void Space() {
        while (More() && IsSpace(*p)) ++p;
    }
    bool Expect(char c) {
        Space();
        if (!More() || *p != c) return false;
        ++p;
        return true;
    }
    // A string from its opening quote; into out when asked (raw, escapes as written).
    bool String(std::string* out = nullptr) {
        ++p;
        for (;;) {
            if (!More()) return false;
            const char c = *p++;
            if (c == '"') return true;
            if (out) out->push_back(c);
            if (c == '\\') {
                if (!More()) return false;
                if (out) out->push_back(*p);
                ++p;
            }
        }
    }
    // Finds the end of a list or object by depth, with strings passed over whole so that brackets
    // inside them do not count. For [[1],[2]] the depth goes 1, 2, 1, 2, 1, 0, and p stops just
    // past the last bracket.
    bool Nested() {
        int depth = 0;
        for (;;) {
            if (!More()) return false;
            p = NextStructural(p, e);
            // No bracket or quote is left in this piece; More fetches the next one and the depth
            // carries over.
            if (p == e) continue;
            switch (*p) {
                case '"':
                    if (!String()) return false;
                    // String has already moved p past the closing quote, so the step below must
                    // not run.
                    continue;
                case '[':
                case '{': ++depth; break;
                default: --depth; break;
            }
            ++p;
            if (depth == 0) return true;
        }
    }
    bool Skip() {
        if (*p == '"') return String();
        if (*p == '[' || *p == '{') return Nested();
        // A number or word runs up to the next space or punctuation; its spelling is left for
        // ToJson. An empty run means that no value stands here, as in {"a":}, and fails.
        bool any = false;
        while (More() && !IsSpace(*p) && *p != ',' && *p != ']' && *p != '}' && *p != ':' && *p != '[' &&
               *p != '{' && *p != '"') {
            ++p;
            any = true;
        }
        return any;
    }
    // The value here, read as JSON.
    bool Read(json& out) {
        pin = p;
        // Skip runs first, so p is the value's end by the time the view is built. The view starts
        // from pin, not from a saved p, because a refill can change where the value begins.
        const bool ok = Skip() && ToJson(std::string_view(pin, static_cast<std::size_t>(p - pin)), out);
        // Cleared after a failure too, or later refills would go on keeping everything from here.
        pin = nullptr;
        return ok;
    }
    // What the value here is, for a message ("a string", "an object"); the value is passed over.
    bool Kind(std::string& kind) {
        // The first character already names the kind, so a long list or object is passed over
        // without being built.
        if (*p == '[' || *p == '{') {
            kind = *p == '[' ? "a list" : "an object";
            return Nested();
        }
        json v;
        if (!Read(v)) return false;
        kind = JsonKindName(v);
        return true;
    }
    // { "key": value, ... } with onValue(key) reading each value. A key written with escapes
    // would compare unequal to the names looked for: such a text is left to the full parse.
    template <class F>
    bool Members(F&& onValue) {
        ++p;
        Space();
        // Empty objects are handled apart, because the loop wants a key at every turn; {"a":1,}
        // therefore fails at the brace after the comma.
        if (More() && *p == '}') {
            ++p;
            return true;
        }
        for (;;) {
            Space();
            if (!More() || *p != '"') return false;
            key.clear();
            if (!String(&key) || key.find('\\') != std::string::npos || !Expect(':')) return false;
            Space();
            // onValue must leave p just past the value. It is handed the shared key buffer, which
            // a nested Members overwrites, so it must be done with the name before it reads an
            // inner object that way.
            if (!More() || !onValue(key)) return false;
            Space();
            if (!More()) return false;
            if (*p == '}') {
                ++p;
                return true;
            }
            if (*p != ',') return false;
            ++p;
        }
    }
    bool Root() {
        return Members([this](const std::string& name) {
            if (name != "songInfos") return Skip();
            result = SongCatalogText{};
            result.hasKey = true;
            if (*p != '[') return Kind(result.listKind);
            return Songs();
        });
    }
    bool Songs() {
        ++p;
        Space();
        if (More() && *p == ']') {
            ++p;
            return true;
        }
        for (;;) {
            Space();
            if (!More()) return false;
            SongRecordText& rec = result.songs.emplace_back();
            // The record is in the list before its value is known to be an object, which keeps the
            // positions equal to those Parser gives.
            if (!(*p == '{' ? Record(rec) : Kind(rec.notObjectKind))) return false;
            Space();
            if (!More()) return false;
            if (*p == ']') {
                ++p;
                return true;
            }
            if (*p != ',') return false;
            ++p;
        }
    }
    bool Record(SongRecordText& rec) {
        return Members([this, &rec](const std::string& name) {
            for (std::size_t k = 0; k < SongRecordText::chartFields.size(); ++k) {
                if (name != SongRecordText::chartFields[k]) continue;
                ChartListText& c = rec.charts[k];
                c = ChartListText{};
                c.present = true;
                if (*p != '[') return Kind(c.notListKind);
                // Kept as a number because Nested may refill the buffer. The span includes both
                // brackets: [1,2] starting at offset 100 is stored as {100, 5}.
                const std::size_t at = Offset();
                if (!Nested()) return false;
                c.span = {at, Offset() - at};
                return true;
            }
            if (!IsReadField(name)) return Skip();
            return Read(rec.fields[name]);
        });
    }

    int fd = -1;
    std::vector<char> buffer;
    const char* start;
    const char* p;
    const char* e;
    const char* pin = nullptr;  // the start of a value being read: kept across pieces
    std::size_t base = 0;       // offset of start in the whole text
    std::string key;

public:
    bool failedRead = false;
};

// One chart list, entry by entry: numbers are kept, anything else is marked where it stands.
class ChartListParser {
public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    ChartListText out;

    bool null() { return Other("null"); }
    bool boolean(bool) { return Other("a boolean"); }
    bool number_integer(number_integer_t v) { return Number(static_cast<double>(v), false); }
    bool number_unsigned(number_unsigned_t v) { return Number(static_cast<double>(v), false); }
    bool number_float(number_float_t v, const string_t&) { return Number(v, true); }
    bool string(string_t&) { return Other("a string"); }
    bool binary(binary_t&) { return Other("an unreadable value"); }
    bool start_object(std::size_t) { return Open("an object"); }
    bool start_array(std::size_t) {
        // The first bracket is the list itself; a later one is an entry in it or deeper.
        if (depth == 0) {
            depth = 1;
            return true;
        }
        return Open("a list");
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(string_t&) { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        out.syntaxError = e.what();
        return false;
    }

private:
    bool Other(const char* kind) {
        // Depth 0 is the text's own value, so the text holds no list; depth 1 is an entry.
        // Anything deeper belongs to an entry that was marked when it opened.
        if (depth == 0) {
            out.notListKind = kind;
        } else if (depth == 1) {
            if (out.firstNonNumber < 0) {
                out.firstNonNumber = static_cast<std::ptrdiff_t>(out.values.size());
                out.firstNonNumberKind = kind;
            }
            out.values.push_back(0);
        }
        return true;
    }
    bool Number(double v, bool fractional) {
        if (depth == 0) return Other(fractional ? "a fractional number" : "an integer");
        if (depth > 1) return true;
        if (fractional && out.firstFraction < 0) out.firstFraction = static_cast<std::ptrdiff_t>(out.values.size());
        out.values.push_back(v);
        return true;
    }
    bool Open(const char* kind) {
        // Marked before the depth rises, so the container counts at the level where it stands. In
        // [1, [2]] the inner list becomes entry 1 with a 0 in its place, and the 2 at depth 2
        // leaves no trace.
        Other(kind);
        ++depth;
        return true;
    }
    bool Close() {
        --depth;
        return true;
    }

    int depth = 0;
};

}  // namespace

namespace {

// The quick pass; false when it cannot follow the text.
bool QuickParse(Scanner& scan, SongCatalogText& out) {
    if (!scan.Run()) return false;
    // Moved out once the whole text has been followed, so a half-read result does not reach the
    // caller.
    out = std::move(scan.result);
    return true;
}

}  // namespace

// Charts come back as spans when the quick pass succeeds and as numbers when the full parse had to
// run, so a caller must handle both. Spans are offsets into this text, whose bytes must stay
// available for ReadChartText.
SongCatalogText ParseSongCatalog(std::string_view text, const std::string& file) {
    {
        // The block frees the scan's partial records before the full parse builds its own.
        Scanner scan(text);
        SongCatalogText quick;
        if (QuickParse(scan, quick)) return quick;
    }
    // Broken somewhere: the full parse of the text as it stands says where, in its own terms.
    Parser p;
    const bool ok = json::sax_parse(text.begin(), text.end(), &p);
    if (!ok) throw CatalogError(file, "", "", "is not valid JSON (" + p.error + ")");
    if (!p.rootKind.empty()) throw CatalogError(file, "", "", "must hold one JSON object, not " + p.rootKind);
    return std::move(p.result);
}

// No value can mean text the scan could not follow or a failed read. The descriptor stays open,
// its position wherever the scan stopped.
std::optional<SongCatalogText> ScanSongCatalogFile(int fd) {
    Scanner scan(fd);
    SongCatalogText quick;
    if (QuickParse(scan, quick)) return quick;
    return std::nullopt;
}

bool ReadChartText(const SongChartSource& source, std::array<std::string, 6>& lists, std::string& problem) {
    const CatalogSource& catalog = *source.catalog;
    if (catalog.inMemory) {
        // Spans count from the start of the whole text, so they index it directly; substr throws
        // if an offset lies past the end.
        for (std::size_t k = 0; k < lists.size(); ++k)
            lists[k] = std::string_view(catalog.text).substr(source.spans[k].offset, source.spans[k].length);
        return true;
    }
    // The six lists lie in one record: one read covers them.
    std::size_t lo = source.spans[0].offset, hi = 0;
    // The range runs from the lowest start to the highest end, gaps included: {100, 40} and {160,
    // 20} give lo 100 and hi 180, a read of 80 bytes.
    for (const TextSpan& t : source.spans) {
        lo = std::min(lo, t.offset);
        hi = std::max(hi, t.offset + t.length);
    }
    const int fd = ::open(catalog.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    std::string text(hi - lo, '\0');
    // The spans fit only the bytes that were scanned, so size, inode and modification time in
    // nanoseconds must all agree; the inode shows a file replaced by another of equal size. Asking
    // the open descriptor, not the path, ties the check to the very file read below.
    bool ok = ::fstat(fd, &st) == 0 && static_cast<std::uintmax_t>(st.st_size) == catalog.size &&
              static_cast<std::uint64_t>(st.st_ino) == catalog.inode &&
              static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec == catalog.modified;
    if (!ok) problem = "changed on disk since the game started; the game reads it again at its next start";
    for (std::size_t got = 0; ok && got < text.size();) {
        // pread may deliver less than asked, so the loop continues from got until the text is
        // full.
        const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(lo + got));
        if (n < 0 && errno == EINTR) continue;
        // The end of the file is a failure here, since the spans need every byte up to hi.
        if (n <= 0) {
            problem = "cannot be read";
            ok = false;
        }
        // After a failed read n is -1, which must not be added to an unsigned count.
        got += static_cast<std::size_t>(std::max<ssize_t>(n, 0));
    }
    ::close(fd);
    // The pieces are cut after a complete read, so a failure on this path leaves lists as the
    // caller passed it.
    if (!ok) return false;
    // The text starts at lo, so offsets are taken from there: with lo 100, the span {160, 20} is
    // cut at 60.
    for (std::size_t k = 0; k < lists.size(); ++k)
        lists[k] = text.substr(source.spans[k].offset - lo, source.spans[k].length);
    return true;
}

ChartListText ReadChartList(std::string_view text) {
    ChartListParser p;
    if (!json::sax_parse(text.begin(), text.end(), &p)) {
        // Only the message is passed on; the entries read before the break would look like a
        // shorter chart.
        ChartListText broken;
        broken.syntaxError = std::move(p.out.syntaxError);
        return broken;
    }
    p.out.present = true;
    return std::move(p.out);
}
