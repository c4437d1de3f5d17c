/*
 * Collects dropped paths in one shared list until Take empties it; a reset discards what is
 * waiting.
 */
#include "platform/input/dropped_files.h"

#include "platform/core/reset_list.h"

namespace Engine {
namespace {

std::vector<std::filesystem::path>& Pending() {
    static std::vector<std::filesystem::path> p;
    return p;
}

[[maybe_unused]] const bool registered = ResetList::Add([] { Pending().clear(); });

}  // namespace

void DroppedFiles::Push(std::filesystem::path path) { Pending().push_back(std::move(path)); }

std::vector<std::filesystem::path> DroppedFiles::Take() {
    std::vector<std::filesystem::path> out;
    // Swapping hands over the paths and leaves the shared list empty.
    out.swap(Pending());
    return out;
}

}  // namespace Engine
