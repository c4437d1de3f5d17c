/*
 * Keeps the reset callbacks in a function-local static, so that Add works from other files' static
 * initialisers in whatever order those run.
 */
#include "platform/core/reset_list.h"

#include <vector>

namespace Engine {
namespace {
std::vector<std::function<void()>>& Entries() {
    static std::vector<std::function<void()>> entries;
    return entries;
}
}  // namespace

bool ResetList::Add(std::function<void()> reset) {
    Entries().push_back(std::move(reset));
    return true;
}

void ResetList::ResetAll() {
    auto& e = Entries();
    for (auto it = e.rbegin(); it != e.rend(); ++it) (*it)();
}

}  // namespace Engine
