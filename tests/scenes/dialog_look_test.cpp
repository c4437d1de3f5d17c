// The dialogs as a player sees them: the game itself, headless, driven by a script to each dialog,
// its picture read back and checked against the controls' rectangles the run lists at its end.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/png_image.h"
#include "platform/storage/temp_dir.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;

struct Box {
    int x = 0, y = 0, w = 0, h = 0;  // top-left pixels, y down
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
};

struct Rgb {
    int r, g, b;
};

class DialogLookTest : public ::testing::Test {
protected:
    // Runs the script; keeps its picture (TB_LOOK_DIR, else the temp folder) as name.png.
    void Run(const std::string& name, const std::string& script, const std::vector<std::string>& extra = {},
             const std::string& after = "") {
        const char* look = std::getenv("TB_LOOK_DIR");
        picture = fs::path(look ? look : fs::temp_directory_path().string()) / ("dialog_" + name + ".png");
        fs::remove(picture);
        const fs::path file = dir / (name + ".tbs");
        std::ofstream(file) << script << "screenshot " << picture.string() << "\n" << after;
        std::vector<std::string> args{"--headless", "--data-dir", (dir / name).string(), "--log-level",
                                      "warning",    "--script",   file.string(),         "--list-controls"};
        args.insert(args.end(), extra.begin(), extra.end());
        ::Testing::Child game(::Testing::GameBinary(), args);
        ASSERT_EQ(game.Wait(120.0), 0) << game.Stderr();
        stdoutText = game.Stdout();
        std::istringstream lines(game.Stdout());
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream in(line);
            std::string n, kind;
            Box b;
            in >> n;
            if (line.find(" panel ") != std::string::npos) in >> kind;
            if (in >> b.x >> b.y >> b.w >> b.h) controls[n] = b;  // the last (topmost) of a name
        }
        std::string error;
        ASSERT_TRUE(Engine::PngImage::Read(picture, rgba, width, height, error)) << error;
    }
    Box Control(const std::string& name) const {
        auto it = controls.find(name);
        EXPECT_NE(it, controls.end()) << name << " is not listed";
        return it == controls.end() ? Box{} : it->second;
    }
    Rgb At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    static int Brightness(Rgb c) { return (c.r + c.g + c.b) / 3; }
    static bool Gold(Rgb c) { return c.r > 200 && c.g > 140 && c.b < 120; }
    static bool Magenta(Rgb c) { return c.r > 140 && c.b > 160 && c.g < 120; }

    Engine::Testing::TempDir dir{"dialog-look"};
    std::string stdoutText;
    fs::path picture;
    std::map<std::string, Box> controls;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
};

// No video to be had: the notice over the song list, the list dimmed behind its backdrop.
TEST_F(DialogLookTest, TheRewardVideoNoticeSitsOverTheDimmedList) {
    Run("notice",
        "wait-for videoSong3\nwait 1\ntap videoSong3\nwait-for btnYes 30\nwait 0.5\nexpect PanelNotice\n",
        {"--ad-fill", "0"});
    ASSERT_EQ(width, 1080);
    const Box panel = Control("PanelNotice");
    EXPECT_EQ(panel.w, 1080);
    EXPECT_EQ(panel.h, 1920);
    const Box ok = Control("btnYes");
    EXPECT_GT(ok.w, 300);
    EXPECT_NEAR(ok.cx(), 540, 2) << "the OK pill is centred";
    EXPECT_TRUE(Magenta(At(ok.cx() - 120, ok.cy() + 15))) << "the OK pill is lit magenta";
    // The card's dark glass around the title, and the dimmed list at the screen's edge.
    EXPECT_LT(Brightness(At(540, ok.y - 420)), 120);
    EXPECT_LT(Brightness(At(8, 960)), 60) << "the backdrop dims what lies beneath";
}

// The rate panel from the settings tab, three stars chosen: three gold, two grey, RATE shown.
TEST_F(DialogLookTest, TheRatePanelShowsTheChosenStarsInGold) {
    Run("rate",
        "wait-for settingsTab\ntap settingsTab\nwait-for rateBtn 5\ntap rateBtn\nwait-for star3 3\n"
        "expect-not okBtn\ntap star3\nwait 0.5\nexpect okBtn\n");
    ASSERT_EQ(width, 1080);
    for (int k = 1; k <= 5; ++k) {
        const Box star = Control("star" + std::to_string(k));
        const Rgb c = At(star.cx(), star.cy());
        if (k <= 3)
            EXPECT_TRUE(Gold(c)) << "star " << k << " is gold: " << c.r << "," << c.g << "," << c.b;
        else
            EXPECT_TRUE(!Gold(c) && c.b > c.r) << "star " << k << " is grey-blue: " << c.r << "," << c.g << "," << c.b;
    }
    const Box ok = Control("okBtn");
    EXPECT_TRUE(Gold(At(ok.cx() - 100, ok.cy()))) << "the gold RATE pill";
    const Box later = Control("btnNo");
    EXPECT_LT(later.x + later.w, ok.x) << "not now left of rate";
    EXPECT_GT(Control("btnClose").cx(), ok.cx()) << "the close cross at the card's right";
}

// Back on the songs tab asks before quitting; its two answers sit side by side under the title.
TEST_F(DialogLookTest, BackOnTheSongsTabAsksQuitTamboro) {
    Run("quit", "wait-for playSong0\nwait 1\nkey Escape\nwait-for btnYes 2\nwait 0.5\nexpect PanelConfirm\n");
    ASSERT_EQ(width, 1080);
    const Box yes = Control("btnYes");
    const Box no = Control("btnNo");
    EXPECT_EQ(yes.y, no.y);
    EXPECT_LT(no.x + no.w, yes.x) << "no left of yes";
    EXPECT_TRUE(Magenta(At(yes.cx() - 120, yes.cy() + 15))) << "the lit YES pill";
    EXPECT_GT(Brightness(At(no.cx() - 100, no.cy())), 30) << "the quiet NO pill is drawn";
    EXPECT_LT(Brightness(At(no.cx() - 100, no.cy())), 140);
    EXPECT_LT(Brightness(At(8, 960)), 60) << "the menu dimmed behind";
}

// Yes quits the way closing the window does: the run ends cleanly and what the player changed
// just before is in the store.
TEST_F(DialogLookTest, QuittingFromTheConfirmKeepsTheStore) {
    Run("quit_yes", "wait-for loveSong0\nwait 1\ntap loveSong0\nwait 0.2\nkey Escape\nwait-for btnYes 2\n", {"--result-json"},
        "tap btnYes\n");
    EXPECT_NE(stdoutText.find("\"scene\":\"Menu\""), std::string::npos) << stdoutText;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir / "quit_yes" / "prefs.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'LoveSong0'", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << "the favourite was stored";
    EXPECT_EQ(sqlite3_column_int64(st, 0), 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace
