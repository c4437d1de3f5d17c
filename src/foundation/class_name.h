#pragma once
#include <string>
#include <string_view>
#include <typeinfo>

namespace GameCommon {

// The class name without namespaces or enclosing classes, as log lines print it:
// "(anonymous namespace)::GameController" and "Game::GameController" both give "GameController";
// template arguments are kept whole ("Game::Pool<Game::Tile>" gives "Pool<Game::Tile>").
std::string PlainClassName(const std::type_info& type);
std::string StripQualifiers(std::string_view demangled);

template <class T>
const std::string& ClassName() {
    static const std::string name = PlainClassName(typeid(T));
    return name;
}

}  // namespace GameCommon
