// Loading the song catalog: reading, parsing and checking a catalog of 250 to 10,000 songs with
// charts of about 300 notes each. The charts are read when a song is first played, so loading
// reads each record's own fields and passes over its charts: 10,000 songs well inside the 300 ms
// a start may take. BM_ReadOneChart is what the first round of a song adds, BM_ReadEveryChart
// what reading them all costs (what loading cost before charts were read lazily).
#include <benchmark/benchmark.h>

#include <cstdlib>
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
    for (auto _ : state) {
        auto data = SongData::Load("SongData");
        benchmark::DoNotOptimize(data);
    }
    state.counters["songs"] = static_cast<double>(songs);
    state.counters["MB"] = static_cast<double>(folder.text.size()) / 1e6;
    state.SetComplexityN(songs);
    Engine::Resources::UseDefaultRoots();
}
BENCHMARK(BM_LoadSongCatalog)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_ReadOneChart(benchmark::State& state) {
    CatalogFolder folder(10000);
    Engine::Resources::SetRoots({folder.dir});
    auto data = SongData::Load("SongData");
    int id = 0;
    for (auto _ : state) {
        state.PauseTiming();
        data = SongData::Load("SongData");
        state.ResumeTiming();
        SongInfo& song = data->songInfos[static_cast<std::size_t>(id)];
        if (!song.LoadChart()) state.SkipWithError("a chart did not read");
        id = (id + 997) % 10000;
    }
    Engine::Resources::UseDefaultRoots();
}
BENCHMARK(BM_ReadOneChart)->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_ReadEveryChart(benchmark::State& state) {
    const int songs = static_cast<int>(state.range(0));
    CatalogFolder folder(songs);
    Engine::Resources::SetRoots({folder.dir});
    std::size_t notes = 0;
    for (auto _ : state) {
        auto data = SongData::Load("SongData");
        notes = 0;
        for (auto& s : data->songInfos) {
            s.LoadChart();
            notes += s.NoteCount();
        }
        benchmark::DoNotOptimize(data);
    }
    state.counters["notes"] = static_cast<double>(notes);
    Engine::Resources::UseDefaultRoots();
}
BENCHMARK(BM_ReadEveryChart)->Arg(1000)->Unit(benchmark::kMillisecond);

// TAMBORO_BENCH_CATALOG=FOLDER: the same load of the SongData.json in that folder (the big-catalog
// start benchmark's, say).
void BM_LoadCatalogFolder(benchmark::State& state, const std::string& folder) {
    Engine::Resources::SetRoots({folder});
    for (auto _ : state) {
        auto data = SongData::Load("SongData");
        state.counters["songs"] = static_cast<double>(data->Count());
        benchmark::DoNotOptimize(data);
    }
    Engine::Resources::UseDefaultRoots();
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* folder = std::getenv("TAMBORO_BENCH_CATALOG"))
        benchmark::RegisterBenchmark("BM_LoadCatalogFolder", BM_LoadCatalogFolder, std::string(folder))
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
