/*
 * Runs one gun or tile card: it reads the item's catalog record, sets marks and buttons from it,
 * and carries out the presses that focus, equip or buy. Cards talk to each other through the focus
 * event of their kind: a press posts an item id, and each listening card then redraws its
 * highlight and equipped mark. The equipped id lives in Prefs, ownership in the record, and
 * neither is cached here. Both ways of buying change the data through Purchases first and end in
 * Obtained on the main thread, which redraws the card and has the shop present the item.
 */
#include "menus/shop_item_button.h"

#include <string>
#include <utility>

#include "ads/corvo_main_thread.h"
#include "audio/audio_manager.h"
#include "data/save_keys.h"
#include "data/wallet.h"
#include "foundation/event_dispatcher_extension.h"
#include "menus/menu_screen.h"
#include "menus/shop_controll.h"
#include "platform/storage/prefs.h"
#include "platform/ui/control_name.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "play_screen/ui_controller.h"
#include "services/tracking_event.h"

using GameCommon::PyraTracking::TrackingEvent;
using Observer::EventDispatcherExtension;
using Observer::EventID;

namespace {

void SetActive(const Engine::Ref<Engine::SceneObject>& obj, bool active) {
    if (obj) obj->SetActive(active);
}

}  // namespace

ShopItemButton::ShopItemButton(ShopItem k) : kind(k) {}

// Builds a fresh view from the record on each call, so a purchase shows up at the next check. The
// casts rely on kind matching the derived class, which the GunButton and TileButton constructors
// ensure. Name and sprite point into the record. Without a record the view keeps id -1 and null
// pointers, which is why callers test for a negative id.
ShopItemButton::View ShopItemButton::Item() const {
    View v;
    if (kind == ShopItem::Gun) {
        if (const GunInfo* g = static_cast<const GunButton*>(this)->gunInfo)
            v = {g->id, &g->gunName, &g->sprite, g->price, g->buyType, g->isBought};
    } else if (const TileInfo* t = static_cast<const TileButton*>(this)->tileInfo) {
        v = {t->id, &t->tileName, &t->sprite, t->price, t->buyType, t->isBought};
    }
    return v;
}

int ShopItemButton::Id() const {
    return Item().id;
}

EventID ShopItemButton::ChooseEvent() const {
    return kind == ShopItem::Gun ? EventID::OnChooseGun : EventID::OnChooseTile;
}

bool ShopItemButton::IsEquipped() const {
    const int id = Id();
    // The id test comes first so that a card without a record, id -1, can't match a stored value.
    return id >= 0 &&
           Engine::Prefs::GetInt(kind == ShopItem::Gun ? SaveKeys::currentGun : SaveKeys::currentTile) == id;
}

void ShopItemButton::Awake() {
    uiController = UIController::Instance();
    audioManager = AudioManager::Instance();
    onChoose = Observer::Callback(this, &ShopItemButton::OnChoose);
}

void ShopItemButton::OnEnable() {
    // Catches up with focus and equip events that went by while the card was hidden and not
    // listening.
    Refresh();
    // One listener per visit on the scene's bus, removed again when the tab hides.
    Observer::EventDispatcher& bus = Observer::EventDispatcher::Instance();
    if (listeningOn.Get() != &bus) {
        bus.RegisterListener(ChooseEvent(), onChoose);
        listeningOn = Engine::Ref<Observer::EventDispatcher>(bus);
    }
}

void ShopItemButton::OnDisable() {
    // Uses the remembered bus, not Instance(), so the listener is removed from the bus it was
    // added to. Clearing the reference lets the next OnEnable register again.
    if (Observer::EventDispatcher* bus = listeningOn.Get()) bus->RemoveListener(ChooseEvent(), onChoose);
    listeningOn = {};
}

void ShopItemButton::Start() {
    // Repeats the refresh of OnEnable, which does nothing if the record was not yet set at that
    // time. Picture, name and price are written only here, so later changes to them in the record
    // do not reach the card.
    Refresh();
    const View v = Item();
    if (mainImage && v.sprite && !v.sprite->empty()) mainImage->sprite = Engine::Sprite::Load(*v.sprite);
    if (itemName && v.name) itemName->text = *v.name;
    if (price) price->text = std::to_string(v.price);
    NameControls();
}

// Names for scripts and bots, by kind and id: gun3, equipGun3, buyGun3, videoGun3 (tile3, ...).
void ShopItemButton::NameControls() {
    const int id = Id();
    if (id < 0) return;
    const std::string n = std::to_string(id);
    const std::string k = kind == ShopItem::Gun ? "Gun" : "Tile";
    Engine::NameControl(gameObject(), (kind == ShopItem::Gun ? "gun" : "tile") + n);
    for (auto [obj, prefix] : {std::pair{equip.Get(), "equip"}, std::pair{buyByCoinBtn.Get(), "buy"},
                               std::pair{buyByVideoBtn.Get(), "video"}})
        if (obj) Engine::NameControl(*obj, prefix + k + n);
}

// With no focus event at hand, the highlight starts on the equipped item: if the stored id is 2,
// card 2 lights up and the others go dark.
void ShopItemButton::Refresh() {
    if (Id() < 0) return;
    CheckBought();
    CheckBuyType();
    CheckEquip();
    CheckHighLight(
        Engine::Prefs::GetInt(kind == ShopItem::Gun ? SaveKeys::currentGun : SaveKeys::currentTile));
}

void ShopItemButton::CheckBought() {
    const bool owned = Item().owned;
    SetActive(lockImage, !owned);
    SetActive(equipContainer, owned);
    SetActive(buyContainer, !owned);
}

// A buy type other than Coin or Video hides both buttons.
void ShopItemButton::CheckBuyType() {
    const BuyType type = Item().buyType;
    SetActive(buyByCoinBtn, type == BuyType::Coin);
    SetActive(buyByVideoBtn, type == BuyType::Video);
}

// Equip is switched on for locked items too; it stays out of sight because CheckBought hides the
// container around it.
void ShopItemButton::CheckEquip() {
    const bool on = IsEquipped();
    SetActive(equiped, on);
    SetActive(equip, !on);
}

void ShopItemButton::CheckHighLight(int id) {
    highlighted = id == Id();
    SetActive(normalImage, !highlighted);
    SetActive(highLightImage, highlighted);
}

// The event carries the focused id, but Equip posts it as well, so the equipped mark is reread
// each time. Example: gun 1 is equipped and gun 3 is only pressed: card 3 gets the highlight and
// card 1 keeps the mark.
void ShopItemButton::OnChoose(Observer::EventParam param) {
    CheckEquip();
    CheckHighLight(param.AsInt());
}

void ShopItemButton::ClickSound() {
    if (audioManager) audioManager->SoundPlayOneShot(AudioManager::kClick);
}

void ShopItemButton::PressItem() {
    ClickSound();
    const int id = Id();
    if (id >= 0) EventDispatcherExtension::PostEvent(*this, ChooseEvent(), Observer::EventParam(id));
}

void ShopItemButton::Equip() {
    ClickSound();
    const int id = Id();
    // The event must follow a successful equip, because the listening cards reread the stored id
    // when it arrives.
    if (id < 0 || !Purchases::Equip(kind, id)) return;
    EventDispatcherExtension::PostEvent(*this, ChooseEvent(), Observer::EventParam(id));
}

void ShopItemButton::BuyByCoin() {
    const int id = Id();
    if (id < 0) return;
    // Coins and ownership change together, at once: a crash before the next frame cannot take the
    // coins and leave the item locked. What the player sees follows as a job in a later frame,
    // after the coin counters have counted down.
    switch (Purchases::BuyWithCoins(kind, id)) {
        case Purchases::Result::NotEnoughCoins: {
            MenuScreen* menu = MenuScreen::Instance();
            Engine::SceneObject* panel = menu ? menu->notEnoughtPanel.Get() : nullptr;
            if (UIController* ui = uiController.Get())
                ui->ShowPanel(panel);
            else if (panel)
                panel->SetActive(true);
            return;
        }
        case Purchases::Result::Obtained: {
            ClickSound();
            // The card may be gone when the job runs. The purchase stands in that case and only
            // its presentation is skipped.
            const Engine::Ref<ShopItemButton> self(*this);
            CorvoMainThread::AddJob([self] {
                if (ShopItemButton* b = self.Get()) b->Obtained();
            });
            return;
        }
        default:
            ClickSound();
            return;
    }
}

void ShopItemButton::BuyByVideo() {
    ClickSound();
    const int id = Id();
    if (id < 0) return;
    if (UIController* ui = uiController.Get()) {
        const Engine::Ref<ShopItemButton> self(*this);
        // The reward id is made once per press and travels with the callback, so repeated reports
        // of one video carry the same id. Kind and id are copied so that the grant does not need
        // the card.
        ui->WatchAds([self, k = kind, id,
                      reward = Wallet::NewRewardId(kind == ShopItem::Gun ? "gun video" : "tile video")] {
            TakeItem(self, k, id, reward);
        });
    }
    TrackingEvent::LogEventVideoRewardPosition(kind == ShopItem::Gun ? "TakeGun" : "TakeTile");
}

void ShopItemButton::TakeItem(Engine::Ref<ShopItemButton> button, ShopItem kind, int id,
                              std::string rewardId) {
    CorvoMainThread::AddJob([button, kind, id, rewardId] {
        // A network that reports the same video twice unlocks once and shows the panel once.
        const Purchases::Result result = Purchases::GrantReward(kind, id, rewardId);
        // Results other than these two end here, with no change to the card and no panel.
        if (result != Purchases::Result::Obtained && result != Purchases::Result::AlreadyOwned) return;
        // Owned meanwhile (bought with coins while the video ran): the video still equips it.
        if (result == Purchases::Result::AlreadyOwned) Purchases::Equip(kind, id);
        if (ShopItemButton* b = button.Get()) b->Obtained();
    });
}

// CheckBought comes first because the event does not cover it: OnChoose updates only the equipped
// mark and highlight, so the lock and buy buttons would stay. The event then moves the focus to
// the new item on the listening cards.
void ShopItemButton::Obtained() {
    const int id = Id();
    CheckBought();
    EventDispatcherExtension::PostEvent(*this, ChooseEvent(), Observer::EventParam(id));
    if (ShopControll* s = shop.Get()) s->ShowNewItem(kind, id);
}
