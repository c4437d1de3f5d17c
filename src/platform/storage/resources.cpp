/*
 * Turns resource names into files and loads them. A name first passes CheckName, then Lookup tries
 * it with each extension under each folder from Roots. Find stops there, while LoadJson and
 * LoadText go through FindOrWarn, which also logs a miss, and then read the file. The shared state
 * is an optional override of the search folders; lookups are not cached, so a new override counts
 * from the next call.
 */
#include "platform/storage/resources.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

struct State {
    // An empty list is not the same as unset: it searches nowhere, so every lookup misses.
    std::optional<std::vector<fs::path>> roots;  // unset: the default roots
};

State& S() {
    static State s;
    return s;
}

[[maybe_unused]] const bool registered = ResetList::Add([] { S() = State{}; });

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

std::string JoinRoots(const std::vector<fs::path>& roots) {
    if (roots.empty()) return "(no search folders)";
    std::string out;
    for (const auto& r : roots) {
        if (!out.empty()) out += ", ";
        out += r.string();
    }
    return out;
}

// Builds the extension part of the miss warning: {"json", ".txt"} gives ".json|.txt". A lone ""
// gives an empty string, and FindOrWarn then leaves out the parentheses.
std::string JoinExtensions(std::initializer_list<std::string_view> extensions) {
    std::string out;
    for (const auto e : extensions) {
        if (!out.empty()) out += "|";
        if (!e.empty() && e.front() != '.') out += '.';
        out += e;
    }
    return out;
}

std::optional<fs::path> Lookup(std::string_view name, std::initializer_list<std::string_view> extensions) {
    static constexpr std::string_view kAsIs[] = {""};
    std::vector<std::string_view> exts(extensions.begin(), extensions.end());
    // An empty list would skip the inner loop, so it becomes one empty extension, which tries the
    // bare name.
    if (exts.empty()) exts.assign(std::begin(kAsIs), std::end(kAsIs));
    // Folders are the outer loop, so an earlier folder wins even with a later extension: with
    // {".json", ".txt"} over folders A and B, A/x.txt is chosen before B/x.json.
    for (const fs::path& root : Resources::Roots()) {
        for (const std::string_view e : exts) {
            std::string file(name);
            if (!e.empty() && e.front() != '.') file += '.';
            file += e;
            const fs::path candidate = root / file;
            std::error_code ec;
            if (fs::is_regular_file(candidate, ec)) return candidate;
        }
    }
    return std::nullopt;
}

bool CheckName(std::string_view name) {
    if (Resources::IsSafeName(name)) return true;
    Log::Error("Resources: refused the name " + Quoted(name) +
               " (a resource name is a relative path inside the asset folders)");
    return false;
}

std::optional<std::string> ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text;
    if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file gives an empty string; a file that cannot be opened gives nullopt.
    if (!in && !in.eof()) {
        Log::Error("Resources: cannot read " + file.string());
        return std::nullopt;
    }
    return text;
}

std::optional<fs::path> FindOrWarn(std::string_view name,
                                   std::initializer_list<std::string_view> extensions) {
    if (!CheckName(name)) return std::nullopt;
    auto file = Lookup(name, extensions);
    if (!file) {
        const std::string exts = JoinExtensions(extensions);
        Log::Warning("Resources: no resource " + Quoted(name) + (exts.empty() ? "" : " (" + exts + ")") +
                     " in " + JoinRoots(Resources::Roots()));
    }
    return file;
}

}  // namespace

void Resources::SetRoots(std::vector<fs::path> roots) {
    S().roots = std::move(roots);
}
void Resources::UseDefaultRoots() {
    S().roots.reset();
}

std::vector<fs::path> Resources::Roots() {
    const State& s = S();
    // Without an override the defaults are worked out afresh at each call, environment variable
    // included.
    return s.roots ? *s.roots : DefaultRoots();
}

std::optional<fs::path> Resources::InstalledRoot() {
    // An installed game keeps its data in <prefix>/share/tamboro beside <prefix>/bin, wherever the
    // prefix was put or moved; a build tree has none there.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::nullopt;
    // Two steps up from the binary: /opt/game/bin/app gives /opt/game/share/tamboro.
    const fs::path root = exe.parent_path().parent_path() / "share" / "tamboro";
    // This file is the marker: a share folder without it does not count as an installation, and
    // DefaultRoots goes on to the build-tree folders.
    if (!fs::is_regular_file(root / "SongData.json", ec)) return std::nullopt;
    return root;
}

std::vector<fs::path> Resources::DefaultRoots() {
    std::vector<fs::path> roots;
    // Set but empty counts as unset. It goes first, so its files win over the same names in later
    // folders.
    if (const char* env = std::getenv("TAMBORO_ASSET_DIR"); env && *env) roots.emplace_back(env);
    if (auto installed = InstalledRoot()) {
        roots.push_back(std::move(*installed));
        return roots;
    }
    roots.emplace_back(TB_GENERATED_DIR);
    roots.emplace_back(TB_ASSET_DIR);
    return roots;
}

// Judges the text alone, without touching the disk. ".." is compared with whole path parts, so
// "a..b" passes while "songs/../x" is refused although it would stay inside.
bool Resources::IsSafeName(std::string_view name) {
    // System file calls stop at a NUL, so the path opened would be shorter than the name checked
    // here.
    if (name.empty() || name.find('\0') != std::string_view::npos) return false;
    const fs::path p(name);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

std::optional<fs::path> Resources::Find(std::string_view name,
                                        std::initializer_list<std::string_view> extensions) {
    if (!CheckName(name)) return std::nullopt;
    return Lookup(name, extensions);
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view name) {
    const auto file = FindOrWarn(name, {".json"});
    if (!file) return std::nullopt;
    const auto text = ReadFile(*file);
    if (!text) return std::nullopt;
    try {
        return nlohmann::json::parse(*text);
    } catch (const nlohmann::json::exception& e) {
        // Not only syntax: a number too large for any type is refused while parsing too.
        Log::Error("Resources: " + file->string() + " is not valid JSON: " + e.what());
        return std::nullopt;
    }
}

std::optional<std::string> Resources::LoadText(std::string_view name,
                                               std::initializer_list<std::string_view> extensions) {
    const auto file = FindOrWarn(name, extensions);
    if (!file) return std::nullopt;
    return ReadFile(*file);
}

}  // namespace Engine
