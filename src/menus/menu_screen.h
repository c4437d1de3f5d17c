#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "foundation/singleton_bind_alive.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "play_screen/image_look.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine

namespace DailyRewardsKit {
class DailyRewardsPanel;
}
namespace Engine {
class Animator;
}

class AudioManager;
class MenuCoinDisplay;
class ShopControll;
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
    static constexpr const char* kQuitTitle = "Quit Tamboro?";
    static constexpr const char* kQuitText = "Your songs and coins are saved.";

    Engine::Ref<Engine::SceneObject> menuPanel;
    Engine::Ref<MenuCoinDisplay> coinDisplay;

    // The three menu tabs and their buttons: 0 songs, 1 shop, 2 settings. Each button shows its
    // picture (menuBtnImage) and label in the selected or unselected look.
    Engine::Ref<Engine::SceneObject> listMusicPanel, shopPanel, settingPanel;
    std::array<Engine::Ref<Engine::Image>, 3> menuBtnImage;
    std::array<ImageLook, 3> activeMenuSprite, unactiveMenuSprite;
    std::array<Engine::Ref<Engine::Text>, 3> menuBtnLabel;
    Engine::Color activeMenuLabelColor = Engine::Color::White();
    Engine::Color unactiveMenuLabelColor = Engine::Color::White();
    // The glow under the selected tab button.
    std::array<Engine::Ref<Engine::SceneObject>, 3> menuBtnGlow;
    // The gun showcase's turntable and its models in gun id order (the menu scene's Menu turns
    // and switches them).
    Engine::Ref<Engine::SceneObject> gunContainer;
    std::vector<Engine::Ref<Engine::SceneObject>> gunModels;
    // Shows the shop's gun tab each time the shop tab opens (the shop sets it).
    std::function<void()> pressGun;

    // The song lists and their tab buttons: 0 all songs, 1 hot, 2 favourites, 3 the player's own.
    static constexpr int kListCount = 4;
    Engine::Ref<Engine::SceneObject> allSong, hotSong, favouritesSong, myMusicSong;
    std::array<Engine::Ref<Engine::Image>, kListCount> listSongImage;
    std::array<Engine::Ref<Engine::Text>, kListCount> listSongLabel;
    std::array<ImageLook, kListCount> activeListSongSprite, unactiveListSongSprite;
    Engine::Color activeLabelColor = Engine::Color::White();
    Engine::Color unactiveLabelColor = Engine::Color::White();
    Engine::Ref<SongController> allSongController, hotSongController, favouritesSongController;

    Engine::Ref<Engine::SceneObject> notEnoughtPanel;
    // The shop tab's controller.
    Engine::Ref<ShopControll> shopControll;

    // The daily reward: the calendar's panel and the header's gift button, whose badge and pulse
    // say that today's reward waits.
    Engine::Ref<DailyRewardsKit::DailyRewardsPanel> dailyRewardsPanel;
    Engine::Ref<Engine::SceneObject> dailyRewardButton, dailyRewardBadge;
    Engine::Ref<Engine::Animator> dailyRewardPulse;
    // Whether the calendar opens by itself when the menu opens with a reward waiting. Off: the
    // gift button's badge and pulse invite the player instead, and nothing covers the menu a
    // player (or a script) came to use.
    static inline bool autoShowDailyReward = false;

    Engine::Ref<UIController> ui;
    Engine::Ref<AudioManager> audioManager;

    // Menu tabs: each shows its panel and hides the other two. PressListMusic(false) is the
    // silent start on the songs tab.
    void PressListMusic(bool click);
    void PressShop();
    void PressSetting();
    // Back on the songs tab with nothing open: "Quit Tamboro?"; yes quits as closing the window
    // does (the store is flushed on the way out).
    void AskQuit();
    // 0 songs, 1 shop, 2 settings.
    int SelectedTab() const { return selectedTab; }

    // Song-list tabs: each shows one list and hides the other two.
    void AllSong();
    void MyMusicSongs();
    void HotSong();
    void FavouriteSong();
    // Which list tab is selected: 0, 1 or 2.
    int SelectedList() const { return selectedList; }

    // The gift button: opens the calendar.
    void OpenDailyReward();
    // The calendar's claim button: click sound (the panel's), the claim (which credits through
    // the menu's listener), the redraw, and the daily reminder.
    void ClaimDailyReward();
    // The gift button's badge and pulse follow the calendar.
    void RefreshDailyReward();

    // The coins-for-a-video offer.
    void GetCoins();
    void HideNotEnoughCoinPanel(Engine::SceneObject* panel);

protected:
    void OnAwake() override;

private:
    void ShowTab(int k);
    void ChangeSpriteMenuBtn(int k);
    void ShowList(int k);
    void CheckListSongImage(int k);
    void ClickSound();
    // The reward action of GetCoins; it may run on a network's thread.
    static void TakeCoins(Engine::Ref<MenuScreen> menu, std::string rewardId);

    int selectedList = 0;
    int selectedTab = 0;
};
