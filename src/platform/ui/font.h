#pragma once
#include <string>
#include <vector>

namespace Engine {

enum class FontStyle { Regular, Bold };

// The typefaces the UI draws with: the system's DejaVu Sans (regular and bold). When a file is
// missing or unreadable the next candidate is used and one log line says which; fontconfig
// (fc-match) is asked when the known files are all gone. Without any usable font at all,
// EnsureAvailable reports it with one clear line and start-up should stop.
class Fonts {
public:
    static bool EnsureAvailable();
    // The file in use for a style ("" when none could be found). Bold falls back to the regular
    // file drawn with a synthetic bold.
    static std::string PathFor(FontStyle style);
    static bool IsSyntheticBold();
    // Replaces the files tried for a style, in order; askFontconfig adds fc-match's answer
    // after them.
    static void SetCandidates(FontStyle style, std::vector<std::string> files, bool askFontconfig = true);
    static std::vector<std::string> DefaultCandidates(FontStyle style);
    // Forgets the resolved files and closes every open face.
    static void Clear();
};

}  // namespace Engine
