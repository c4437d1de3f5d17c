#pragma once
#include <filesystem>
#include <vector>

namespace Engine {

// Files and folders the player dropped onto the window since the last Take, in drop order.
class DroppedFiles {
public:
    static void Push(std::filesystem::path path);
    static std::vector<std::filesystem::path> Take();
};

}  // namespace Engine
