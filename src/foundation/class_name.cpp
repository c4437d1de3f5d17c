/*
 * Gets a readable class name from type information: PlainClassName demangles it through the C++
 * ABI, and StripQualifiers cuts away what encloses the class.
 */
#include "foundation/class_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace GameCommon {

std::string StripQualifiers(std::string_view name) {
    // The last "::" outside template arguments and parentheses ends the qualifiers.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '<' || c == '(') {
            ++depth;
        } else if (c == '>' || c == ')') {
            --depth;
        } else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            // In "Game::Pool<Game::Tile>" start becomes 6; the inner "::" sits at depth 1 and is
            // passed over.
            start = i + 2;
            ++i;
        }
    }
    return std::string(name.substr(start));
}

std::string PlainClassName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    // When demangling fails, the raw type name is used instead.
    return StripQualifiers(status == 0 && demangled ? std::string_view(demangled.get()) : type.name());
}

}  // namespace GameCommon
