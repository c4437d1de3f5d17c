// The game as a process, under the faults that lose players' progress: a second copy on the same
// data folder, a signal in the middle of a round, a full disk, a read-only store, no display.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <string>

#include "platform/storage/temp_dir.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;
using ::Testing::Child;
using ::Testing::GameBinary;

// A stored integer read straight from the database, or nullopt when absent.
std::optional<long long> StoredInt(const fs::path& db, const std::string& key) {
    sqlite3* h = nullptr;
    std::optional<long long> v;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return v;
}

void Store(const fs::path& db, const std::string& key, long long value) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const std::string sql = "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES ('" + key + "', 0, " +
                            std::to_string(value) + ")";
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Names(const fs::path& dir) {
    std::string all;
    for (const auto& e : fs::directory_iterator(dir)) all += e.path().filename().string() + "\n";
    return all;
}

class RunFaultsTest : public ::testing::Test {
protected:
    // A first run leaves a store with the first-launch state; then the profile of a player who
    // has earned something.
    void SeedProfile() {
        Child first(GameBinary(), {"--headless", "--data-dir", dir.Path().string(), "--frames", "5"});
        ASSERT_EQ(first.Wait(), 0) << first.Stderr();
        Store(db(), "Coins", 500);
        Store(db(), "SongNormalScore1", 12345);
    }
    fs::path db() const { return dir / "prefs.sqlite"; }
    std::vector<std::string> Args(std::vector<std::string> more) const {
        std::vector<std::string> a = {"--headless", "--data-dir", dir.Path().string()};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }

    Engine::Testing::TempDir dir{"run"};
};

TEST_F(RunFaultsTest, ASecondCopyOnOneFolderSaysSoAndTouchesNothing) {
    SeedProfile();
    Child first(GameBinary(), Args({"--seconds", "600"}));
    ASSERT_TRUE(first.WaitForStderr("Display: headless", 60)) << first.Stderr();
    // The first copy goes on creating its own files for a moment after it starts (crash reports,
    // the analytics token); the second copy is judged against the folder once that has settled.
    std::string files = Names(dir.Path());
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::string now = Names(dir.Path());
        if (now == files && i >= 2) break;
        files = now;
    }

    // A second copy that went on would open the store and write its first frame's values.
    Child second(GameBinary(), Args({"--play-song", "1", "--autoplay", "--seconds", "3"}));
    EXPECT_EQ(second.Wait(), 5);
    EXPECT_EQ(second.Stderr(), "Tamboro is already running.\n");
    EXPECT_EQ(Names(dir.Path()), files);
    EXPECT_EQ(StoredInt(db(), "CurrentSong"), 0);

    // The kernel drops the lock with the process, however it ends: no stale lock after a kill.
    first.Signal(SIGKILL);
    EXPECT_EQ(first.Wait(), 128 + SIGKILL);
    Child third(GameBinary(), Args({"--frames", "3"}));
    EXPECT_EQ(third.Wait(), 0) << third.Stderr();
}

TEST_F(RunFaultsTest, SecondsAndFramesBoundARoundToo) {
    struct Case {
        const char* option;
        const char* value;
        const char* frames;
    } const cases[] = {{"--seconds", "2", "\"frames\":120,"}, {"--frames", "45", "\"frames\":45,"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        Child run(GameBinary(), Args({"--play-song", "0", "--autoplay", "--result-json", c.option, c.value}));
        EXPECT_EQ(run.Wait(60), 0) << run.Stderr();
        EXPECT_NE(run.Stdout().find("\"outcome\":\"stopped\""), std::string::npos) << run.Stdout();
        EXPECT_NE(run.Stdout().find(c.frames), std::string::npos) << run.Stdout();
    }
}

// A signal ends the run at the next frame with the store flushed; an endless round that was
// running keeps what quitting keeps: its best score and stars.
TEST_F(RunFaultsTest, SigtermAndSigintEndARoundWithTheStoreFlushed) {
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        fs::remove_all(dir.Path());
        fs::create_directories(dir.Path());
        Child run(GameBinary(), Args({"--play-song", "2", "--mode", "endless", "--autoplay", "--result-json"}));
        ASSERT_TRUE(run.WaitForStderr("Display: headless", 60)) << run.Stderr();
        // Long enough for the bot to score.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        run.Signal(sig);
        EXPECT_EQ(run.Wait(60), 128 + sig) << run.Stderr();
        EXPECT_NE(run.Stderr().find(sig == SIGTERM ? "stopped by SIGTERM" : "stopped by SIGINT"),
                  std::string::npos)
            << run.Stderr();
        EXPECT_NE(run.Stdout().find("\"outcome\":\"stopped\""), std::string::npos) << run.Stdout();
        EXPECT_NE(run.Stdout().find("\"saved\":true"), std::string::npos) << run.Stdout();
        EXPECT_EQ(StoredInt(db(), "CurrentSong"), 2);
        const auto best = StoredInt(db(), "SongEndlessScore2");
        ASSERT_TRUE(best.has_value());
        EXPECT_GT(*best, 0);
    }
}

// The disk fills up (a failure injected where the store commits): the player is told, the
// result says nothing was saved, the exit code is 4, and what was stored before stays.
TEST_F(RunFaultsTest, AFullDiskKeepsWhatWasStoredAndSaysTheRunWasNotSaved) {
    SeedProfile();
    const fs::path shot = dir / "full.png";
    Child run(GameBinary(), Args({"--play-song", "1", "--autoplay", "--result-json", "--seconds", "12",
                                  "--screenshot", shot.string()}),
              {{"TAMBORO_STORE_FAULT", "full"}});
    EXPECT_EQ(run.Wait(60), 4) << run.Stderr();
    EXPECT_NE(run.Stdout().find("\"saved\":false"), std::string::npos) << run.Stdout();
    EXPECT_NE(run.Stderr().find("Progress can't be saved: the disk is full"), std::string::npos) << run.Stderr();
    EXPECT_EQ(StoredInt(db(), "Coins"), 500);
    EXPECT_EQ(StoredInt(db(), "SongNormalScore1"), 12345);
    EXPECT_EQ(StoredInt(db(), "CurrentSong"), 0);  // the round's own write never arrived
    EXPECT_TRUE(fs::exists(shot));
}

TEST_F(RunFaultsTest, AReadOnlyStoreIsReadAndNeverWritten) {
    SeedProfile();
    const std::string before = Bytes(db());
    Child run(GameBinary(), Args({"--play-song", "1", "--autoplay", "--result-json", "--seconds", "5"}),
              {{"TAMBORO_STORE_FAULT", "readonly"}});
    EXPECT_EQ(run.Wait(60), 4) << run.Stderr();
    EXPECT_NE(run.Stdout().find("\"saved\":false"), std::string::npos) << run.Stdout();
    EXPECT_NE(run.Stderr().find("the stored values are read and nothing is saved"), std::string::npos)
        << run.Stderr();
    EXPECT_EQ(Bytes(db()), before);
    EXPECT_FALSE(fs::exists(dir / "prefs.sqlite-wal"));
}

TEST_F(RunFaultsTest, NoDisplayIsOneLineWithTheHeadlessHint) {
    Child run(GameBinary(), {"--data-dir", dir.Path().string(), "--frames", "3"},
              {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}});
    EXPECT_EQ(run.Wait(60), 1);
    const std::string& err = run.Stderr();
    const auto ours = err.find("tamboro: ");
    ASSERT_NE(ours, std::string::npos) << err;
    const std::string line = err.substr(ours, err.find('\n', ours) - ours);
    EXPECT_NE(line.find("no display"), std::string::npos) << line;
    EXPECT_NE(line.find("--headless"), std::string::npos) << line;
    EXPECT_EQ(err.find("tamboro: ", ours + 1), std::string::npos) << err;

    // Asked for by name, the invisible driver is what the caller wants.
    Child named(GameBinary(), {"--data-dir", dir.Path().string(), "--frames", "3"},
                {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", "dummy"}});
    EXPECT_EQ(named.Wait(60), 0) << named.Stderr();
}

}  // namespace
