#pragma once
#include <string>

#include "data/buy_type.h"
#include "data/gun_info.h"
#include "data/purchases.h"
#include "data/tile_info.h"
#include "foundation/callback.h"
#include "foundation/event_dispatcher.h"
#include "foundation/event_id.h"
#include "foundation/event_param.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine

class AudioManager;
class ShopControll;
class UIController;

// One item of a shop tab: the item's picture and name, a highlight while it is in focus, a
// lock while it is not owned, the buy button its buy type calls for (coins with the price, or a
// video), and once owned the equip button or the equipped mark. GunButton and TileButton are
// the two kinds; they differ only in the catalog, the keys and the focus event.
class ShopItemButton : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> normalImage, highLightImage;
    Engine::Ref<Engine::Image> mainImage;
    Engine::Ref<Engine::SceneObject> lockImage;
    Engine::Ref<Engine::Text> itemName;
    Engine::Ref<Engine::SceneObject> equiped, equip;
    Engine::Ref<Engine::SceneObject> buyByCoinBtn;
    Engine::Ref<Engine::Text> price;
    Engine::Ref<Engine::SceneObject> buyByVideoBtn;
    // Holds equiped and equip; shown while the item is owned.
    Engine::Ref<Engine::SceneObject> equipContainer;
    // Holds the buy buttons; shown while the item is not owned.
    Engine::Ref<Engine::SceneObject> buyContainer;
    Engine::Ref<UIController> uiController;
    Engine::Ref<AudioManager> audioManager;
    // The shop that made this button; it presents what the button obtains.
    Engine::Ref<ShopControll> shop;

    // Focus only: posts the focus event with this item's id; nothing is equipped.
    void PressItem();
    void Equip();
    void BuyByCoin();
    void BuyByVideo();
    void NameControls();

    ShopItem Kind() const { return kind; }
    int Id() const;
    bool IsEquipped() const;
    bool IsHighlighted() const { return highlighted; }

protected:
    explicit ShopItemButton(ShopItem kind);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    struct View {
        int id = -1;
        const std::string* name = nullptr;
        const std::string* sprite = nullptr;
        int price = 0;
        BuyType buyType = BuyType::Coin;
        bool owned = false;
    };
    View Item() const;

    void Refresh();
    void CheckBought();
    void CheckBuyType();
    void CheckEquip();
    void CheckHighLight(int id);
    void OnChoose(Observer::EventParam param);
    Observer::EventID ChooseEvent() const;
    void ClickSound();
    // The reward of one video offer; may run on a network's thread.
    static void TakeItem(Engine::Ref<ShopItemButton> button, ShopItem kind, int id, std::string rewardId);
    // Main thread: the item is the player's now; marks, focus and the new-item panel follow.
    void Obtained();

    ShopItem kind;
    bool highlighted = false;
    Observer::Callback onChoose;
    // The bus the focus listener is on: one registration per visit, removed when hidden.
    Engine::Ref<Observer::EventDispatcher> listeningOn;
};

class GunButton final : public ShopItemButton {
public:
    GunButton() : ShopItemButton(ShopItem::Gun) {}
    // The catalog's record; set by the shop before the first frame.
    GunInfo* gunInfo = nullptr;
};

class TileButton final : public ShopItemButton {
public:
    TileButton() : ShopItemButton(ShopItem::Tile) {}
    TileInfo* tileInfo = nullptr;
};
