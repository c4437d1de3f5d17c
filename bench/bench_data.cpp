// Loading the song catalog: reading, parsing and checking a catalog of 250, 500 and 1,000 songs
// with charts of about 300 notes each. Target: 1,000 songs in 250 ms or less, growing linearly.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include <fmt/format.h>

#include "data/song_data.h"
#include "platform/storage/resources.h"

namespace {

namespace fs = std::filesystem;

// The catalog text as the content tools write it: one record per song, charts in full.
std::string CatalogText(int songs, int notesPerSong) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> gap(0.15f, 0.6f), side(-1.f, 1.f);
    std::uniform_int_distribution<int> kind(0, 12);
    std::string out = "{\"songInfos\":[\n";
    for (int s = 0; s < songs; ++s) {
        const int notes = notesPerSong - 20 + s % 41;  // about 300, not all the same
        std::string note, start, end, length, spawn, type;
        float t = 1.f;
        for (int i = 0; i < notes; ++i) {
            const char* sep = i ? "," : "";
            const float len = gap(rng) * 0.5f;
            note += fmt::format("{}{}", sep, 48 + i % 24);
            start += fmt::format("{}{:.4f}", sep, t);
            end += fmt::format("{}{:.4f}", sep, t + len);
            length += fmt::format("{}{:.4f}", sep, len);
            spawn += fmt::format("{}{:.4f}", sep, side(rng));
            const int k = kind(rng);
            type += fmt::format("{}{}", sep, k <= 8 ? 0 : (k <= 11 ? k - 8 : 10));
            t += gap(rng);
        }
        out += fmt::format(
            "{}{{\"id\":{},\"songName\":\"Song {}\",\"author\":\"Artist {}\",\"audioClip\":\"songs/s{}\","
            "\"coinsOpen\":{},\"songImage\":\"covers/s{}\",\"bpm\":{},\"noteLength\":{},\"note\":[{}],"
            "\"noteStart\":[{}],\"noteEnd\":[{}],\"lengthOfNote\":[{}],\"spawnPosition\":[{}],\"typeSpawn\":[{}]}}\n",
            s ? "," : "", s, s, s, s, 100 * (s % 20), s, 90 + s % 60, static_cast<int>(t) + 2, note, start, end,
            length, spawn, type);
    }
    return out + "]}\n";
}

class CatalogFolder {
public:
    explicit CatalogFolder(int songs) {
        dir = fs::temp_directory_path() / fmt::format("tamboro-bench-data-{}-{}", getpid(), songs);
        fs::create_directories(dir);
        text = CatalogText(songs, 300);
        std::ofstream(dir / "SongData.json", std::ios::binary) << text;
    }
    ~CatalogFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    std::string text;
};

void BM_LoadSongCatalog(benchmark::State& state) {
    const int songs = static_cast<int>(state.range(0));
    CatalogFolder folder(songs);
    Engine::Resources::SetRoots({folder.dir});
    std::size_t notes = 0;
    for (auto _ : state) {
        auto data = SongData::Load("SongData");
        notes = 0;
        for (const auto& s : data->songInfos) notes += s.NoteCount();
        benchmark::DoNotOptimize(data);
    }
    state.counters["songs"] = static_cast<double>(songs);
    state.counters["notes"] = static_cast<double>(notes);
    state.counters["MB"] = static_cast<double>(folder.text.size()) / 1e6;
    state.SetComplexityN(songs);
    Engine::Resources::UseDefaultRoots();
}
BENCHMARK(BM_LoadSongCatalog)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
