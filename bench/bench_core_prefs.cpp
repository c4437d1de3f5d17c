// Cost of the preference store on the frame loop: reads from memory and the end-of-frame commit.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/storage/prefs.h"

namespace {

namespace fs = std::filesystem;

class StoreFile {
public:
    StoreFile() : dir(fs::temp_directory_path() / ("tamboro-bench-prefs-" + std::to_string(getpid()))) {
        fs::create_directories(dir);
        Engine::Prefs::Open(dir / "prefs.sqlite");
        for (int i = 0; i < 300; ++i) Engine::Prefs::SetInt("Song" + std::to_string(i), 1);
        Engine::Prefs::CommitFrame();
    }
    ~StoreFile() {
        Engine::Prefs::Close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

private:
    fs::path dir;
};

void BM_GetInt(benchmark::State& state) {
    StoreFile store;
    for (auto _ : state) benchmark::DoNotOptimize(Engine::Prefs::GetInt("Song150"));
}
BENCHMARK(BM_GetInt);

void BM_CommitFrameUnchanged(benchmark::State& state) {
    StoreFile store;
    for (auto _ : state) Engine::Prefs::CommitFrame();
}
BENCHMARK(BM_CommitFrameUnchanged);

// A frame that changes `range(0)` keys, then the commit at its end.
void BM_CommitFrameWrites(benchmark::State& state) {
    StoreFile store;
    const int writes = static_cast<int>(state.range(0));
    std::int32_t value = 0;
    for (auto _ : state) {
        ++value;
        for (int i = 0; i < writes; ++i) Engine::Prefs::SetInt("Song" + std::to_string(i), value);
        Engine::Prefs::CommitFrame();
    }
}
BENCHMARK(BM_CommitFrameWrites)->Arg(1)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
