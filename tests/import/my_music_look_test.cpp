/*
 * Boots through the intro into the menu on a headless display and checks the "My music" tab both
 * by its objects and by the pixels drawn. SetUp imports two songs, waits for their analysis and
 * installs the library as the shared instance, all before the first scene loads. The test then
 * queues a long song and a text file, catches the long song in the middle of its analysis, and
 * looks at the tab at that point and again once the library is idle.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "../bench/support/menu_boot.h"
#include "data/save_keys.h"
#include "data/song_data.h"
#include "import/music_fixture.h"
#include "import/music_library.h"
#include "menus/menu_screen.h"
#include "menus/my_music_list.h"
#include "menus/song.h"
#include "platform/backend/display.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"
#include "platform/storage/temp_dir.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/intro_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/play_hud_scene.h"
#include "support/world_fixture.h"

namespace fs = std::filesystem;
using namespace Engine;

namespace {

// The "My music" tab drawn headless with songs in every state: two analysed, one being analysed,
// one that is not audio. The picture is kept (TB_LOOK_DIR, else a temp folder) for review.
class MyMusicLook : public WorldTest {
protected:
    static constexpr int kWidth = 540, kHeight = 960;
    static constexpr double kDt = 1.0 / 20.0;

    void SetUp() override {
        WorldTest::SetUp();
        // The third root lies in the same temp folder that MusicLibrary is given below, so
        // resource lookups also reach into this run's own data.
        Resources::SetRoots({TB_GENERATED_DIR, TB_ASSET_DIR, data / "library"});
        Prefs::Open(data / "prefs.db");
        Random::InitState(5);
        ASSERT_TRUE(Display::Open({DisplayMode::Headless, kWidth, kHeight}));
        MusicFixture::WriteSong(outside / "Morning Run.wav", 32);
        MusicFixture::WriteSong(outside / "Late Train.wav", 34);
        library = std::make_unique<MusicLibrary>(data.Path(), SongData::Instance());
        MusicLibrary::SetInstance(library.get());
        library->Import({outside / "Morning Run.wav", outside / "Late Train.wav"});
        // Both songs must be finished before the menu is built: the test later counts exactly two
        // entries while the long song is still at work.
        ASSERT_TRUE(library->WaitIdle(60));
        library->SetLevel(library->Tracks()[0].hash, ChartLevel::Hard);
        RegisterHeadlessBoot("Intro", BuildIntroScene);
        RegisterMenuScene();
        SceneManager::LoadScene(0);
    }
    void TearDown() override {
        // The library is destroyed first, while the world, the display and both temp folders still
        // exist. The log is switched back on because booting through the intro turns it off.
        library.reset();
        Display::Close();
        Log::SetEnabled(true);
        WorldTest::TearDown();
        Resources::UseDefaultRoots();
    }
    static fs::path Shot(const std::string& name) {
        const char* dir = std::getenv("TB_LOOK_DIR");
        return fs::path(dir ? dir : fs::temp_directory_path().string()) / name;
    }
    // Takes a point as a fraction of the rect, with (0, 0) at its lower left, and returns the
    // colour drawn there. Screen y grows upwards while pixel rows start at the top, so the row is
    // flipped: at a height of 960, screen y 0 reads row 959. Clamping keeps the index inside the
    // buffer when the rect reaches past the screen edge.
    static Color PixelAt(const RectTransform& rt, Vector2 fraction) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!Display::ReadPixels(rgba, w, h)) return Color::Clear();
        const Rect r = rt.GetScreenRect();
        const int x = std::clamp(static_cast<int>(r.x + r.width * fraction.x), 0, w - 1);
        const int y = std::clamp(h - 1 - static_cast<int>(r.y + r.height * fraction.y), 0, h - 1);
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1.f};
    }
    // Counts distinct colours, reading every second pixel both ways and only where the rect
    // overlaps the screen. Each channel loses its low three bits, so close shades count as one:
    // 200 and 207 both become 25. The three 5-bit values are packed into one key.
    static size_t ColoursIn(const RectTransform& rt) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!Display::ReadPixels(rgba, w, h)) return 0;
        const Rect r = rt.GetScreenRect();
        std::set<uint32_t> colours;
        for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(h, static_cast<int>(r.y + r.height)); y += 2)
            for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(w, static_cast<int>(r.x + r.width)); x += 2) {
                const uint8_t* p = &rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
                colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            }
        return colours.size();
    }

    Engine::Testing::TempDir data{"mymusic-look"};
    Engine::Testing::TempDir outside{"mymusic-files"};
    std::unique_ptr<MusicLibrary> library;
};

}  // namespace

TEST_F(MyMusicLook, TheTabShowsAnalysedSongsOneAtWorkAndOneThatFailed) {
    RunFor(5.0, kDt);
    ASSERT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
    // A long song starts analysing and a file that is not audio waits behind it.
    MusicFixture::WriteSong(outside / "Long Drive.wav", 150, 44100);
    // The temporary stream closes at the end of the statement, so the text is written before
    // Import is given the file.
    std::ofstream(outside / "notes.ogg") << "not music";
    library->Import({outside / "Long Drive.wav"});
    library->Import({outside / "notes.ogg"});
    MenuScreen::Instance()->MyMusicSongs();
    const ImportedTrack* longDrive = nullptr;
    // Waits on the worker without drawing: frames are the slow part here.
    for (int i = 0; i < 20000 && !(longDrive && longDrive->progress > 0.1f); ++i) {
        // Pump is called by hand because no frames run in this loop. Each pass sleeps at least 1
        // ms, so the wait gives up after 20 seconds or more. Progress must pass 0.1 so that the 3%
        // point sampled below lies well inside the filled part.
        library->Pump();
        for (const ImportedTrack& t : library->Tracks())
            if (t.title == "Long Drive") longDrive = &t;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(longDrive, nullptr);
    ASSERT_EQ(longDrive->state, ImportedTrack::State::Analysing);
    Frames(2, kDt);
    ASSERT_TRUE(Display::SaveScreenshot(Shot("my_music_analysing.png")));

    auto* list = SceneManager::FindObjectOfType<MyMusicList>();
    ASSERT_NE(list, nullptr);
    // The row at work: its bar is filled from the left in the list's cyan, not at its far end.
    SceneObject* row = nullptr;
    for (const auto& child : list->gameObject().Find("Content")->children())
        if (SceneObject* title = child->Find("Title"); title && child->name == "StatusRow")
            if (title->GetComponent<Text>()->text == "Long Drive") row = child.get();
    ASSERT_NE(row, nullptr);
    SceneObject* bar = row->Find("Progress/Fill");
    ASSERT_NE(bar, nullptr);
    // Both samples use the rect of Fill itself, so the check relies on that rect spanning the
    // whole bar while only part of it is painted.
    const Color filled = PixelAt(RectTransform::Of(*bar), {0.03f, 0.5f});
    EXPECT_GT(filled.g, 0.5f);
    EXPECT_GT(filled.b, 0.7f);
    const Color empty = PixelAt(RectTransform::Of(*bar), {0.97f, 0.5f});
    EXPECT_LT(empty.g, 0.4f);
    EXPECT_NE(row->Find("Status")->GetComponent<Text>()->text.find("Analysing..."), std::string::npos);

    // The two analysed songs are song entries whose covers come from their sound.
    int entries = 0;
    // A Ref turns null once its object is destroyed, so these show at the end whether the entries
    // were kept or rebuilt.
    std::vector<Ref<Song>> before;
    for (const auto& child : list->gameObject().Find("Content")->children())
        if (Song* s = child->GetComponent<Song>(); s && child->activeSelf()) {
            ++entries;
            before.emplace_back(*s);
            ASSERT_NE(s->songImage.Get(), nullptr);
            EXPECT_GT(ColoursIn(RectTransform::Of(s->songImage->gameObject())), 40u);
            EXPECT_TRUE(s->songInfo->IsImported());
        }
    EXPECT_EQ(entries, 2);

    // Finished: the failed file says why, and the long song became an entry.
    ASSERT_TRUE(library->WaitIdle(120));
    Frames(3, kDt);
    ASSERT_TRUE(Display::SaveScreenshot(Shot("my_music_done.png")));
    bool saidWhy = false;
    for (const auto& child : list->gameObject().Find("Content")->children())
        if (SceneObject* status = child->Find("Status"))
            if (status->GetComponent<Text>()->text.find("Can't be played: not an audio file") != std::string::npos)
                saidWhy = true;
    EXPECT_TRUE(saidWhy);
    EXPECT_EQ(list->RowCount(), 3 * 2 + 1);
    // Songs that did not change kept their entries: a finished analysis makes only its own rows.
    for (const Ref<Song>& s : before) EXPECT_NE(s.Get(), nullptr);
    // With nothing left to analyse, further frames must not build rows again.
    const int built = list->RowsBuilt();
    Frames(3, kDt);
    EXPECT_EQ(list->RowsBuilt(), built);
}
