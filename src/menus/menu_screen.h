#pragma once
#include <array>
#include <string>

#include "foundation/singleton_bind_alive.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "play_screen/image_look.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine

class AudioManager;
class MenuCoinDisplay;
class SongController;
class UIController;

// The menu side of the persistent UI controller: the menu screen with its coin display, the
// song panel with its three lists and their tabs, and the not-enough-coins panel with its
// coins-for-a-video offer. Like the controller it is built once per run and survives scene
// loads, so the lists (and the hot selection) stay the same for the whole run. When it wakes it
// hands the controller the panels that the controller's scene loading shows and hides. The coin
// count is its own animated display, not the controller's menuCoinText, whose plain refresh
// would fight the count.
class MenuScreen : public GameCommon::SingletonBindAlive<MenuScreen> {
public:
    static constexpr int kCoinsForVideo = 60;

    Engine::Ref<Engine::SceneObject> menuPanel;
    Engine::Ref<Engine::SceneObject> listMusicPanel;
    Engine::Ref<MenuCoinDisplay> coinDisplay;

    // The three song lists and their tab buttons: 0 all songs, 1 hot, 2 favourites.
    Engine::Ref<Engine::SceneObject> allSong, hotSong, favouritesSong;
    std::array<Engine::Ref<Engine::Image>, 3> listSongImage;
    std::array<Engine::Ref<Engine::Text>, 3> listSongLabel;
    std::array<ImageLook, 3> activeListSongSprite, unactiveListSongSprite;
    Engine::Color activeLabelColor = Engine::Color::White();
    Engine::Color unactiveLabelColor = Engine::Color::White();
    Engine::Ref<SongController> allSongController, hotSongController, favouritesSongController;

    Engine::Ref<Engine::SceneObject> notEnoughtPanel;

    Engine::Ref<UIController> ui;
    Engine::Ref<AudioManager> audioManager;

    // Song-list tabs: each shows one list and hides the other two.
    void AllSong();
    void HotSong();
    void FavouriteSong();
    // Which list tab is selected: 0, 1 or 2.
    int SelectedList() const { return selectedList; }

    // The coins-for-a-video offer.
    void GetCoins();
    void HideNotEnoughCoinPanel(Engine::SceneObject* panel);

protected:
    void OnAwake() override;

private:
    void ShowList(int k);
    void CheckListSongImage(int k);
    void ClickSound();
    // The reward action of GetCoins; it may run on a network's thread.
    static void TakeCoins(Engine::Ref<MenuScreen> menu, std::string rewardId);

    int selectedList = 0;
};
