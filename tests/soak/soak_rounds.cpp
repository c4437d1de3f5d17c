// Many autoplay rounds in one process, as a long session plays them: every song in every mode in
// turn, headless with every frame drawn. After each round one line: round, song, mode, outcome
// and resident memory. Run by scripts/soak under LeakSanitizer.
//   soak_rounds ROUNDS [DATA_DIR] [WIDTHxHEIGHT]   (the drawn size, 540x960 unless given)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_boot.h"
#include "app/round_runner.h"
#include "data/catalogs.h"
#include "data/song_data.h"
#include "platform/audio/audio_engine.h"
#include "platform/backend/backend.h"
#include "platform/backend/display.h"
#include "platform/core/app_events.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/render_pipeline.h"
#include "platform/storage/prefs.h"
#include "platform/ui/font.h"
#include "platform/ui/shape_textures.h"
#include "platform/ui/text_cache.h"
#include "play_screen/save_banner.h"

namespace {
long RssKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
}  // namespace

int main(int argc, char** argv) {
    using namespace Engine;
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::filesystem::path data =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path() / "tamboro-soak";
    std::filesystem::create_directories(data);
    int width = 540, height = 960;
    if (argc > 3 && std::sscanf(argv[3], "%dx%d", &width, &height) != 2) return 2;
    Log::SetLevel(LogLevel::Warning);
    Backend::Install();
    Prefs::Open(data / "prefs.sqlite");
    World::Boot();
    if (!Display::Open({DisplayMode::Headless, width, height}) || !Fonts::EnsureAvailable()) return 1;
    AudioEngine::Init(DeviceKind::Null);
    LoadCatalogs();
    RegisterGameScenes();
    CreatePersistentManagers();
    BuildSaveBanner();
    const int songs = SongData::Instance().Count();
    const PlayMode modes[] = {PlayMode::Normal, PlayMode::Hard, PlayMode::Endless};
    int failures = 0;
    for (int i = 0; i < rounds; ++i) {
        RoundRequest r;
        r.songId = i % songs;
        r.mode = modes[(i / songs) % 3];
        r.loops = 1;
        r.autoplay = true;
        r.printJson = false;
        r.stepFrame = [] {
            RenderPipeline::SetEnabled(true);
            World::Step(1.0 / 60.0);
            Display::Present();
        };
        const RoundResult result = PlayRound(r);
        if (result.outcome != "win" && result.outcome != "stopped") ++failures;
        // The caches' own counts beside the resident memory, so that a growth says where it is.
        std::printf("round %d song %d %s %s frames %ld text_cache_kb %zu shapes_kb %zu rss_kb %ld\n", i + 1, r.songId,
                    ModeName(r.mode), result.outcome.c_str(), result.frames, TextCache::Bytes() / 1024,
                    ShapeTextures::Bytes() / 1024, RssKb());
        std::fflush(stdout);
    }
    AppEvents::NotifyQuit();
    World::Shutdown();
    Display::Close();
    Prefs::Close();
    return failures == 0 ? 0 : 1;
}
