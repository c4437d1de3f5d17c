/*
 * Builds the whole menu in code: header, song lists, shop, settings, bottom tab bar, gun showcase
 * and dialogs. The helpers receive the MenuScreen component and store in it references to what
 * they create, so it is the shared state that ties the parts together, and button presses go back
 * to its methods. BuildMenuScreen runs the helpers in a fixed order, because later ones look up
 * objects of earlier ones by name or path, and it activates the root at the end. BuildMenuScene
 * then passes the finished screen to a Menu component, while the registered preparation steps load
 * the pictures beforehand.
 */
#include "scenes/menu_scene.h"

#include <array>
#include <exception>
#include <string>

#include "audio/audio_manager.h"
#include "data/scene_index.h"
#include "data/gun_data.h"
#include "data/song_data.h"
#include "data/tile_data.h"
#include "menus/banner_room.h"
#include "menus/menu.h"
#include "menus/menu_coin_display.h"
#include "menus/menu_screen.h"
#include "menus/shop_controll.h"
#include "menus/song.h"
#include "menus/song_controller.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/render/animator.h"
#include "platform/render/materials.h"
#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/control_name.h"
#include "platform/ui/image.h"
#include "platform/ui/model_view.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "play_screen/hud_widgets.h"
#include "platform/sdk/daily_rewards/daily_rewards.h"
#include "platform/sdk/daily_rewards/daily_rewards_panel.h"
#include "scenes/menu_templates.h"
#include "scenes/my_music_layout.h"
#include "menus/my_music_list.h"
#include "scenes/shop_layout.h"
#include "scenes/settings_layout.h"
#include "platform/ui/back_handler.h"

using namespace HudWidgets;
using Engine::Color;
using Engine::FontStyle;
using Engine::Image;
using Engine::SceneObject;
using Engine::Text;
using Engine::Vector2;

namespace {

constexpr const char* kBackground = "images/background_menu";
constexpr const char* kCoin = "images/ui_coin";
constexpr const char* kGift = "images/ui_gift";
constexpr const char* kTabSongs = "images/ui_tab_songs";
constexpr const char* kTabShop = "images/ui_tab_shop";
constexpr const char* kTabSettings = "images/ui_tab_settings";

// These measures are in units of the 1080 by 1920 reference canvas. The header ends 190 below the
// top and the song tabs start at 212, which leaves a gap of 22.
constexpr float kHeaderHeight = 190.f;
constexpr float kTabsTop = 212.f;
// The lists fill the screen below the tabs, inset by this much.
constexpr float kListTop = 340.f;
constexpr float kListInset = 40.f;
// The menu tab bar along the bottom.
constexpr float kTabBarHeight = 210.f;
// Half of this gap goes above the featured card and half below it, 20 units each.
constexpr float kFeaturedGap = 40.f;
constexpr float kFavouritesHeader = 150.f;

// Deduces the reference type from the argument, so it yields a reference to exactly that class.
// Where a field holds a base class, such as a button's targetGraphic, the type is written out
// instead.
template <class T>
Engine::Ref<T> RefTo(T& t) {
    return Engine::Ref<T>(t);
}

void BuildBackdrop(SceneObject& menuPanel) {
    SceneObject& bg = Fill(menuPanel, "Background");
    Image& picture = bg.AddComponent<Image>();
    picture.sprite = Engine::Sprite::Load(kBackground);
    picture.raycastTarget = false;
    // The sunset stays a mood behind the cards, not a picture competing with them.
    Image& shade = Panel(Fill(menuPanel, "Shade"), Palette::Night.WithAlpha(0.45f),
                         Palette::Night.WithAlpha(0.82f), 0.f);
    shade.raycastTarget = false;
}

// Measured from the pill's left edge, the icon covers 12 to 94, the number 108 to 258, and the
// plus button 262 to 338 of the 350 available. A wider number box would run into the button.
void BuildCoins(SceneObject& header, MenuScreen& screen) {
    SceneObject& coins = Node(header, "Coins", At::Right, {-215.f, 0.f}, {350.f, 104.f});
    Glow(coins, "Halo", At::Center, {}, {420.f, 170.f}, Palette::Gold.WithAlpha(0.18f));
    Panel(coins, Palette::Night.WithAlpha(0.88f), std::nullopt, 52.f).raycastTarget = false;
    Outline(coins, Palette::Gold.WithAlpha(0.75f), 3.f, 52.f);
    Image& icon = Icon(coins, "Icon", kCoin, At::Left, {53.f, 0.f}, {82.f, 82.f});
    auto& punch = icon.gameObject().AddComponent<Engine::Animator>();
    punch.useUnscaledTime = true;
    // The clip is only added here, not started; the display receives the animator and can play it
    // by this name.
    punch.AddClip("Gain", Engine::AnimationClip::Punch(0.3f, 0.35f));
    Text& value = Label(coins, "Value", "0", 54.f, Palette::Gold, FontStyle::Bold, At::Left, {183.f, 2.f},
                        {150.f, 90.f});
    value.alignment = Engine::TextAnchor::MiddleLeft;
    Engine::Button& more = RoundButton(coins, "GetCoins", At::Right, {-50.f, 0.f}, 76.f, Looks::Primary,
                                       Bind(screen, &MenuScreen::GetCoins));
    Label(more.gameObject(), "Plus", "+", 56.f, Palette::Night, FontStyle::Bold, At::Center, {0.f, 3.f},
          {76.f, 76.f});

    // The display goes on the pill itself and gets its text and animator while the root is still
    // inactive. The screen keeps a reference to it as well.
    auto& display = coins.AddComponent<MenuCoinDisplay>();
    display.coinText = RefTo(value);
    display.punch = RefTo(punch);
    screen.coinDisplay = RefTo(display);
}

void BuildHeader(SceneObject& menuPanel, MenuScreen& screen) {
    // Offsets place an object's centre, so half the height below the top edge makes the header
    // touch it and cover 0 to 190.
    SceneObject& header =
        Node(menuPanel, "Header", At::Top, {0.f, -kHeaderHeight * 0.5f}, {1080.f, kHeaderHeight});
    Glow(header, "LogoGlow", At::Left, {290.f, -6.f}, {560.f, 170.f}, Palette::Magenta.WithAlpha(0.3f));
    Text& logo = Label(header, "Logo", "TAMBORO", 90.f, Palette::White, FontStyle::Bold, At::Left,
                       {310.f, 0.f}, {520.f, 130.f});
    logo.alignment = Engine::TextAnchor::MiddleLeft;
    logo.outlineWidth = 4.f;
    logo.outlineColor = Palette::Magenta;
    logo.shadowOffset = {0.f, -7.f};
    logo.shadowColor = Palette::Cyan.WithAlpha(0.5f);
    BuildCoins(header, screen);
}

// Builds the four filter tabs above the lists. The index k links a tab's name, label, operation
// and control name with the screen's image, label and sprite arrays, so every array must keep the
// same order.
void BuildTabs(SceneObject& listPanel, MenuScreen& screen) {
    // The arrays take their size from the screen's list count. If that count grows, missing
    // entries become null pointers without a compile error, so extend all four arrays, and the
    // spacing below, together with it.
    constexpr size_t kTabs = MenuScreen::kListCount;
    constexpr std::array<const char*, kTabs> kNames{"AllSongTab", "HotSongTab", "FavouriteSongTab", "MyMusicTab"};
    constexpr std::array<const char*, kTabs> kLabels{"ALL SONGS", "HOT", "FAVOURITES", "MY MUSIC"};
    const std::array<void (MenuScreen::*)(), kTabs> operations{&MenuScreen::AllSong, &MenuScreen::HotSong,
                                                               &MenuScreen::FavouriteSong, &MenuScreen::MyMusicSongs};
    constexpr std::array<const char*, kTabs> kControls{"allSongTab", "hotSongTab", "favouriteSongTab", "myMusicTab"};
    // The centre lies 212 + 52 = 264 below the top, so the bar covers 212 to 316 and the list area
    // starts 24 below it.
    SceneObject& bar = Node(listPanel, "Tabs", At::Top, {0.f, -kTabsTop - 52.f}, {1000.f, 104.f});
    Panel(bar, Palette::Night.WithAlpha(0.75f), std::nullopt, 52.f).raycastTarget = false;
    Outline(bar, Palette::Violet.WithAlpha(0.4f), 2.f, 52.f);
    screen.activeLabelColor = Palette::Night;
    screen.unactiveLabelColor = Palette::Soft;
    for (size_t k = 0; k < kTabs; ++k) {
        // Subtracting 1.5 centres four tabs on the bar, at -369, -123, 123 and 369. With a width
        // of 238 they stand 8 apart, and the outer edges at 488 stay inside the bar's half width
        // of 500.
        SceneObject& tab = Node(bar, kNames[k], At::Center, {(static_cast<float>(k) - 1.5f) * 246.f, 0.f},
                                {238.f, 84.f});
        Image& face = Panel(tab, Palette::Cyan, std::nullopt, 42.f);
        Text& label = Label(tab, "Label", kLabels[k], 29.f, Palette::Night, FontStyle::Bold, At::Center,
                            {0.f, 1.f}, {226.f, 80.f});
        auto& button = tab.AddComponent<Engine::Button>();
        Engine::NameControl(tab, kControls[k]);
        // The field refers to the base class Graphic, so RefTo, which would give a reference to
        // Image, does not fit here.
        button.targetGraphic = Engine::Ref<Engine::Graphic>(face);
        button.onClick.AddListener(Bind(screen, operations[k]));
        screen.listSongImage[k] = RefTo(face);
        screen.listSongLabel[k] = RefTo(label);
        // The sprites are empty on purpose: the selected and unselected looks of these tabs differ
        // only in colour, and the rounded face comes from the panel.
        screen.activeListSongSprite[k] = {Engine::Sprite{}, Palette::Cyan};
        screen.unactiveListSongSprite[k] = {Engine::Sprite{}, Palette::NavyLight.WithAlpha(0.0f)};
        (k == 0 ? screen.activeListSongSprite : screen.unactiveListSongSprite)[k].ApplyTo(face);
        // The first tab starts selected, which matches the all-songs list being the only one left
        // active by BuildMenuScreen.
        label.color = k == 0 ? screen.activeLabelColor : screen.unactiveLabelColor;
    }
}

// A list on its own scroll view; it starts out of view on the right and slides in when shown.
// Each list fills the list area, so that its anchored position is 0 in place and 1000 hidden.
SongController& BuildList(SceneObject& listArea, std::string_view name, TypeSongController type) {
    // The list is one object that carries panel, mask, scroll view and controller. The mask cuts
    // off entries that scroll past its edges, and the controller is returned so that the caller
    // can hide the list and store it in the screen.
    SceneObject& list = Fill(listArea, name);
    Engine::RectTransform::Of(list).anchoredPosition = {SongController::kHiddenX, 0.f};
    Panel(list, Palette::Night.WithAlpha(0.35f), std::nullopt, 40.f);
    list.AddComponent<Engine::RectMask>();
    auto& scroll = list.AddComponent<Engine::ScrollView>();

    SceneObject& contentObj = list.CreateChild("Content");
    Engine::RectTransform& content = Engine::RectTransform::Of(contentObj);
    // Both anchors lie on the top edge and the pivot is at the top centre, so the content is as
    // wide as the list and a growing height extends it downwards. With a zero sizeDelta it starts
    // with no height.
    content.anchorMin = {0.f, 1.f};
    content.anchorMax = {1.f, 1.f};
    content.pivot = {0.5f, 1.f};
    content.sizeDelta = {0.f, 0.f};
    scroll.content = RefTo(content);

    auto& controller = list.AddComponent<SongController>();
    controller.typeSongController = type;
    // The template and the content must be set before the root is activated, since the controller
    // builds its entries from them.
    controller.songTemplate = MenuTemplates::SongEntry();
    controller.content = RefTo(content);
    // Favourites have a fixed heading in place of a featured song, so topSong and topS are not set
    // for this type.
    if (type == TypeSongController::Favorite) {
        // The content's first child stays when the list tears its entries down.
        SceneObject& head = Node(contentObj, "Header", At::Top, {0.f, -kFavouritesHeader * 0.5f},
                                 {940.f, kFavouritesHeader - 40.f});
        Label(head, "Title", "YOUR FAVOURITES", 44.f, Palette::Magenta, FontStyle::Bold, At::Top,
              {0.f, -30.f}, {900.f, 60.f});
        Label(head, "Hint", "Tap the heart of any song to keep it here", 30.f, Palette::Soft,
              FontStyle::Regular, At::Bottom, {0.f, 22.f}, {900.f, 44.f});
        controller.topHeight = kFavouritesHeader;
    } else {
        // The featured card and its gap are counted as one block, so the ordinary entries start
        // below both.
        controller.topHeight = MenuTemplates::kFeaturedHeight + kFeaturedGap;
        SceneObject& top = contentObj.CreateChild("TopSong");
        // The last argument is the card's centre: half the gap plus half the card's height below
        // the content's top, which leaves 20 above the card and 20 below it.
        Song& topSong = MenuTemplates::BuildFeaturedEntry(
            top, type == TypeSongController::HotSong ? "HOT PICK" : "FEATURED",
            -(kFeaturedGap * 0.5f + MenuTemplates::kFeaturedHeight * 0.5f));
        controller.topSong = RefTo(top);
        controller.topS = RefTo(topSong);
    }
    // This is the centre of the first ordinary entry: past the top block, then half a slot further
    // down. It is negative because y grows upwards. It depends on topHeight, so it must come after
    // both branches.
    controller.topPosition = -(controller.topHeight + SongController::kSlotPitch * 0.5f);

    // The listener looks the controller up on each call and does nothing if it is gone, so it
    // holds no bare pointer. The scroll position passed in is ignored.
    Engine::Ref<SongController> target(controller);
    scroll.onValueChanged.AddListener([target](Vector2) {
        if (SongController* c = target.Get()) c->OnScrollMove();
    });
    return controller;
}

// Builds the dialog as a full-screen veil with a card on it and leaves it hidden. It hangs on its
// own canvas, not in the menu's tree, so its buttons reach the screen through references.
void BuildNotEnoughCoins(SceneObject& canvas, MenuScreen& screen) {
    SceneObject& panel = Fill(canvas, "NotEnoughtPanel");
    // Unlike the menu's shade, this veil keeps its raycast target, so presses beside the card do
    // not go through to what lies behind.
    Panel(panel, Palette::Night.WithAlpha(0.82f), Color::Hex(0x1a0a3a).WithAlpha(0.82f), 0.f);
    Glow(panel, "CardGlow", At::Center, {0.f, 40.f}, {960.f, 880.f}, Palette::Gold.WithAlpha(0.22f));
    SceneObject& card = Node(panel, "Card", At::Center, {0.f, 40.f}, {820.f, 760.f});
    Panel(card, Palette::NavyLight.WithAlpha(0.97f), Palette::Night.WithAlpha(0.97f), 56.f);
    Outline(card, Palette::Gold.WithAlpha(0.85f), 4.f, 56.f);
    Glow(card, "CoinGlow", At::Top, {0.f, -125.f}, {300.f, 240.f}, Palette::Gold.WithAlpha(0.45f), true);
    Icon(card, "Coin", kCoin, At::Top, {0.f, -125.f}, {150.f, 150.f});
    Text& title = Label(card, "Title", "NOT ENOUGH COINS", 62.f, Palette::White, FontStyle::Bold, At::Top,
                        {0.f, -272.f}, {760.f, 90.f});
    title.outlineWidth = 3.f;
    title.outlineColor = Palette::GoldDeep;
    title.shadowOffset = {0.f, -5.f};
    title.shadowColor = Palette::Gold.WithAlpha(0.4f);
    // The sentence and the button below both take the amount from kCoinsForVideo, so they cannot
    // disagree with each other.
    Label(card, "Offer",
          "Watch a short video and get " + std::to_string(MenuScreen::kCoinsForVideo) + " coins.", 36.f,
          Palette::Soft, FontStyle::Regular, At::Top, {0.f, -362.f}, {740.f, 56.f});
    PillButton(card, "GetCoins", "\u25B6  GET " + std::to_string(MenuScreen::kCoinsForVideo), At::Bottom,
               {0.f, 258.f}, {520.f, 124.f}, Looks::Reward, Bind(screen, &MenuScreen::GetCoins));
    // The handler needs the panel as an argument, so a plain method binding does not fit. Both the
    // screen and the panel are captured as references and looked up when the button is pressed.
    Engine::Ref<MenuScreen> target(screen);
    Engine::Ref<SceneObject> self(panel);
    PillButton(card, "Later", "LATER", At::Bottom, {0.f, 112.f}, {340.f, 96.f}, Looks::Quiet, [target, self] {
        if (MenuScreen* s = target.Get()) s->HideNotEnoughCoinPanel(self.Get());
    });
    panel.SetActive(false);
    Engine::NamePanel(panel, "notEnoughtPanel");
    // The buttons are found again by the names they were created with; renaming one without the
    // other would silently leave it without a control name.
    if (SceneObject* get = card.Find("GetCoins")) Engine::NameControl(*get, "notEnoughtGetCoinsBtn");
    if (SceneObject* later = card.Find("Later")) Engine::NameControl(*later, "notEnoughtLaterBtn");
    screen.notEnoughtPanel = RefTo(panel);
}

// The menu tab bar: songs, shop, settings, each a picture over its label; the selected one lit.
void BuildMenuTabs(SceneObject& menuPanel, MenuScreen& screen) {
    // The position in these arrays is also the index in the screen's menuBtn arrays: 0 for songs,
    // 1 for shop, 2 for settings.
    constexpr std::array<const char*, 3> kNames{"SongsTab", "ShopTab", "SettingsTab"};
    constexpr std::array<const char*, 3> kLabels{"SONGS", "SHOP", "SETTINGS"};
    constexpr std::array<const char*, 3> kPictures{kTabSongs, kTabShop, kTabSettings};
    constexpr std::array<const char*, 3> kControls{"songsTab", "shopTab", "settingsTab"};
    SceneObject& bar = Node(menuPanel, "MenuTabs", At::Bottom, {0.f, kTabBarHeight * 0.5f}, {1080.f, kTabBarHeight});
    Panel(bar, Palette::Navy.WithAlpha(0.96f), Palette::Night, 0.f);
    SceneObject& rim = Node(bar, "Rim", At::Top, {0.f, -1.5f}, {1080.f, 3.f});
    Panel(rim, Palette::Violet.WithAlpha(0.6f), std::nullopt, 0.f).raycastTarget = false;
    screen.activeMenuLabelColor = Palette::Cyan;
    screen.unactiveMenuLabelColor = Palette::Soft;
    Engine::Ref<MenuScreen> target(screen);
    // The songs entry is a lambda because PressListMusic takes an argument; the other two methods
    // take none and can be bound directly.
    const std::array<std::function<void()>, 3> presses{
        [target] {
            if (MenuScreen* s = target.Get()) s->PressListMusic(true);
        },
        Bind(screen, &MenuScreen::PressShop), Bind(screen, &MenuScreen::PressSetting)};
    for (size_t k = 0; k < 3; ++k) {
        // Subtracting 1 centres the three tabs at -360, 0 and 360. At 340 wide they stand 20 apart
        // and end at 530, inside the half width of 540.
        SceneObject& tab = Node(bar, kNames[k], At::Center, {(static_cast<float>(k) - 1.f) * 360.f, -4.f},
                                {340.f, 190.f});
        // The clear image draws nothing but covers the whole 340 by 190 tab, so that a press
        // between the icon and the label counts too.
        Image& hit = tab.AddComponent<Image>();
        hit.color = Color::Clear();
        // The halo and the strip share this parent, so one SetActive call turns the whole
        // selection mark on or off.
        SceneObject& glow = Node(tab, "Selected", At::Center, {}, {340.f, 190.f});
        Glow(glow, "Halo", At::Center, {0.f, 22.f}, {200.f, 140.f}, Palette::Cyan.WithAlpha(0.25f), true);
        Panel(Node(glow, "Bar", At::Top, {0.f, -4.f}, {120.f, 8.f}), Palette::Cyan, std::nullopt, 4.f).raycastTarget =
            false;
        Image& icon = Icon(tab, "Icon", kPictures[k], At::Center, {0.f, 24.f}, {88.f, 88.f});
        Text& label = Label(tab, "Label", kLabels[k], 32.f, Palette::Soft, FontStyle::Bold, At::Center, {0.f, -52.f},
                            {320.f, 46.f});
        auto& button = tab.AddComponent<Engine::Button>();
        button.targetGraphic = Engine::Ref<Engine::Graphic>(icon);
        button.onClick.AddListener(presses[k]);
        Engine::NameControl(tab, kControls[k]);
        screen.menuBtnImage[k] = RefTo(icon);
        screen.menuBtnLabel[k] = RefTo(label);
        screen.menuBtnGlow[k] = RefTo(glow);
        // Both states use the same picture and differ only in tint: cyan when selected, faded soft
        // when not.
        const Engine::Sprite picture = Engine::Sprite::Load(kPictures[k]);
        screen.activeMenuSprite[k] = {picture, Palette::Cyan};
        screen.unactiveMenuSprite[k] = {picture, Palette::Soft.WithAlpha(0.8f)};
        (k == 0 ? screen.activeMenuSprite : screen.unactiveMenuSprite)[k].ApplyTo(icon);
        label.color = k == 0 ? screen.activeMenuLabelColor : screen.unactiveMenuLabelColor;
        // Songs is the tab shown first, so only its mark starts visible. This agrees with the shop
        // and settings panels being built inactive.
        glow.SetActive(k == 0);
    }
}

// The 3D gun showcase on the shop's stage, where the focused gun stands: a turntable with one
// model per gun of the catalog, drawn from the same solids as the gun of the round; the flat
// picture stays under it only for a gun without a model.
void BuildGunShowcase(SceneObject& shopPanel, MenuScreen& screen) {
    // This path must match the names ShopLayout gives its objects, and the shop must be built
    // before this call. If the place is not found, the showcase gets a stage of its own near the
    // top of the panel.
    SceneObject* place = shopPanel.Find("Shop/Stage/GunImage");
    SceneObject& stage = place ? Fill(*place, "GunShowcase")
                               : Node(shopPanel, "GunShowcase", At::Top, {0.f, -330.f}, {620.f, 560.f});
    SceneObject& turntable = Fill(stage, "Turntable");
    // Three quarters towards the player: the barrel points right and a little forward.
    turntable.transform().localRotation = Engine::Quaternion::AngleAxis(-62.f, {0.f, 1.f, 0.f});
    screen.gunContainer = RefTo(turntable);
    // The models are added in catalog order, one per gun, even for a gun without parts, so a
    // position in this list equals the gun's position in the catalog.
    screen.gunModels.clear();
    try {
        for (const GunInfo& gun : GunData::Instance().gunInfos) {
            SceneObject& obj = Fill(turntable, "Gun" + std::to_string(gun.id));
            auto& view = obj.AddComponent<Engine::ModelView>();
            // Every view gets the same turntable, so a single rotation applies to whichever gun is
            // shown.
            view.turntable = RefTo(turntable);
            for (const GunModelPart& part : gun.gunModel.parts) {
                // Each part becomes one box, with the material's first colour at the bottom and
                // its second at the top. The part's rotation is given as three Euler angles and
                // converted here.
                const auto material = Engine::Materials::Get(part.material);
                Engine::ModelBox box;
                box.size = part.size;
                box.position = part.pos;
                box.rotation = Engine::Quaternion::Euler(part.rot.x, part.rot.y, part.rot.z);
                box.bottom = material->color;
                box.top = material->color2;
                box.glow = material->glow;
                view.boxes.push_back(box);
            }
            // Only the gun with id 0 starts visible; without this the models would overlap, since
            // they all fill the same turntable.
            obj.SetActive(gun.id == 0);
            screen.gunModels.push_back(RefTo(obj));
        }
        // The flat picture is made clear only after the loop has finished with at least one model.
        // If the catalog throws or is empty, the picture stays visible.
        if (place && !screen.gunModels.empty())
            if (auto* picture = place->GetComponent<Image>()) picture->color = Color::Clear();
    } catch (const std::exception&) {
        // The catalog has logged what is broken; the showcase stays empty.
    }
}

// The gift button in the header and the calendar's own panel over the whole menu.
void BuildDailyReward(SceneObject& root, MenuScreen& screen) {
    DailyRewardsKit::DailyRewards& calendar = DailyRewardsKit::DailyRewards::Instance();
    // Load runs only when the calendar is not enabled yet. It may still be disabled afterwards,
    // which is checked again at the end to hide the gift button.
    if (!calendar.IsEnabled()) calendar.Load();
    DailyRewardsKit::PanelTheme theme;
    theme.veil = Palette::Night.WithAlpha(0.84f);
    theme.cardTop = Palette::NavyLight;
    theme.cardBottom = Palette::Night;
    theme.rim = Palette::Gold;
    theme.cellTop = Palette::Navy;
    theme.cellBottom = Palette::Night;
    theme.cellEdge = Palette::Violet;
    theme.today = Palette::Cyan;
    theme.claimed = Palette::Magenta;
    theme.softText = Palette::Soft;
    theme.amount = Palette::Gold;
    theme.buttonTop = Palette::Gold;
    theme.buttonBottom = Palette::GoldDeep;
    theme.buttonLabel = Palette::Night;
    theme.waitingButton = Palette::NavyLight;
    theme.coinPicture = kCoin;
    auto& panel = DailyRewardsKit::DailyRewardsPanel::Build(root, calendar, theme);
    // The panel's reference is stored before the header is looked up, so the calendar panel and
    // its callbacks are in place even if the function returns early there.
    screen.dailyRewardsPanel = RefTo(panel);
    Engine::Ref<MenuScreen> target(screen);
    panel.onClaim = [target] {
        if (MenuScreen* s = target.Get()) s->ClaimDailyReward();
    };
    panel.onButtonSound = [target] {
        // Both the screen and its audio manager are checked, because either can be absent at the
        // moment of the press.
        if (MenuScreen* s = target.Get(); s && s->audioManager) s->audioManager->SoundPlayOneShot(0);
    };

    // The path starts at the root, so BuildHeader must have run before. Without a header there is
    // no gift button, and its three references in the screen stay unset.
    SceneObject* header = root.Find("MenuPanel/Header");
    if (!header) return;
    // Centred 450 from the right edge with a size of 100, the button covers 400 to 500. The coin
    // pill covers 40 to 390, so 10 units separate them.
    Engine::Button& gift = RoundButton(*header, "DailyReward", At::Right, {-450.f, 0.f}, 100.f, Looks::Hot,
                                       Bind(screen, &MenuScreen::OpenDailyReward));
    Icon(gift.gameObject(), "Icon", kGift, At::Center, {0.f, 2.f}, {62.f, 62.f});
    SceneObject& badge = Node(gift.gameObject(), "Badge", At::TopRight, {-12.f, -12.f}, {38.f, 38.f});
    Image& dot = Panel(badge, Palette::Gold, Palette::GoldDeep, 19.f);
    dot.shape = Engine::ImageShape::Circle;
    dot.raycastTarget = false;
    Label(badge, "Mark", "!", 28.f, Palette::Night, FontStyle::Bold, At::Center, {0.f, 1.f}, {38.f, 38.f});
    auto& pulse = gift.gameObject().AddComponent<Engine::Animator>();
    // The pulse is added but not started; the screen receives the animator together with the
    // badge.
    pulse.AddClip("Ready", Engine::AnimationClip::Pulse(0.07f, 1.1f));
    pulse.useUnscaledTime = true;
    screen.dailyRewardButton = RefTo(gift.gameObject());
    screen.dailyRewardBadge = RefTo(badge);
    screen.dailyRewardPulse = RefTo(pulse);
    if (!calendar.IsEnabled()) gift.gameObject().SetActive(false);
}

// Back in the menu: the songs tab asks whether to quit, the other tabs go back to it, and the
// menu's own panels close as their buttons close them.
void BackOnMenu(MenuScreen& screen) {
    // Each panel is read from the screen's fields, so this must run after they are all assigned.
    // An unset field is skipped and its panel simply gets no back handling.
    Engine::Ref<MenuScreen> target(screen);
    if (SceneObject* list = screen.listMusicPanel.Get())
        Engine::BackHandler::On(*list, Bind(screen, &MenuScreen::AskQuit));
    for (SceneObject* tab : {screen.shopPanel.Get(), screen.settingPanel.Get()})
        if (tab)
            Engine::BackHandler::On(*tab, [target] {
                if (MenuScreen* s = target.Get()) s->PressListMusic(true);
            });
    // Back is tied to the Later button itself, so closing the dialog this way follows the same
    // path as pressing it.
    if (SceneObject* panel = screen.notEnoughtPanel.Get())
        if (SceneObject* later = panel->Find("Card/Later"))
            if (auto* button = later->GetComponent<Engine::Button>()) Engine::BackHandler::Presses(*panel, *button);
    if (auto* daily = screen.dailyRewardsPanel.Get())
        if (Engine::Button* close = daily->CloseButton()) Engine::BackHandler::Presses(daily->gameObject(), *close);
}

}  // namespace

MenuScreen& BuildMenuScreen() {
    // A repeated call returns the existing screen and builds nothing, so there is never a second
    // menu tree or a second dialog canvas from here.
    if (auto* existing = Engine::SceneManager::FindObjectOfType<MenuScreen>(true)) return *existing;
    SceneObject& root = SceneObject::Create("MenuScreen");
    // Built inactive so every component wakes with its whole layout in place.
    root.SetActive(false);
    auto& screen = root.AddComponent<MenuScreen>();
    auto& canvas = root.AddComponent<Engine::Canvas>();
    canvas.referenceResolution = {1080.f, 1920.f};
    canvas.sortingOrder = kMenuSortingOrder;

    SceneObject& menuPanel = Fill(root, "MenuPanel");
    BuildBackdrop(menuPanel);
    BuildHeader(menuPanel, screen);

    SceneObject& listPanel = Fill(menuPanel, "ListMusicPanel");
    BuildTabs(listPanel, screen);
    SceneObject& listArea = listPanel.CreateChild("Lists");
    // The arguments are left, bottom, right and top insets. The lists keep 40 at the sides, end 20
    // above the tab bar, and start 340 below the top.
    Engine::RectTransform::Of(listArea).Stretch(kListInset, kTabBarHeight + 20.f, kListInset, kListTop);
    SongController& all = BuildList(listArea, "AllSong", TypeSongController::AllSong);
    SongController& hot = BuildList(listArea, "HotSong", TypeSongController::HotSong);
    SongController& favourites = BuildList(listArea, "FavouritesSong", TypeSongController::Favorite);
    MyMusicList& myMusic = MyMusicLayout::Build(listArea);
    // The player's own music has a separate list type with its own layout; the screen keeps only
    // its object, not a controller.
    myMusic.gameObject().SetActive(false);
    screen.myMusicSong = RefTo(myMusic.gameObject());
    // Only the all-songs list is shown at first; the others build when their tab first opens them.
    hot.gameObject().SetActive(false);
    favourites.gameObject().SetActive(false);
    screen.allSong = RefTo(all.gameObject());
    screen.hotSong = RefTo(hot.gameObject());
    screen.favouritesSong = RefTo(favourites.gameObject());
    screen.allSongController = RefTo(all);
    screen.hotSongController = RefTo(hot);
    screen.favouritesSongController = RefTo(favourites);

    SceneObject& shopPanel = Fill(menuPanel, "ShopPanel");
    Engine::RectTransform::Of(shopPanel).Stretch(0.f, kTabBarHeight, 0.f, kHeaderHeight);
    shopPanel.SetActive(false);
    SceneObject& settingPanel = Fill(menuPanel, "SettingPanel");
    Engine::RectTransform::Of(settingPanel).Stretch(kListInset, kTabBarHeight + 20.f, kListInset, kHeaderHeight + 20.f);
    // The shop must exist before the showcase, which looks for the gun's place inside it. The
    // screen gets a callback to PressGun as well as a reference to the shop.
    ShopControll& shop = ShopLayout::BuildShop(shopPanel, root);
    screen.pressGun = Bind(shop, &ShopControll::PressGun);
    screen.shopControll = RefTo(shop);
    BuildGunShowcase(shopPanel, screen);
    BuildSettingsTab(settingPanel, BuildSettings());
    settingPanel.SetActive(false);
    BuildMenuTabs(menuPanel, screen);
    // The banner shows at the top of the menu: the header and the tabs' content make room for it
    // above the tab bar, which stays as it is.
    auto& bannerRoom = menuPanel.AddComponent<BannerRoom>();
    bannerRoom.fixedLine = kTabBarHeight;
    // These names must match the ones given when the parts were created above. A name that is not
    // found is skipped without an error, and that part would then not make room for the banner.
    // The MenuTabs bar is left out on purpose.
    for (const char* part : {"Header", "ListMusicPanel", "ShopPanel", "SettingPanel"})
        if (SceneObject* obj = menuPanel.Find(part)) bannerRoom.Add(Engine::RectTransform::Of(*obj));

    // The not-enough-coins panel opens from the menu's lists and from the outcome panels'
    // suggested songs, so it lives on a canvas of its own above both.
    SceneObject& notEnough = SceneObject::Create("NotEnoughCanvas");
    auto& notEnoughCanvas = notEnough.AddComponent<Engine::Canvas>();
    notEnoughCanvas.referenceResolution = {1080.f, 1920.f};
    notEnoughCanvas.sortingOrder = kMenuDialogSortingOrder;
    // The dialog has a root object of its own, so it needs its own mark to survive a scene change.
    Engine::SceneManager::DontDestroyOnLoad(notEnough);
    BuildNotEnoughCoins(notEnough, screen);
    BuildDailyReward(root, screen);

    screen.menuPanel = RefTo(menuPanel);
    screen.listMusicPanel = RefTo(listPanel);
    screen.shopPanel = RefTo(shopPanel);
    screen.settingPanel = RefTo(settingPanel);
    Engine::NamePanel(menuPanel, "menuPanel");
    Engine::NamePanel(listPanel, "listMusicPanel");
    Engine::NamePanel(shopPanel, "shopPanel");
    Engine::NamePanel(settingPanel, "settingPanel");
    // Runs after the panel fields are filled and after both dialogs are built, because it takes
    // all its targets from the screen.
    BackOnMenu(screen);
    if (SceneObject* more = menuPanel.Find("Header/Coins/GetCoins")) Engine::NameControl(*more, "getCoinsBtn");
    root.SetActive(true);
    return screen;
}

void BuildMenuScene() {
    // The screen must be complete first, since the Menu component copies the gun container and the
    // model list from it. The screen may be one built earlier, but the Menu object is new on each
    // call.
    MenuScreen& screen = BuildMenuScreen();
    SceneObject& obj = SceneObject::Create("Menu");
    // Kept inactive until its three fields are set, so that Menu does not wake with empty
    // references.
    obj.SetActive(false);
    auto& menu = obj.AddComponent<Menu>();
    menu.menuScreen = RefTo(screen);
    menu.gunContainer = screen.gunContainer;
    menu.gun = screen.gunModels;
    obj.SetActive(true);
}

void RegisterMenuScene() {
    Engine::SceneDefinition definition;
    definition.name = "Menu";
    definition.build = BuildMenuScene;
    // The pictures are decoded while the loading bar moves, not in the frame the menu appears.
    definition.prepare.push_back([] {
        // The results are not kept here; the loads only make the pictures ready for later use. A
        // picture added to the menu has to be added to this list too, or this step will not cover
        // it.
        for (const char* picture :
             {kBackground, kCoin, "images/ui_star", "images/ui_heart", kGift, kTabSongs, kTabShop, kTabSettings,
              "images/ui_sound", "images/ui_vibration", "images/ui_crosshair"})
            Engine::Textures::Load(picture);
    });
    definition.prepare.push_back([] {
        // The shop's pictures, so that opening it does not stop to decode them.
        try {
            for (const GunInfo& gun : GunData::Instance().gunInfos) Engine::Textures::Load(gun.sprite);
            for (const TileInfo& tile : TileData::Instance().tileInfos) Engine::Textures::Load(tile.sprite);
        } catch (const std::exception&) {
            // The catalog has logged what is broken; the shop offers nothing from it.
        }
    });
    definition.prepare.push_back([] {
        // Reading the song catalog can throw. Catching it here keeps a broken catalog from
        // stopping the load of the menu, and a separate step keeps songs independent of the shop's
        // catalogs.
        try {
            for (const SongInfo& song : SongData::Instance().songInfos)
                Engine::Textures::Load(song.songImage);
        } catch (const std::exception&) {
            // The catalog has logged what is broken; the entries show placeholders.
        }
    });
    // The definition is moved into the call, so it must not be used after this line; add any
    // further preparation step above.
    Engine::SceneManager::Register(static_cast<int>(SceneIndex::Menu), std::move(definition));
}
