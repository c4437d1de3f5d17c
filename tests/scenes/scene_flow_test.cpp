/*
 * Walks the game from intro to menu to play scene and back, telling the scenes apart by build
 * index: 0 is the intro, 1 the menu, 2 the play scene. Each test loads its own starting scene,
 * advances time with RunFor, then checks which scene is active and which panels are switched on.
 * The menu screen sits in the persistent scene, so it outlives scene loads and has to show and
 * hide its own panels as scenes change.
 */
#include <gtest/gtest.h>

#include "menus/intro.h"
#include "menus/menu_fixture.h"
#include "menus/menu_screen.h"
#include "menus/song_controller.h"
#include "platform/input/touch_script.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/intro_scene.h"
#include "scenes/menu_scene.h"

namespace {

// The game's first two scenes as registered, driven through their own buttons.
class SceneFlowTest : public MenuTest {
protected:
    // Registers both scenes but loads neither, since the tests start from different ones.
    void SetUp() override {
        MenuTest::SetUp();
        RegisterIntroScene();
        RegisterMenuScene();
    }
    static int ActiveScene() { return Engine::SceneManager::GetActiveScene().buildIndex; }
};

TEST_F(SceneFlowTest, TheIntroLoadsTheMenuAfterThreeSeconds) {
    Engine::SceneManager::LoadScene(0);
    Engine::SceneObject* text = Engine::SceneManager::GetActiveScene().Find("Intro/LoadingText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetComponent<Engine::Text>()->text, "Loading... 0%");
    // Stops 0.1 s short of the wait; the next 0.3 s ends 0.2 s past it, so the menu must become
    // active within that window.
    RunFor(Intro::kWaitSeconds - 0.1);
    EXPECT_EQ(ActiveScene(), 0);
    RunFor(0.3);
    ASSERT_EQ(ActiveScene(), 1);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().Find("Intro"), nullptr);

    MenuScreen* screen = MenuScreen::Instance();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->gameObject().scene(), &Engine::SceneManager::PersistentScene());
    EXPECT_TRUE(screen->menuPanel->activeInHierarchy());
    EXPECT_EQ(Ui().menuPanel.Get(), screen->menuPanel.Get());
}

TEST_F(SceneFlowTest, AnEntrysPlayButtonGoesToThePlaySceneAndHomeComesBackToTheSameMenu) {
    Engine::SceneManager::LoadScene(1);
    RunFor(0.5);
    MenuScreen& screen = *MenuScreen::Instance();
    Song& entry = *screen.allSongController->songs[1];
    Press(entry.gameObject(), "Actions/Play");
    EXPECT_EQ(CurrentSong(), 1);
    EXPECT_TRUE(Ui().loadingPanel->activeSelf());
    EXPECT_FALSE(screen.menuPanel->activeSelf());
    EXPECT_FALSE(screen.listMusicPanel->activeSelf());
    RunFor(1.5);
    EXPECT_EQ(ActiveScene(), 2);
    EXPECT_FALSE(Ui().loadingPanel->activeSelf());
    EXPECT_FALSE(screen.menuPanel->activeSelf()) << "the play scene is not covered by the menu";

    Ui().LoadMenu();
    RunFor(1.5);
    ASSERT_EQ(ActiveScene(), 1);
    // Compares addresses: coming home must reuse the same screen object, not build a second one.
    EXPECT_EQ(MenuScreen::Instance(), &screen);
    EXPECT_TRUE(screen.menuPanel->activeInHierarchy());
    EXPECT_TRUE(screen.listMusicPanel->activeInHierarchy());
    EXPECT_FALSE(Ui().loadingPanel->activeSelf());
    EXPECT_FLOAT_EQ(Engine::RectTransform::Of(*screen.allSong).anchoredPosition.x, 0.f) << "slid back in";
    EXPECT_EQ(Audio().curSong, &SongAt(1)) << "the preview of the song just played";
    EXPECT_TRUE(Audio().demo.IsRunning());
}

TEST_F(SceneFlowTest, AFingerScrollsTheListAndTapsAnEntrysButtons) {
    // Which entry gets tapped depends on where the scroll ends, so every song is made owned before
    // the menu loads.
    for (int id = 0; id < SongCount(); ++id) SongAt(id).isBought = true;
    Engine::SceneManager::LoadScene(1);
    RunFor(0.6);
    MenuScreen& screen = *MenuScreen::Instance();
    SongController& all = *screen.allSongController;
    // A long drag upwards over the list, starting on an entry's card.
    Engine::TouchScript::Drag({540.f, 500.f}, {540.f, 1500.f}, 20);
    // Lets the drag play out before positions are read. The finger travels 1000 units up, and the
    // content must have followed by more than half of that.
    RunFor(1.0);
    EXPECT_GT(all.content->anchoredPosition.y, 500.f);
    EXPECT_FALSE(all.topSong->activeSelf());
    EXPECT_EQ(CurrentSong(), 0) << "a drag presses nothing";

    // A tap on the preview of an entry in the middle of the screen, then on its play button.
    Song* target = nullptr;
    // There is no break, so the last entry inside the band wins; target stays null if none is
    // there.
    for (const auto& s : all.songs) {
        const float y = Engine::RectTransform::Of(s->gameObject()).ScreenPosition().y;
        if (y > 600.f && y < 1300.f) target = s.Get();
    }
    ASSERT_NE(target, nullptr);
    const int id = target->songInfo->id;
    Engine::TouchScript::Tap(Engine::RectTransform::Of(*target->playMusicButton).GetScreenRect().center());
    Frames(4);
    EXPECT_EQ(Preview(*target), kPlaying);
    EXPECT_EQ(Audio().curSong, &SongAt(id));
    Engine::TouchScript::Tap(Engine::RectTransform::Of(*target->playButton).GetScreenRect().center());
    // A few frames are enough here because the check below is for the request, not for the play
    // scene being active.
    Frames(3);
    EXPECT_EQ(CurrentSong(), id);
    EXPECT_TRUE(PlaySceneRequested());
}

}  // namespace
