/*
 * Picks a font file for each style and keeps faces open by style and pixel size. Resolve tries the
 * candidate files in order, then fontconfig, and for bold falls back to the regular file; the
 * answer stays in the shared state, where the public queries read it. FontFaces::Get opens a face
 * from that path on first use and closes the least recently used one when the table is full. Clear
 * undoes both the choices and the faces, so face pointers obtained before it are no longer valid.
 */
#include "platform/ui/font.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/ui/font_faces.h"

namespace Engine {
namespace {

// Unset candidates mean the default list; an empty list means that no file is tried before
// fontconfig. An empty path with resolved set records a search that found nothing.
struct StyleState {
    std::optional<std::vector<std::string>> candidates;
    bool askFontconfig = true;
    bool resolved = false;
    std::string path;
};

struct State {
    std::array<StyleState, 2> styles;
    bool syntheticBold = false;
    bool reportedNone = false;
    struct Open {
        TextRaster::Face* face = nullptr;
        std::int64_t lastUsed = 0;
    };
    // By style and pixel size. Sizes follow the canvas scale, so resizing a window through many
    // sizes would open a face for each: the least recently used are closed beyond kMaxFaces.
    std::map<std::pair<int, int>, Open> faces;
    // Counts uses, not time; it only has to rise for lastUsed to give an order.
    std::int64_t useClock = 0;
};

// Each open face keeps the font's tables and a glyph cache (some hundred KB); the game's screens
// use a dozen sizes, a window dragged through its sizes a few more each.
constexpr std::size_t kMaxFaces = 48;

State& S() {
    static State s;
    return s;
}

// Clear keeps the candidate lists and the fontconfig choice, so a reset has to drop them itself.
[[maybe_unused]] const bool registered = ResetList::Add([] {
    Fonts::Clear();
    for (auto& st : S().styles) {
        st.candidates.reset();
        st.askFontconfig = true;
    }
});

// Regular must stay 0: other code here reads styles[0] as the regular font.
int Index(FontStyle style) {
    return style == FontStyle::Bold ? 1 : 0;
}
const char* StyleName(FontStyle style) {
    return style == FontStyle::Bold ? "bold" : "regular";
}

bool EnsureRaster() {
    std::string error;
    if (TextRaster::Start(error)) return true;
    Log::Errorf("Fonts: the glyph rasteriser could not start: {}", error);
    return false;
}

// A file counts only when the rasteriser can really open it (a truncated download is not a font).
bool Usable(const std::string& file) {
    // With an error code the file check reports failure as false instead of throwing.
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return false;
    return EnsureRaster() && TextRaster::CanOpen(file);
}

// fc-match prints its closest match even when the font asked for is not installed, so the result
// may be another typeface. An empty string means that it could not run or printed nothing.
std::string AskFontconfig(FontStyle style) {
    const char* pattern = style == FontStyle::Bold ? "'DejaVu Sans:bold'" : "'DejaVu Sans'";
    std::string cmd = std::string("fc-match -f '%{file}' ") + pattern + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

void Resolve(FontStyle style) {
    auto& st = S().styles[static_cast<size_t>(Index(style))];
    if (st.resolved) return;
    // Set before the search, so a failed one is not repeated at every call; Clear allows another.
    st.resolved = true;
    const auto candidates = st.candidates ? *st.candidates : Fonts::DefaultCandidates(style);
    std::vector<std::string> tried = candidates;
    std::string found;
    for (const auto& c : candidates)
        if (Usable(c)) {
            found = c;
            break;
        }
    if (found.empty() && st.askFontconfig) {
        std::string fc = AskFontconfig(style);
        if (!fc.empty()) {
            tried.push_back(fc);
            if (Usable(fc)) found = fc;
        }
    }
    // The file wanted first. With an empty list it is "(none)", so a font from fontconfig is
    // logged as a substitute.
    const std::string first = candidates.empty() ? std::string("(none)") : candidates.front();
    if (!found.empty()) {
        if (found != first)
            Log::Warningf("Fonts: {} font {} is missing or unreadable; using {}", StyleName(style), first,
                          found);
        st.path = found;
        return;
    }
    // The nested call is for Regular, which skips this branch, so it goes one level deep. Without
    // a regular font either, the bold path stays empty.
    if (style == FontStyle::Bold) {
        Resolve(FontStyle::Regular);
        const auto& regular = S().styles[0].path;
        if (!regular.empty()) {
            Log::Warningf("Fonts: no bold font found; drawing bold text as {} with a synthetic bold",
                          regular);
            st.path = regular;
            S().syntheticBold = true;
        }
    }
}

}  // namespace

std::vector<std::string> Fonts::DefaultCandidates(FontStyle style) {
    if (style == FontStyle::Bold)
        return {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
                "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
                "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
                "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf",
                "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
                "/usr/share/fonts/truetype/noto/NotoSansMono-Bold.ttf"};
    return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
            "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
            "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
            "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
            "/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf",
            "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"};
}

bool Fonts::EnsureAvailable() {
    Resolve(FontStyle::Regular);
    Resolve(FontStyle::Bold);
    // Regular alone decides: a bold file without a regular one still counts as no font.
    if (!S().styles[0].path.empty()) return true;
    // Logged once until Clear, because FontFaces::Get asks again whenever it has no stored face.
    if (!S().reportedNone) {
        S().reportedNone = true;
        Log::Error(
            "Fonts: no usable font found (DejaVu Sans, the usual system fonts and fc-match all failed); "
            "install the fonts-dejavu-core package");
    }
    return false;
}

std::string Fonts::PathFor(FontStyle style) {
    Resolve(style);
    return S().styles[static_cast<size_t>(Index(style))].path;
}

bool Fonts::IsSyntheticBold() {
    Resolve(FontStyle::Bold);
    return S().syntheticBold;
}

void Fonts::SetCandidates(FontStyle style, std::vector<std::string> files, bool askFontconfig) {
    // Both styles are forgotten, not just this one, since bold may be using the regular file.
    Clear();
    auto& st = S().styles[static_cast<size_t>(Index(style))];
    st.candidates = std::move(files);
    st.askFontconfig = askFontconfig;
}

void Fonts::Clear() {
    auto& s = S();
    for (auto& [key, open] : s.faces)
        TextRaster::Close(open.face);
    s.faces.clear();
    for (auto& st : s.styles) {
        st.resolved = false;
        st.path.clear();
    }
    s.syntheticBold = false;
    s.reportedNone = false;
}

namespace FontFaces {

TextRaster::Face* Get(FontStyle style, int pixelSize) {
    auto& s = S();
    const auto key = std::make_pair(Index(style), pixelSize);
    if (auto it = s.faces.find(key); it != s.faces.end()) {
        it->second.lastUsed = ++s.useClock;
        return it->second.face;
    }
    // This resolves both styles, so the path and syntheticBold read below are settled.
    if (!Fonts::EnsureAvailable() || !EnsureRaster()) return nullptr;
    // Room is made before opening: with 48 faces held the oldest goes, and the new one brings the
    // count back to 48.
    if (s.faces.size() >= kMaxFaces) {
        // Callers use a face within the call that got it, so the oldest can go.
        auto oldest = std::min_element(s.faces.begin(), s.faces.end(),
                                       [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
        TextRaster::Close(oldest->second.face);
        s.faces.erase(oldest);
    }
    const std::string path = Fonts::PathFor(style);
    std::string error;
    TextRaster::Face* f =
        TextRaster::Open(path, pixelSize, style == FontStyle::Bold && s.syntheticBold, error);
    // A face that failed to open is remembered too: one line, not one a frame.
    if (!f) Log::Errorf("Fonts: could not open {} at {} px: {}", path, pixelSize, error);
    s.faces[key] = {f, ++s.useClock};
    return f;
}

std::size_t OpenCount() {
    return S().faces.size();
}

}  // namespace FontFaces
}  // namespace Engine
