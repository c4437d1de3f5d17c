// A launch draws its own hot list, featured song and backgrounds; --seed replays a run exactly.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/storage/temp_dir.h"
#include "support/child_process.h"

namespace {

using ::Testing::Child;
using ::Testing::GameBinary;

// What a player sees on the hot tab, top to bottom: the featured entry, then the list.
struct HotTab {
    // Control names in printed order, each followed by a space, so two lists compare as one
    // string.
    std::string entries;
    // Kept as text; stays empty when no line carries a seed.
    std::string seed;
};

HotTab Parse(const std::string& out) {
    HotTab tab;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // Needs a digit right after "song", so "song12 ..." adds "song12 " while a name such as
        // "songTitle" is skipped.
        if (line.rfind("song", 0) == 0 && line.size() > 4 && std::isdigit(static_cast<unsigned char>(line[4])))
            tab.entries += line.substr(0, line.find(' ')) + " ";
        // The key with its quotes and colon is 7 characters long; from "seed":7, this keeps "7".
        if (const size_t at = line.find("\"seed\":"); at != std::string::npos)
            tab.seed = line.substr(at + 7, line.find_first_of(",}", at) - at - 7);
    }
    return tab;
}

TEST(RandomSeedTest, LaunchesDrawTheirOwnHotListAndTheSameSeedReplaysOne) {
    Engine::Testing::TempDir dir{"seed"};
    const std::string script = (dir.Path() / "hot.tbs").string();
    std::ofstream(script) << "wait-for hotSongTab\ntap hotSongTab\nwait 1.5\n";
    const std::vector<std::vector<std::string>> extra = {{}, {}, {"--seed", "7"}, {"--seed", "7"}};
    std::vector<std::unique_ptr<Child>> runs;
    for (size_t k = 0; k < extra.size(); ++k) {
        // Each run has its own folder, since a second copy on a folder in use exits instead of
        // playing.
        std::vector<std::string> args = {"--headless", "--data-dir", (dir.Path() / std::to_string(k)).string(),
                                         "--script", script, "--list-controls", "--result-json",
                                         "--log-level", "warning"};
        args.insert(args.end(), extra[k].begin(), extra[k].end());
        // All four are created before the first is waited for, so the two unseeded launches
        // overlap.
        runs.push_back(std::make_unique<Child>(GameBinary(), args));
    }
    std::vector<HotTab> tabs;
    for (auto& run : runs) {
        ASSERT_EQ(run->Wait(), 0) << run->Stderr();
        tabs.push_back(Parse(run->Stdout()));
        // Two empty lists would pass the equality check at the end; 30 characters of names rule
        // that out.
        ASSERT_GE(tabs.back().entries.size(), 30u) << run->Stdout();
    }
    EXPECT_NE(tabs[0].seed, tabs[1].seed) << "two launches started together still get their own seeds";
    EXPECT_NE(tabs[0].entries, tabs[1].entries) << "the same hot list twice: the launches are not random";
    EXPECT_EQ(tabs[2].seed, "7");
    EXPECT_EQ(tabs[2].entries, tabs[3].entries) << "--seed replays the run";
}

}  // namespace
