/*
 * Gives a test a folder of its own that exists as long as the object does.
 */
#pragma once
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace Engine::Testing {

// A fresh folder under the system temp folder, removed with everything in it at the end.
class TempDir {
public:
    explicit TempDir(const std::string& tag = "storage") {
        static std::atomic<int> counter{0};
        std::random_device rd;
        // The process id separates programs running at once, the counter separates objects within
        // one, and the random number guards against leftovers from a reused id.
        path = std::filesystem::temp_directory_path() /
               ("tamboro-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
                std::to_string(rd()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        // Owner rights come back first, in case a test removed them and deletion would fail.
        // Errors go into ec instead of being thrown from a destructor.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path / p; }

private:
    std::filesystem::path path;
};

}  // namespace Engine::Testing
