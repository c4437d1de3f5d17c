/*
 * Runs a shop with a gun tab and a tile tab over two catalogs, with a stage that shows the item in
 * focus. Selection travels by events: the tabs and the step buttons post OnChooseGun or
 * OnChooseTile with an id, and the listeners record it in currentGun or currentTile and redraw the
 * stage through ShowFocus. isGunScroll decides which of the two ids the stage and the step buttons
 * use. OnEnable registers the listeners before it opens the gun tab, and OnDisable removes them.
 * Catalog ids double as positions in the catalog vectors.
 */
#include "menus/shop_controll.h"

#include <algorithm>
#include <string>

#include "audio/audio_manager.h"
#include "data/catalog_error.h"
#include "data/gun_data.h"
#include "data/save_data.h"
#include "data/tile_data.h"
#include "data/wallet.h"
#include "foundation/event_dispatcher_extension.h"
#include "menus/shop_item_button.h"
#include "platform/core/log.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "play_screen/ui_controller.h"

using Observer::EventDispatcherExtension;
using Observer::EventID;

namespace {

void SetActive(const Engine::Ref<Engine::SceneObject>& obj, bool active) {
    if (obj) obj->SetActive(active);
}

// A Ref to a SceneObject picks the plain overload above, so this one serves components, and it
// switches the whole object that owns the component.
template <class T>
void SetActive(const Engine::Ref<T>& component, bool active) {
    if (component) component->gameObject().SetActive(active);
}

void SetText(const Engine::Ref<Engine::Text>& label, std::string text) {
    if (label) label->text = std::move(text);
}

// An empty resource name clears the picture, so the previous item's sprite does not stay under a
// new name.
void SetSprite(const Engine::Ref<Engine::Image>& image, const std::string& resource) {
    if (image) image->sprite = resource.empty() ? Engine::Sprite{} : Engine::Sprite::Load(resource);
}

// The next and previous id with wrap-around, as the step buttons walk them.
int StepLeft(int current, int count) {
    // With 5 items, 0 steps to 4 and 3 steps to 2. A count of 0 would give -1, so callers check
    // for an empty catalog first.
    return current <= 0 ? count - 1 : current - 1;
}
int StepRight(int current, int count) {
    return current < count - 1 ? current + 1 : 0;
}

}  // namespace

void ShopControll::Awake() {
    audioManager = AudioManager::Instance();
    try {
        gunInfos = &GunData::Instance().gunInfos;
        tileInfos = &TileData::Instance().tileInfos;
    } catch (const CatalogError&) {
        // The catalog logged what is broken; the shop then offers nothing.
        gunInfos = nullptr;
        // Both pointers are cleared even if just the second catalog failed, so the shop never runs
        // with half its goods.
        tileInfos = nullptr;
    }
    // The callbacks are kept as members because OnDisable needs the same ones to take the
    // listeners off again.
    onCoinChanged = Observer::Callback(this, &ShopControll::OnCoinChanged);
    onChooseGun = Observer::Callback(this, &ShopControll::OnChooseGunEvent);
    onChooseTile = Observer::Callback(this, &ShopControll::OnChooseTileEvent);
}

void ShopControll::OnEnable() {
    ShowCoins();
    // One registration per visit: the bus of the scene the shop opens in. Opening the tab again
    // in the same visit finds its listeners still there (they went when it was hidden).
    Observer::EventDispatcher& bus = Observer::EventDispatcher::Instance();
    if (listeningOn.Get() != &bus) {
        bus.RegisterListener(EventID::OnCoinChanged, onCoinChanged);
        bus.RegisterListener(EventID::OnChooseTile, onChooseTile);
        bus.RegisterListener(EventID::OnChooseGun, onChooseGun);
        listeningOn = Engine::Ref<Observer::EventDispatcher>(bus);
    }
    OpenGunTab(false);
}

// Takes the listeners off the bus they were put on, which listeningOn remembers, and then empties
// it so that the next OnEnable registers again. The tween is stopped so it does not go on moving a
// list that is hidden.
void ShopControll::OnDisable() {
    if (Observer::EventDispatcher* bus = listeningOn.Get()) {
        bus->RemoveListener(EventID::OnCoinChanged, onCoinChanged);
        bus->RemoveListener(EventID::OnChooseTile, onChooseTile);
        bus->RemoveListener(EventID::OnChooseGun, onChooseGun);
    }
    listeningOn = {};
    slide.Kill();
}

// Saved ids are read just for a catalog that loaded; ShowFocus comes last because it draws from
// them.
void ShopControll::Start() {
    CreateButtons();
    if (gunInfos) currentGun = SaveData::CurrentGunId(GunData::Instance());
    if (tileInfos) currentTile = SaveData::CurrentTileId(TileData::Instance());
    ShowFocus();
}

void ShopControll::CreateButtons() {
    // A second call would add another full set of cards to the same contents.
    if (buttonsCreated) return;
    buttonsCreated = true;
    const Engine::Ref<ShopControll> self(*this);
    // Cards fill a grid from the content's top; the content grows to hold every row.
    auto place = [this](Engine::SceneObject& card, int index) {
        // The anchor is the content's top centre, and columns are spread evenly around it. With 3
        // columns, index 4 falls in column 1, row 1: x is 0 and y is -1.5 times the pitch.
        auto& rt = Engine::RectTransform::Of(card);
        const int col = index % columns;
        const int row = index / columns;
        rt.anchorMin = rt.anchorMax = {0.5f, 1.f};
        rt.anchoredPosition = {
            (static_cast<float>(col) - static_cast<float>(columns - 1) * 0.5f) * cardPitch.x,
            -(static_cast<float>(row) + 0.5f) * cardPitch.y};
    };
    auto size = [this](Engine::SceneObject* content, std::size_t count) {
        if (!content) return;
        if (auto* rt = content->GetComponent<Engine::RectTransform>()) {
            // Rounds up so that a part-filled last row gets its full height: 7 cards in 3 columns
            // make (7 + 2) / 3 = 3 rows. columns must be above zero.
            const int rows = static_cast<int>((count + static_cast<std::size_t>(columns) - 1) /
                                              static_cast<std::size_t>(columns));
            rt->sizeDelta = {rt->sizeDelta.x, static_cast<float>(rows) * cardPitch.y + 20.f};
        }
    };
    if (gunInfos && gunContent) {
        // Each button keeps a pointer into the catalog vector, so that vector must not grow or
        // shrink while the cards exist. Cards are placed by id, not by loop position, so a gap in
        // the ids leaves a gap in the grid.
        for (GunInfo& gun : *gunInfos) {
            Engine::SceneObject& obj = Engine::Instantiate(gunBtnTemplate, &gunContent->transform());
            place(obj, gun.id);
            if (auto* button = obj.GetComponent<GunButton>()) {
                button->gunInfo = &gun;
                button->shop = self;
            }
            gunButtons.emplace_back(obj);
        }
        size(gunContent.Get(), gunInfos->size());
    }
    if (tileInfos && tileContent) {
        for (TileInfo& tile : *tileInfos) {
            Engine::SceneObject& obj = Engine::Instantiate(tileBtnTemplate, &tileContent->transform());
            place(obj, tile.id);
            if (auto* button = obj.GetComponent<TileButton>()) {
                button->tileInfo = &tile;
                button->shop = self;
            }
            tileButtons.emplace_back(obj);
        }
        size(tileContent.Get(), tileInfos->size());
    }
}

void ShopControll::ClickSound() {
    if (audioManager) audioManager->SoundPlayOneShot(AudioManager::kClick);
}

void ShopControll::PressGun() {
    OpenGunTab(true);
}

void ShopControll::PressTile() {
    OpenTileTab(true);
}

// The old tween is killed first, since it may still be moving the list that is now to be hidden.
// That list jumps to its hidden place, and just the shown one is animated.
void ShopControll::Slide(Engine::RectTransform& shown, Engine::RectTransform& hidden) {
    slide.Kill();
    hidden.anchoredPosition = kScrollHidden;
    slide = Engine::UiTweens::AnchorPos(shown, kScrollShown, kSlideSeconds).SetEase(Engine::Ease::OutCubic);
}

void ShopControll::OpenGunTab(bool click) {
    if (click) ClickSound();
    SetActive(leftButton, true);
    SetActive(rightButton, true);
    // In the sprite and colour pairs, index 0 is the look of the open tab and 1 that of the other;
    // OpenTileTab swaps them.
    if (gunButton) gunSprite[0].ApplyTo(*gunButton);
    if (tileButton) tileSprite[1].ApplyTo(*tileButton);
    if (gunLabel) gunLabel->color = tabLabelColor[0];
    if (tileLabel) tileLabel->color = tabLabelColor[1];
    SetActive(tileScroll, false);
    SetActive(gunScroll, true);
    SetActive(gunImage, true);
    SetActive(tileImage, false);
    SetActive(rangeBar, true);
    if (gunScroll && tileScroll) Slide(*gunScroll, *tileScroll);
    // Set before the event and ShowFocus, since OnChooseGun and ShowFocus both read it to decide
    // what the stage shows.
    isGunScroll = true;
    // Posts the saved gun's id, so opening the tab drops any item the player had merely stepped
    // to. Without a catalog it posts 0, which ShowFocus then ignores.
    EventDispatcherExtension::PostEvent(
        *this, EventID::OnChooseGun,
        Observer::EventParam(gunInfos ? SaveData::CurrentGunId(GunData::Instance()) : 0));
    SetActive(newGunImage, true);
    SetActive(newTileImage, false);
    ShowFocus();
}

void ShopControll::OpenTileTab(bool click) {
    if (click) ClickSound();
    SetActive(leftButton, true);
    SetActive(rightButton, true);
    if (gunButton) gunSprite[1].ApplyTo(*gunButton);
    if (tileButton) tileSprite[0].ApplyTo(*tileButton);
    if (gunLabel) gunLabel->color = tabLabelColor[1];
    if (tileLabel) tileLabel->color = tabLabelColor[0];
    SetActive(gunScroll, false);
    SetActive(tileScroll, true);
    SetActive(gunImage, false);
    SetActive(tileImage, true);
    // The range bar belongs to guns: ShowFocus fills it on the gun tab alone.
    SetActive(rangeBar, false);
    if (gunScroll && tileScroll) Slide(*tileScroll, *gunScroll);
    isGunScroll = false;
    EventDispatcherExtension::PostEvent(
        *this, EventID::OnChooseTile,
        Observer::EventParam(tileInfos ? SaveData::CurrentTileId(TileData::Instance()) : 0));
    SetActive(newGunImage, false);
    SetActive(newTileImage, true);
    ShowFocus();
}

void ShopControll::Left() {
    ClickSound();
    if (isGunScroll) {
        // Steps from the item in focus, not from the saved one, so repeated presses walk through
        // the whole catalog and wrap at its start.
        if (gunInfos && !gunInfos->empty())
            EventDispatcherExtension::PostEvent(
                *this, EventID::OnChooseGun,
                Observer::EventParam(StepLeft(currentGun, static_cast<int>(gunInfos->size()))));
    } else if (tileInfos && !tileInfos->empty()) {
        EventDispatcherExtension::PostEvent(
            *this, EventID::OnChooseTile,
            Observer::EventParam(StepLeft(currentTile, static_cast<int>(tileInfos->size()))));
    }
}

void ShopControll::Right() {
    ClickSound();
    if (isGunScroll) {
        if (gunInfos && !gunInfos->empty())
            EventDispatcherExtension::PostEvent(
                *this, EventID::OnChooseGun,
                Observer::EventParam(StepRight(currentGun, static_cast<int>(gunInfos->size()))));
    } else if (tileInfos && !tileInfos->empty()) {
        EventDispatcherExtension::PostEvent(
            *this, EventID::OnChooseTile,
            Observer::EventParam(StepRight(currentTile, static_cast<int>(tileInfos->size()))));
    }
}

void ShopControll::ShowCoins() {
    SetText(coinText, std::to_string(Wallet::Balance()));
}

// The event's value is ignored and the balance read afresh from Wallet, so the label does not
// depend on what the sender passed.
void ShopControll::OnCoinChanged(Observer::EventParam) {
    ShowCoins();
}

void ShopControll::OnChooseGunEvent(Observer::EventParam param) {
    OnChooseGun(param.AsInt());
}
void ShopControll::OnChooseTileEvent(Observer::EventParam param) {
    OnChooseTile(param.AsInt());
}

// The id is recorded even while the tile tab is open, but the stage is redrawn just for the open
// tab. The range check is left to ShowFocus.
void ShopControll::OnChooseGun(int id) {
    currentGun = id;
    if (isGunScroll) ShowFocus();
}

void ShopControll::OnChooseTile(int id) {
    currentTile = id;
    // Tile pictures are updated on either tab, while the name and details wait for ShowFocus. An
    // id outside the catalog leaves the pictures as they were.
    if (tileInfos && id >= 0 && static_cast<std::size_t>(id) < tileInfos->size()) {
        const std::string& sprite = (*tileInfos)[static_cast<std::size_t>(id)].sprite;
        SetSprite(tileImage, sprite);
        SetSprite(newTileImage, sprite);
    }
    if (!isGunScroll) ShowFocus();
}

// The stage: the focused item's picture, name and what sets it apart.
void ShopControll::ShowFocus() {
    if (isGunScroll) {
        // An id outside the catalog leaves the stage showing the previous item.
        if (!gunInfos || currentGun < 0 || static_cast<std::size_t>(currentGun) >= gunInfos->size()) return;
        const GunInfo& gun = (*gunInfos)[static_cast<std::size_t>(currentGun)];
        SetSprite(gunPicture, gun.sprite);
        SetText(focusName, gun.gunName);
        SetText(focusDetail, gun.description);
        // The bar is relative to the longest range in the catalog: with ranges 4, 8 and 10, the
        // gun with 8 fills 0.8. If no range is above zero the bar is empty, which also avoids
        // dividing by zero.
        float widest = 0.f;
        for (const GunInfo& g : *gunInfos) widest = std::max(widest, g.range);
        if (rangeFill) rangeFill->fillAmount = widest > 0.f ? std::clamp(gun.range / widest, 0.f, 1.f) : 0.f;
        return;
    }
    if (!tileInfos || currentTile < 0 || static_cast<std::size_t>(currentTile) >= tileInfos->size()) return;
    const TileInfo& tile = (*tileInfos)[static_cast<std::size_t>(currentTile)];
    SetSprite(tileImage, tile.sprite);
    SetText(focusName, tile.tileName);
    SetText(focusDetail, tile.description);
}

void ShopControll::ShowNewItem(ShopItem kind, int id) {
    // The panel shows what was obtained even if the player switched tabs while the video ran.
    const bool gun = kind == ShopItem::Gun;
    SetActive(newGunImage, gun);
    SetActive(newTileImage, !gun);
    std::string name;
    // The id is checked against the catalog of its own kind. If it does not fit, the panel still
    // opens, with an empty name and the picture it had before.
    if (gun && gunInfos && id >= 0 && static_cast<std::size_t>(id) < gunInfos->size()) {
        const GunInfo& info = (*gunInfos)[static_cast<std::size_t>(id)];
        SetSprite(newGunPicture, info.sprite);
        name = info.gunName;
    } else if (!gun && tileInfos && id >= 0 && static_cast<std::size_t>(id) < tileInfos->size()) {
        const TileInfo& info = (*tileInfos)[static_cast<std::size_t>(id)];
        SetSprite(newTileImage, info.sprite);
        name = info.tileName;
    }
    SetText(newItemTitle, gun ? "NEW GUN!" : "NEW TILE SKIN!");
    SetText(newItemName, name);
    if (UIController* ui = UIController::Instance())
        ui->ShowPanel(newItemPanel.Get());
    else
        SetActive(newItemPanel, true);
    Engine::Log::Infof("Shop: new {} {} ({}) presented", Purchases::Name(kind), id, name);
}
