#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"

// The parsed text of one catalog asset and the file it came from, for error messages.
struct CatalogDocument {
    nlohmann::json json;
    std::string file;
};

// The text of the catalog asset "<name>.json" and the file it came from. Missing or unreadable:
// CatalogError.
struct CatalogText {
    std::string text;
    std::string file;
};
CatalogText ReadCatalogFile(std::string_view name);

// What kind of value v is, for messages: "a string", "a list", ...
std::string JsonKindName(const nlohmann::json& v);

// Loads "<name>.json" from the resources. Missing, unreadable or not JSON: CatalogError.
CatalogDocument LoadCatalogDocument(std::string_view name);
// Parses catalog text; file names it in messages. Not JSON, or not one object: CatalogError.
CatalogDocument ParseCatalogDocument(std::string_view text, std::string file);

// The record list under key in the document's root object, with at least minCount records.
// itemWord names one record in the message ("songs", "guns").
const nlohmann::json& CatalogList(const CatalogDocument& doc, const char* key, std::size_t minCount,
                                  const char* itemWord);

// Reads the fields of one record. A field that is missing or of the wrong kind throws a
// CatalogError naming the file, the record and the field.
class RecordReader {
public:
    RecordReader(const nlohmann::json& value, const std::string& file, std::string record);

    // Appends a readable name to the record's label once it is known: songInfos[3] "Neon Drive".
    void NameRecord(const std::string& readableName);
    const std::string& record() const { return recordName; }

    int Int(const char* key) const;
    // An optional field: the fallback when it is absent; present, it must be an int.
    int IntOr(const char* key, int fallback) const;
    float Float(const char* key) const;
    std::string String(const char* key) const;
    const nlohmann::json& Object(const char* key) const;
    const nlohmann::json& Array(const char* key) const;

    // Readers for values nested below a field, labelled with their full path ("gunModel.parts[1].size").
    int IntAt(const nlohmann::json& v, const std::string& field) const;
    float FloatAt(const nlohmann::json& v, const std::string& field) const;
    std::string StringAt(const nlohmann::json& v, const std::string& field) const;
    Engine::Vector3 Vector3At(const nlohmann::json& v, const std::string& field) const;

    // A number that must lie in [lo, hi], the range in which the game works with it; why says
    // what goes wrong outside it.
    int IntIn(const char* key, int lo, int hi, const char* why) const;
    float FloatIn(const char* key, float lo, float hi, const char* why) const;
    void CheckIn(const std::string& field, double value, double lo, double hi, const char* why) const;
    // A name shown to the player: a string without control characters (a NUL would cut it short
    // wherever it is drawn, a line break would spill it out of its card). Long names are cut at
    // draw time, to the width they are drawn in; the data keeps them whole.
    std::string Name(const char* key) const;

    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const;

private:
    const nlohmann::json& Field(const char* key) const;

    const nlohmann::json& value;
    const std::string& file;
    std::string recordName;
};
