// Every input kept in tests/fuzz/corpus (seeds and the inputs that once crashed a loader) fed
// to the same entry points the fuzzers drive, with the normal compiler and sanitizers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

class CorpusReplay : public ::testing::TestWithParam<FuzzTargets::Target> {};

TEST_P(CorpusReplay, EveryKeptInputLoadsOrIsRefusedCleanly) {
    const fs::path dir = fs::path(TB_FUZZ_CORPUS) / std::string(GetParam().name);
    ASSERT_TRUE(fs::is_directory(dir)) << dir << " holds the target's seeds";
    int inputs = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        SCOPED_TRACE(e.path().string());
        std::ifstream in(e.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        GetParam().run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++inputs;
    }
    EXPECT_GT(inputs, 0);
}

INSTANTIATE_TEST_SUITE_P(Loaders, CorpusReplay, ::testing::ValuesIn(FuzzTargets::kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
