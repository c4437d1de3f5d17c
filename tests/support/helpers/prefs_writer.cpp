// Child process for the crash test of the preference store: writes key "K<i>" = i, one frame per
// i, and after each committed frame prints i on its own line. The test kills it at some point.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/storage/prefs.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DB_FILE [FRAMES]\n", argv[0]);
        return 2;
    }
    const long frames = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;  // 0: until killed
    Engine::Prefs::Open(argv[1]);
    if (!Engine::Prefs::IsOpen()) {
        std::fprintf(stderr, "prefs_writer: cannot open %s\n", argv[1]);
        return 1;
    }
    for (long i = 1; frames == 0 || i <= frames; ++i) {
        const auto value = static_cast<std::int32_t>(i);
        Engine::Prefs::SetInt("K" + std::to_string(i), value);
        Engine::Prefs::SetInt("Last", value);
        Engine::Prefs::SetString("LastText", std::to_string(i));
        Engine::Prefs::CommitFrame();
        if (Engine::Prefs::HasPendingWrites()) {
            std::fprintf(stderr, "prefs_writer: commit of frame %ld failed\n", i);
            return 1;
        }
        std::printf("%ld\n", i);
        std::fflush(stdout);
    }
    Engine::Prefs::Close();
    return 0;
}
