#pragma once
#include <array>
#include <vector>

#include "data/gun_info.h"
#include "data/purchases.h"
#include "data/tile_info.h"
#include "foundation/callback.h"
#include "foundation/event_dispatcher.h"
#include "foundation/event_param.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/core/template_object.h"
#include "platform/tween/tween.h"
#include "play_screen/image_look.h"

namespace Engine {
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace Engine

class AudioManager;
class UIController;

// The shop tab: every gun and every tile skin of the catalogs on two tabs, each a scroll view
// of item buttons that slides up when its tab opens, with a stage above showing the item in
// focus. Left and Right walk the focus through the open tab's items and wrap at both ends.
// Focus and equipment are separate: the step buttons and a press on an item move the focus
// (OnChooseGun / OnChooseTile), only Equip and obtaining an item change what is equipped.
class ShopControll : public Engine::Component {
public:
    // Where the open tab's scroll rests, and where the closed one waits out of view below.
    static constexpr Engine::Vector2 kScrollShown{0.f, 540.f};
    static constexpr Engine::Vector2 kScrollHidden{0.f, -600.f};
    static constexpr float kSlideSeconds = 0.5f;

    Engine::Ref<Engine::Text> coinText;
    // The stage's pictures of the focused gun and tile skin; one is shown, by the open tab.
    Engine::Ref<Engine::SceneObject> gunImage;
    Engine::Ref<Engine::Image> tileImage;
    Engine::Ref<Engine::SceneObject> leftButton, rightButton;
    // The tab buttons and their looks: index 0 selected, 1 not.
    Engine::Ref<Engine::Image> gunButton, tileButton;
    std::array<ImageLook, 2> gunSprite, tileSprite;
    // The tab buttons' labels and their colours: index 0 selected, 1 not.
    Engine::Ref<Engine::Text> gunLabel, tileLabel;
    std::array<Engine::Color, 2> tabLabelColor{Engine::Color::White(), Engine::Color::White()};
    Engine::Ref<Engine::RectTransform> gunScroll, tileScroll;
    // Parents of the item cards.
    Engine::Ref<Engine::SceneObject> gunContent, tileContent;
    Engine::Template gunBtnTemplate, tileBtnTemplate;
    // The pictures inside the new-item panel.
    Engine::Ref<Engine::SceneObject> newGunImage;
    Engine::Ref<Engine::Image> newTileImage;
    // The new-item panel itself and its title and name lines.
    Engine::Ref<Engine::SceneObject> newItemPanel;
    Engine::Ref<Engine::Text> newItemTitle, newItemName;
    std::vector<GunInfo>* gunInfos = nullptr;
    std::vector<TileInfo>* tileInfos = nullptr;
    bool isGunScroll = true;
    int currentGun = 0;
    int currentTile = 0;
    Engine::Ref<AudioManager> audioManager;

    // The stage's texts for the focused item, and the gun's range as a bar.
    Engine::Ref<Engine::Text> focusName, focusDetail;
    Engine::Ref<Engine::Image> gunPicture, newGunPicture;
    Engine::Ref<Engine::Image> rangeFill;
    Engine::Ref<Engine::SceneObject> rangeBar;
    // Item cards per row of a tab's grid, and the card pitch in canvas units.
    int columns = 3;
    Engine::Vector2 cardPitch{330.f, 280.f};

    // The tab buttons. PressGun also opens the shop's gun tab when the menu shows the shop.
    void PressGun();
    void PressTile();
    void Left();
    void Right();

    // Presents an item the player has just obtained; the picture is the item's own, whichever
    // tab is open now.
    void ShowNewItem(ShopItem kind, int id);

    // The item buttons, in catalog order; empty before the first frame.
    const std::vector<Engine::Ref<Engine::SceneObject>>& GunButtons() const { return gunButtons; }
    const std::vector<Engine::Ref<Engine::SceneObject>>& TileButtons() const { return tileButtons; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void OpenGunTab(bool click);
    void OpenTileTab(bool click);
    void ShowCoins();
    void OnCoinChanged(Observer::EventParam);
    void OnChooseGunEvent(Observer::EventParam param);
    void OnChooseTileEvent(Observer::EventParam param);
    void OnChooseGun(int id);
    void OnChooseTile(int id);
    void ShowFocus();
    void ClickSound();
    void CreateButtons();
    void Slide(Engine::RectTransform& shown, Engine::RectTransform& hidden);

    bool buttonsCreated = false;
    std::vector<Engine::Ref<Engine::SceneObject>> gunButtons, tileButtons;
    Engine::Ref<Observer::EventDispatcher> listeningOn;
    Observer::Callback onCoinChanged, onChooseGun, onChooseTile;
    Engine::Tween slide;
};
