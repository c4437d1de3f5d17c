/*
 * Builds the text of a catalog error from file, record, field and problem joined by ": ", leaving
 * out an empty record or field.
 */
#include "data/catalog_error.h"

#include <utility>

namespace {

std::string Compose(const std::string& file, const std::string& record, const std::string& field,
                    const std::string& problem) {
    std::string text = file;
    if (!record.empty()) text += ": " + record;
    if (!field.empty()) text += ": " + field;
    return text + ": " + problem;
}

}  // namespace

// The base class is built first, so Compose reads the strings before they are moved away.
CatalogError::CatalogError(std::string file, std::string record, std::string field, const std::string& problem)
    : std::runtime_error(Compose(file, record, field, problem)),
      fileName(std::move(file)),
      recordName(std::move(record)),
      fieldName(std::move(field)) {}
