#pragma once
#include <stdexcept>
#include <string>

// A built-in catalog that cannot be used: missing, unreadable, not JSON, or breaking one of the
// catalog rules. The message names the file, the record and the field, so that whoever broke the
// content sees at once what to fix; start-up reports it and stops.
class CatalogError : public std::runtime_error {
public:
    // record is e.g. "songInfos[3] \"Neon Drive\"" (empty for the file as a whole); field is e.g.
    // "typeSpawn[12]" (empty for the record as a whole).
    CatalogError(std::string file, std::string record, std::string field, const std::string& problem);

    const std::string& file() const { return fileName; }
    const std::string& record() const { return recordName; }
    const std::string& field() const { return fieldName; }

private:
    std::string fileName;
    std::string recordName;
    std::string fieldName;
};
