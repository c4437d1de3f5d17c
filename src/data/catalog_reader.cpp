/*
 * Finds, reads and parses catalog files and hands out their values with the kind and range
 * checked. Text goes from ReadCatalogFile through ParseCatalogDocument into a CatalogDocument,
 * CatalogList picks the record list out of it, and a RecordReader is then set on one record at a
 * time. Bad content ends in a CatalogError that says where it was found. Records, lists and fields
 * are handed on as references into the document, so the document must outlive its readers.
 */
#include "data/catalog_reader.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>

#include "data/catalog_error.h"
#include "platform/storage/resources.h"

namespace {

using nlohmann::json;

std::string JoinRoots() {
    std::string out;
    for (const auto& r : Engine::Resources::Roots()) {
        if (!out.empty()) out += ", ";
        out += r.string();
    }
    return out.empty() ? "(no asset folders)" : out;
}

}  // namespace

// The articles belong to the names because callers append them to "must be a list, not ".
std::string JsonKindName(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "an integer";
        case json::value_t::number_float: return "a fractional number";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "a list";
        case json::value_t::object: return "an object";
        default: return "an unreadable value";
    }
}

CatalogText ReadCatalogFile(std::string_view name) {
    const std::string label = std::string(name) + ".json";
    // The name is checked before it is used to look up a path.
    if (!Engine::Resources::IsSafeName(name))
        throw CatalogError(label, "", "", "is not a valid resource name");
    const auto path = Engine::Resources::Find(name, {".json"});
    // No path exists yet, so this message carries the label "<name>.json"; later ones carry the
    // full path.
    if (!path) throw CatalogError(label, "", "", "not found in " + JoinRoots());
    // Read in one piece: a 1,000-song catalog is some 10 MB.
    CatalogText out;
    out.file = path->string();
    // Binary mode keeps the bytes as stored, so that their number matches file_size below.
    std::ifstream in(*path, std::ios::binary);
    std::error_code ec;
    // With an error code file_size does not throw its own exception type, and the failure leaves
    // as a CatalogError like the others.
    const auto size = std::filesystem::file_size(*path, ec);
    if (!in || ec) throw CatalogError(out.file, "", "", "cannot be read");
    out.text.resize(size);
    // A file shorter than its reported size fails here. An empty file passes with zero bytes and
    // is refused by the parser as invalid JSON.
    if (!in.read(out.text.data(), static_cast<std::streamsize>(out.text.size())))
        throw CatalogError(out.file, "", "", "cannot be read");
    return out;
}

CatalogDocument LoadCatalogDocument(std::string_view name) {
    const CatalogText t = ReadCatalogFile(name);
    return ParseCatalogDocument(t.text, t.file);
}

CatalogDocument ParseCatalogDocument(std::string_view text, std::string file) {
    CatalogDocument doc;
    doc.file = std::move(file);
    try {
        doc.json = json::parse(text);
    } catch (const json::exception& e) {
        // Not only syntax: a number too large for any type (1e99999) is an out_of_range error.
        throw CatalogError(doc.file, "", "", std::string("is not valid JSON (") + e.what() + ")");
    }
    // Text such as [1] or 3 is valid JSON but has no keys; CatalogList relies on an object when it
    // looks up its key.
    if (!doc.json.is_object())
        throw CatalogError(doc.file, "", "", "must hold one JSON object, not " + JsonKindName(doc.json));
    return doc;
}

// Returns a reference into doc. With minCount 3, a list of two songs fails with "holds 2 songs;
// the game needs at least 3".
const json& CatalogList(const CatalogDocument& doc, const char* key, std::size_t minCount, const char* itemWord) {
    const auto it = doc.json.find(key);
    if (it == doc.json.end()) throw CatalogError(doc.file, key, "", "missing");
    if (!it->is_array()) throw CatalogError(doc.file, key, "", "must be a list, not " + JsonKindName(*it));
    if (it->size() < minCount)
        throw CatalogError(doc.file, key, "",
                           "holds " + std::to_string(it->size()) + " " + itemWord + "; the game needs at least " +
                               std::to_string(minCount));
    return *it;
}

// Keeps references to the value and the file name, so both must outlive the reader; only the
// record label is its own.
RecordReader::RecordReader(const json& v, const std::string& f, std::string record)
    : value(v), file(f), recordName(std::move(record)) {
    if (!value.is_object()) Fail("", "must be an object, not " + JsonKindName(value));
}

// Call it once, as soon as the name is read: errors thrown earlier show only the position, and a
// second call would append another name.
void RecordReader::NameRecord(const std::string& readableName) {
    recordName += " \"" + readableName + "\"";
}

void RecordReader::Fail(const std::string& field, const std::string& problem) const {
    throw CatalogError(file, recordName, field, problem);
}

// A key holding null counts as present; the typed reader then refuses it, for example with "must
// be an integer, not null".
const json& RecordReader::Field(const char* key) const {
    const auto it = value.find(key);
    if (it == value.end()) Fail(key, "missing");
    return *it;
}

int RecordReader::IntAt(const json& v, const std::string& field) const {
    // Unsigned values go first because is_number_integer is true for them too. Read as a signed
    // 64-bit number, 18446744073709551615 would turn into -1 and pass the range check.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            Fail(field, std::to_string(u) + " does not fit a 32-bit integer");
        return static_cast<int>(u);
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            Fail(field, std::to_string(i) + " does not fit a 32-bit integer");
        return static_cast<int>(i);
    }
    // A number written with a decimal point lands here even when it is whole: 2.0 is refused as a
    // fractional number.
    Fail(field, "must be an integer, not " + JsonKindName(v));
}

float RecordReader::FloatAt(const json& v, const std::string& field) const {
    if (!v.is_number()) Fail(field, "must be a number, not " + JsonKindName(v));
    // The parser keeps doubles, so 1e39 is still finite there and becomes infinite only as a
    // float.
    const float f = v.get<float>();
    if (!std::isfinite(f)) Fail(field, "is too large for a 32-bit float");
    return f;
}

std::string RecordReader::StringAt(const json& v, const std::string& field) const {
    if (!v.is_string()) Fail(field, "must be a string, not " + JsonKindName(v));
    return v.get<std::string>();
}

Engine::Vector3 RecordReader::Vector3At(const json& v, const std::string& field) const {
    if (!v.is_array() || v.size() != 3)
        Fail(field, "must be a list of three numbers, not " + (v.is_array() ? "a list of " + std::to_string(v.size()) : JsonKindName(v)));
    return {FloatAt(v[0], field + "[0]"), FloatAt(v[1], field + "[1]"), FloatAt(v[2], field + "[2]")};
}

namespace {
// Whole numbers as integers, others as short decimals (a float limit of 0.65 reads 0.65).
std::string Shown(double v) {
    // Above the 1e15 bound the short form is used, so a huge value does not print as a long row of
    // digits. The float 0.65 widens to 0.64999998 and seven digits bring back 0.65.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return fmt::format("{:.0f}", v);
    return fmt::format("{:.7g}", v);
}
}  // namespace

void RecordReader::CheckIn(const std::string& field, double value, double lo, double hi, const char* why) const {
    // Both ends are allowed. The test is negated so that NaN, which fails every comparison, is
    // refused as well.
    if (!(value >= lo && value <= hi))
        Fail(field, fmt::format("is {}; it must lie between {} and {} ({})", Shown(value), Shown(lo), Shown(hi), why));
}

int RecordReader::IntIn(const char* key, int lo, int hi, const char* why) const {
    const int v = Int(key);
    CheckIn(key, v, lo, hi, why);
    return v;
}

float RecordReader::FloatIn(const char* key, float lo, float hi, const char* why) const {
    const float v = Float(key);
    CheckIn(key, v, lo, hi, why);
    return v;
}

std::string RecordReader::Name(const char* key) const {
    std::string v = String(key);
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Bytes of non-ASCII UTF-8 letters are 0x80 and up; as signed chars they would be negative
        // and count as control characters. A tab as the fifth byte reports U+0009 at byte 4.
        const auto c = static_cast<unsigned char>(v[i]);
        if (c < 0x20 || c == 0x7f)
            Fail(key, fmt::format("holds the control character U+{:04X} at byte {}; a name is one line of text", c, i));
    }
    return v;
}

int RecordReader::Int(const char* key) const {
    return IntAt(Field(key), key);
}
int RecordReader::IntOr(const char* key, int fallback) const {
    // The const operator[] below needs an existing key, so presence is tested first. A present
    // null does not give the fallback but fails in IntAt.
    if (!value.is_object() || !value.contains(key)) return fallback;
    return IntAt(value[key], key);
}
float RecordReader::Float(const char* key) const {
    return FloatAt(Field(key), key);
}
std::string RecordReader::String(const char* key) const {
    return StringAt(Field(key), key);
}

// Only the outer kind is checked; the caller looks up the inner keys and reads them with the At
// methods, passing the full path as label.
const json& RecordReader::Object(const char* key) const {
    const json& v = Field(key);
    if (!v.is_object()) Fail(key, "must be an object, not " + JsonKindName(v));
    return v;
}

const json& RecordReader::Array(const char* key) const {
    const json& v = Field(key);
    if (!v.is_array()) Fail(key, "must be a list, not " + JsonKindName(v));
    return v;
}
