/*
 * Builds the shop screen as a tree of scene objects and hands the controller references to the
 * parts it drives. BuildShop adds the controller to a switched-off holder, then lays out the tab
 * switch, the stage, two scroll views and the new-item overlay, filling the controller's fields as
 * it goes. The item cards are not built there: they go in as templates, whose builder lambdas run
 * BuildCard on a root they are given. Presses travel back through callbacks bound to the
 * controller or to the card's own button component. Nodes created later lie over earlier siblings,
 * so the order of the building calls is also the drawing order.
 */
#include "scenes/shop_layout.h"

#include <string>

#include "menus/shop_controll.h"
#include "menus/shop_item_button.h"
#include "platform/core/scene_object.h"
#include "platform/ui/back_handler.h"
#include "platform/ui/button.h"
#include "platform/ui/control_name.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "play_screen/hud_widgets.h"
#include "play_screen/ui_controller.h"

using namespace HudWidgets;
using Engine::Color;
using Engine::FontStyle;
using Engine::Image;
using Engine::SceneObject;
using Engine::Text;
using Engine::Vector2;

namespace ShopLayout {
namespace {

constexpr const char* kCoin = "images/ui_coin";

// The shop panel from top to bottom: the tab switch, the stage, and the item scroll views that
// rest kScrollShown.y above the panel's bottom edge.
constexpr float kSwitchY = -62.f;
// Distance from the panel's top edge to the stage. The tab bar is 100 high around kSwitchY, so it
// covers -12 to -112 and leaves a gap of 16 before the stage starts at -128.
constexpr float kStageTop = 128.f;
constexpr float kStageHeight = 820.f;
// Height of the visible window, and also the height its content starts with.
constexpr float kScrollHeight = 530.f;

// Shared by the equip, equipped, coin and video faces, so one can take another's place without the
// card's bottom row shifting.
constexpr Vector2 kActionSize{266.f, 66.f};

// Deduces the type, so a call site can fill a Ref field without spelling out what it points to.
template <class T>
Engine::Ref<T> RefTo(T& t) {
    return Engine::Ref<T>(t);
}

// A panel entering: it grows from a little smaller with a slight overshoot.
class PopIn final : public Engine::Component {
public:
    // Assigned after the component has been added, which is why OnEnable has to accept an empty
    // reference.
    Engine::Ref<Engine::RectTransform> target;

protected:
    void OnEnable() override {
        Engine::RectTransform* rt = target.Get();
        if (!rt) return;
        // The start scale is set on each enabling, so a second showing grows from 0.72 again
        // instead of starting at the 1.0 the last one ended on.
        rt->transform().localScale = {0.72f, 0.72f, 1.f};
        Engine::UiTweens::Scale(*rt, {1.f, 1.f, 1.f}, 0.35f).SetEase(Engine::Ease::OutBack).SetUpdate(true);
    }
};

// An image with a clear colour draws nothing but still takes presses: raycastTarget is left alone
// here, while the decorations below switch it off.
Image& HitArea(SceneObject& obj) {
    Image& hit = obj.AddComponent<Image>();
    hit.color = Color::Clear();
    return hit;
}

// The face may sit on a child of obj rather than on obj itself, as it does for the coin button.
Engine::Button& MakeButton(SceneObject& obj, Image& face, std::function<void()> onClick) {
    auto& button = obj.AddComponent<Engine::Button>();
    button.targetGraphic = Engine::Ref<Engine::Graphic>(face);
    button.onClick.AddListener(std::move(onClick));
    return button;
}

// Binds a ShopItemButton operation to one card. The callback holds a Ref instead of a plain
// reference and looks it up at each press, so a press after the component is gone does nothing. B
// may be a derived button, since the member pointer of the base applies to it as well.
template <class B>
std::function<void()> Call(B& button, void (ShopItemButton::*operation)()) {
    Engine::Ref<B> ref(button);
    return [ref, operation] {
        if (B* b = ref.Get()) (b->*operation)();
    };
}

// A padlock on a dark disc: the item is not the player's yet.
void LockBadge(SceneObject& parent, ShopItemButton& button) {
    SceneObject& badge = Node(parent, "Lock", At::TopRight, {-34.f, -34.f}, {50.f, 50.f});
    Image& disc = Panel(badge, Palette::Night.WithAlpha(0.9f), std::nullopt, 25.f);
    disc.shape = Engine::ImageShape::Circle;
    disc.raycastTarget = false;
    Outline(badge, Palette::Soft.WithAlpha(0.5f), 2.f, 25.f).shape = Engine::ImageShape::Circle;
    Image& shackle =
        Panel(Node(badge, "Shackle", At::Center, {0.f, 7.f}, {18.f, 20.f}), Palette::Soft, std::nullopt, 9.f);
    shackle.shape = Engine::ImageShape::Circle;
    shackle.outlineWidth = 3.5f;
    shackle.raycastTarget = false;
    // The body overlaps the shackle to make one padlock shape: the shackle spans -3 to 17 and the
    // body -14.5 to 2.5, so the ring's lower end disappears behind the body, which has the same
    // colour and is created after it.
    Panel(Node(badge, "Body", At::Center, {0.f, -6.f}, {24.f, 17.f}), Palette::Soft, std::nullopt, 3.f)
        .raycastTarget = false;
    // The reference is to the badge's root, so switching that one object hides the disc, the
    // outline and the padlock together.
    button.lockImage = RefTo(badge);
}

// The card's bottom row: equip controls for an owned item, the buy button for one that is not.
void BuildActions(SceneObject& card, ShopItemButton& button) {
    // Both containers use this spot and lie on top of each other. Nothing here switches either
    // off; the references stored below let the button component choose which one shows.
    const Vector2 at{0.f, 48.f};
    SceneObject& owned = Node(card, "EquipContainer", At::Bottom, at, kActionSize);
    Engine::Button& equip = PillButton(owned, "Equip", "EQUIP", At::Center, {}, kActionSize, Looks::Primary,
                                       Call(button, &ShopItemButton::Equip));
    // Lies exactly over the equip button inside the same container, as the alternative to it once
    // the item is in use.
    SceneObject& equipped = Node(owned, "Equiped", At::Center, {}, kActionSize);
    // A corner radius of half the height, 33 for a height of 66, gives fully round ends.
    Panel(equipped, Palette::Cyan.WithAlpha(0.12f), std::nullopt, kActionSize.y * 0.5f).raycastTarget = false;
    Outline(equipped, Palette::Cyan.WithAlpha(0.9f), 3.f, kActionSize.y * 0.5f);
    Label(equipped, "Label", "\u2713 EQUIPPED", 28.f, Palette::Cyan, FontStyle::Bold, At::Center, {0.f, 1.f},
          kActionSize);
    button.equip = RefTo(equip.gameObject());
    button.equiped = RefTo(equipped);
    button.equipContainer = RefTo(owned);

    SceneObject& buy = Node(card, "BuyContainer", At::Bottom, at, kActionSize);
    SceneObject& coinBtn = Node(buy, "BuyByCoin", At::Center, {}, kActionSize);
    // Larger than the button by 25 on the left and right and 22 above and below, so it shows as a
    // rim of light around the face.
    Glow(coinBtn, "Halo", At::Center, {0.f, -4.f}, {kActionSize.x + 50.f, kActionSize.y + 44.f},
         Palette::Gold.WithAlpha(0.3f));
    // The face is a child instead of an image on coinBtn itself because a parent is drawn before
    // its children: the halo would then cover the face.
    SceneObject& faceObj = Fill(coinBtn, "Face");
    Image& face = Panel(faceObj, Palette::Gold, Palette::GoldDeep, kActionSize.y * 0.5f);
    Outline(faceObj, Palette::White.WithAlpha(0.35f), 2.f, kActionSize.y * 0.5f);
    Icon(coinBtn, "Coin", kCoin, At::Left, {40.f, 0.f}, {50.f, 50.f});
    // Shifted right to clear the coin. Measured from the centre, the coin covers -118 to -68 and
    // the price box starts at -59. The "0" is only a starting text.
    Text& price = Label(coinBtn, "Price", "0", 32.f, Palette::Night, FontStyle::Bold, At::Center, {26.f, 2.f},
                        {170.f, kActionSize.y});
    MakeButton(coinBtn, face, Call(button, &ShopItemButton::BuyByCoin));
    button.buyByCoinBtn = RefTo(coinBtn);
    button.price = RefTo(price);

    Engine::Button& video = PillButton(buy, "BuyByVideo", "\u25B6 FREE", At::Center, {}, kActionSize,
                                       Looks::Hot, Call(button, &ShopItemButton::BuyByVideo));
    // Moves the pill's own label left to make room for the tag, which covers 52 to 114 right of
    // the centre. The label is found by its node name, so a renamed node would leave the text
    // centred under the tag.
    if (SceneObject* label = video.gameObject().Find("Label"))
        Engine::RectTransform::Of(*label).anchoredPosition = {-26.f, 2.f};
    SceneObject& tag = Node(video.gameObject(), "Tag", At::Right, {-50.f, 0.f}, {62.f, 36.f});
    Panel(tag, Palette::Gold, Palette::GoldDeep, 16.f).raycastTarget = false;
    Label(tag, "Text", "AD", 24.f, Palette::Night, FontStyle::Bold, At::Center, {0.f, 1.f}, {62.f, 36.f});
    button.buyByVideoBtn = RefTo(video.gameObject());
    button.buyContainer = RefTo(buy);
}

// B is the concrete button component, for a gun or a tile; the rest of the card differs only in
// the picture's box. The references are filled while the card is built, so the component finds its
// parts by field and not by name.
template <class B>
void BuildCard(SceneObject& root, Vector2 pictureSize, float pictureY) {
    auto& rt = Engine::RectTransform::Of(root);
    // Both anchors are the same point, so sizeDelta is the card's real size and does not depend on
    // the parent's. The position is left for whoever places the card.
    rt.anchorMin = rt.anchorMax = {0.5f, 1.f};
    rt.sizeDelta = {kCardWidth, kCardHeight};
    B& button = root.AddComponent<B>();
    Image& hit = HitArea(root);
    // The whole card is one button. The equip and buy buttons are created later and lie above it,
    // so a press on them reaches them first.
    MakeButton(root, hit, Call(button, &ShopItemButton::PressItem));

    SceneObject& normal = Fill(root, "Normal");
    Panel(normal, Palette::NavyLight.WithAlpha(0.92f), Palette::Navy.WithAlpha(0.96f), 34.f).raycastTarget =
        false;
    Outline(normal, Palette::Violet.WithAlpha(0.35f), 2.f, 34.f);
    // Created after the normal face and filling the same area, so it covers that face while it is
    // on.
    SceneObject& high = Fill(root, "HighLight");
    Glow(high, "Halo", At::Center, {}, {kCardWidth + 60.f, kCardHeight + 60.f},
         Palette::Cyan.WithAlpha(0.3f));
    Panel(high, Color::Hex(0x2c3c9c), Palette::NavyLight, 34.f).raycastTarget = false;
    Outline(high, Palette::Cyan, 4.f, 34.f);
    button.normalImage = RefTo(normal);
    button.highLightImage = RefTo(high);

    // A soft spotlight under the picture, in the card's accent.
    Glow(root, "Spot", At::Top, {0.f, pictureY}, {pictureSize.x * 0.9f, pictureSize.y * 0.55f},
         Palette::Violet.WithAlpha(0.35f), true);
    // Starts without a picture; mainImage is the handle for setting one. With the aspect kept, art
    // of another shape is fitted inside the box instead of being stretched.
    Image& picture = Icon(root, "Picture", "", At::Top, {0.f, pictureY}, pictureSize);
    picture.preserveAspect = true;
    picture.raycastTarget = false;
    button.mainImage = RefTo(picture);
    Text& name = Label(root, "Name", "", 29.f, Palette::White, FontStyle::Bold, At::Top, {0.f, -168.f},
                       {kCardWidth - 24.f, 40.f});
    name.shadowOffset = {0.f, -2.f};
    name.shadowColor = Palette::Night.WithAlpha(0.7f);
    button.itemName = RefTo(name);
    // The badge and the action row come last so that they lie over the picture.
    LockBadge(root, button);
    BuildActions(root, button);
}

// One gun or tile scroll view; it waits below the panel until its tab opens.
Engine::RectTransform& BuildScroll(SceneObject& panel, std::string_view name, SceneObject*& contentOut) {
    SceneObject& scrollObj = panel.CreateChild(name);
    auto& rt = Engine::RectTransform::Of(scrollObj);
    // Anchored to the panel's bottom edge with the pivot on its own top edge, so
    // anchoredPosition.y is the height of the view's top above that bottom. At 530 the whole view
    // is inside the panel, at 0 none of it is.
    rt.anchorMin = rt.anchorMax = {0.5f, 0.f};
    rt.pivot = {0.5f, 1.f};
    rt.sizeDelta = {1040.f, kScrollHeight};
    rt.anchoredPosition = ShopControll::kScrollHidden;
    scrollObj.AddComponent<Engine::RectMask>();
    // Gives the view a surface of its own, so a drag that begins in a gap between cards still hits
    // something.
    HitArea(scrollObj);
    auto& scroll = scrollObj.AddComponent<Engine::ScrollView>();
    SceneObject& contentObj = scrollObj.CreateChild("Content");
    auto& content = Engine::RectTransform::Of(contentObj);
    // Stretched across the view's width and pinned to its top: a sizeDelta.x of 0 means equal
    // width, and a larger height extends the content downwards without moving the first row.
    content.anchorMin = {0.f, 1.f};
    content.anchorMax = {1.f, 1.f};
    content.pivot = {0.5f, 1.f};
    content.sizeDelta = {0.f, kScrollHeight};
    content.anchoredPosition = {0.f, -8.f};
    scroll.content = RefTo(content);
    // The return value is already taken by the view's transform, so the content goes out through
    // the parameter. It is set on each call; the scene tree owns the object.
    contentOut = &contentObj;
    return rt;
}

void BuildSwitch(SceneObject& panel, ShopControll& shop) {
    SceneObject& bar = Node(panel, "Tabs", At::Top, {0.f, kSwitchY}, {660.f, 100.f});
    Panel(bar, Palette::Night.WithAlpha(0.78f), std::nullopt, 50.f).raycastTarget = false;
    Outline(bar, Palette::Violet.WithAlpha(0.45f), 2.f, 50.f);
    const std::array<const char*, 2> names{"GunTab", "TileTab"};
    const std::array<const char*, 2> labels{"GUNS", "TILES"};
    // Index 0 is guns and 1 is tiles. The offsets come to -161 and 161; with tabs 312 wide that
    // leaves 10 between them and 13 at each end of the bar.
    for (size_t k = 0; k < 2; ++k) {
        SceneObject& tab =
            Node(bar, names[k], At::Center, {(static_cast<float>(k) - 0.5f) * 322.f, 0.f}, {312.f, 82.f});
        Image& face = Panel(tab, Palette::Cyan, std::nullopt, 41.f);
        Text& label = Label(tab, "Label", labels[k], 34.f, Palette::White, FontStyle::Bold, At::Center,
                            {0.f, 1.f}, {300.f, 80.f});
        (k == 0 ? shop.gunLabel : shop.tileLabel) = RefTo(label);
        MakeButton(tab, face, Bind(shop, k == 0 ? &ShopControll::PressGun : &ShopControll::PressTile));
        Engine::NameControl(tab, k == 0 ? "gunTab" : "tileTab");
        (k == 0 ? shop.gunButton : shop.tileButton) = RefTo(face);
    }
    // Selected: lit cyan; not selected: the bar shows through.
    shop.gunSprite = {ImageLook{Engine::Sprite{}, Palette::Cyan},
                      ImageLook{Engine::Sprite{}, Color::Clear()}};
    shop.tileSprite = shop.gunSprite;
    // Same order as the looks above, selected first: dark text on the lit tab, soft text where the
    // dark bar shows through.
    shop.tabLabelColor = {Palette::Night, Palette::Soft};
}

void BuildStage(SceneObject& panel, ShopControll& shop) {
    // The position is that of the node's centre, so half the height is added to the top distance:
    // -128 - 410 = -538.
    SceneObject& stage =
        Node(panel, "Stage", At::Top, {0.f, -kStageTop - kStageHeight * 0.5f}, {1000.f, kStageHeight});
    Panel(stage, Palette::Night.WithAlpha(0.55f), Palette::Navy.WithAlpha(0.7f), 48.f).raycastTarget = false;
    Outline(stage, Palette::Violet.WithAlpha(0.4f), 2.f, 48.f);
    Glow(stage, "Spotlight", At::Top, {0.f, -330.f}, {760.f, 560.f}, Palette::Violet.WithAlpha(0.32f), true);
    Glow(stage, "Core", At::Top, {0.f, -330.f}, {420.f, 320.f}, Palette::Cyan.WithAlpha(0.16f), true);
    // The podium the item stands on.
    SceneObject& podium = Node(stage, "Podium", At::Top, {0.f, -586.f}, {600.f, 64.f});
    Glow(podium, "Shine", At::Center, {0.f, 10.f}, {700.f, 150.f}, Palette::Cyan.WithAlpha(0.22f), true);
    Image& top = Panel(podium, Palette::Violet.WithAlpha(0.5f), Palette::Night.WithAlpha(0.3f), 32.f);
    top.shape = Engine::ImageShape::Circle;
    top.raycastTarget = false;
    Outline(podium, Palette::Cyan.WithAlpha(0.75f), 3.f, 32.f).shape = Engine::ImageShape::Circle;

    // The gun and tile pictures share the middle of the stage, so one of them is meant to show at
    // a time. The gun has two references to one node, the object and the Image on it; for the tile
    // the Image alone is kept.
    SceneObject& gunImage = Node(stage, "GunImage", At::Top, {0.f, -330.f}, {620.f, 620.f});
    Image& gunPicture = gunImage.AddComponent<Image>();
    gunPicture.preserveAspect = true;
    gunPicture.raycastTarget = false;
    shop.gunImage = RefTo(gunImage);
    shop.gunPicture = RefTo(gunPicture);
    Image& tileImage = Icon(stage, "TileImage", "", At::Top, {0.f, -326.f}, {440.f, 440.f});
    tileImage.preserveAspect = true;
    shop.tileImage = RefTo(tileImage);

    Text& name = Label(stage, "FocusName", "", 60.f, Palette::White, FontStyle::Bold, At::Top, {0.f, -672.f},
                       {820.f, 80.f});
    name.outlineWidth = 3.f;
    name.outlineColor = Palette::Magenta.WithAlpha(0.8f);
    name.shadowOffset = {0.f, -5.f};
    name.shadowColor = Palette::Cyan.WithAlpha(0.4f);
    shop.focusName = RefTo(name);
    shop.focusDetail = RefTo(Label(stage, "FocusDetail", "", 30.f, Palette::Soft, FontStyle::Regular, At::Top,
                                   {0.f, -730.f}, {900.f, 44.f}));

    SceneObject& range = Node(stage, "Range", At::Bottom, {0.f, 34.f}, {640.f, 36.f});
    Text& rangeLabel = Label(range, "Label", "RANGE", 26.f, Palette::Cyan, FontStyle::Bold, At::Left,
                             {60.f, 0.f}, {120.f, 36.f});
    rangeLabel.alignment = Engine::TextAnchor::MiddleLeft;
    // Within the 640 of the row the label takes 0 to 120 and the track 140 to 640, which leaves 20
    // between them.
    SceneObject& track = Node(range, "Track", At::Right, {-250.f, 0.f}, {500.f, 18.f});
    Panel(track, Palette::Night, std::nullopt, 9.f).raycastTarget = false;
    Image& fill = Panel(Fill(track, "Fill"), Palette::Cyan, std::nullopt, 9.f);
    fill.bottomColor = Palette::CyanDeep;
    // A filled image is cut to a share of its width, so the bar can change without its rect being
    // resized.
    fill.type = Engine::ImageType::Filled;
    fill.fillMethod = Engine::FillMethod::Horizontal;
    fill.raycastTarget = false;
    // Refers to the whole row, so the label and the track show or hide together.
    shop.rangeBar = RefTo(range);
    shop.rangeFill = RefTo(fill);

    // Builds one step button; the sign of x tells the sides apart. The right one has x = -84, so
    // its glyph moves by 4 to the right, and the left one's by 4 to the left, each the way it
    // points. The 90 upwards puts both 320 below the stage's top, close to the pictures' centre at
    // 330.
    auto step = [&](std::string_view buttonName, Vector2 anchor, float x, const char* glyph,
                    void (ShopControll::*op)()) {
        Engine::Button& b =
            RoundButton(stage, buttonName, anchor, {x, 90.f}, 112.f, Looks::Quiet, Bind(shop, op));
        Label(b.gameObject(), "Glyph", glyph, 44.f, Palette::Cyan, FontStyle::Bold, At::Center,
              {x < 0.f ? 4.f : -4.f, 2.f}, {112.f, 112.f});
        return RefTo(b.gameObject());
    };
    shop.leftButton = step("Left", At::Left, 84.f, "\u25C0", &ShopControll::Left);
    shop.rightButton = step("Right", At::Right, -84.f, "\u25B6", &ShopControll::Right);
    Engine::NameControl(*shop.leftButton, "shopLeftBtn");
    Engine::NameControl(*shop.rightButton, "shopRightBtn");
}

void BuildNewItemPanel(SceneObject& overlay, ShopControll& shop) {
    SceneObject& panel = Fill(overlay, "NewItemPanel");
    // Unlike the decorations, this backdrop keeps its raycastTarget, so presses beside the card
    // land on it and not on the menu beneath.
    Panel(panel, Palette::Night.WithAlpha(0.86f), Color::Hex(0x1a0a3a).WithAlpha(0.88f), 0.f);
    SceneObject& card = Node(panel, "Card", At::Center, {0.f, 30.f}, {860.f, 1060.f});
    // The component sits on the panel, the object that gets switched on, but scales only the card,
    // so the backdrop covers the full area from the first frame.
    auto& pop = panel.AddComponent<PopIn>();
    pop.target = RefTo(Engine::RectTransform::Of(card));
    Glow(card, "CardGlow", At::Center, {}, {1000.f, 1200.f}, Palette::Magenta.WithAlpha(0.2f));
    Panel(card, Palette::NavyLight.WithAlpha(0.98f), Palette::Night.WithAlpha(0.98f), 60.f);
    Outline(card, Palette::Gold.WithAlpha(0.9f), 4.f, 60.f);
    Text& title = Label(card, "Title", "NEW GUN!", 76.f, Palette::Gold, FontStyle::Bold, At::Top,
                        {0.f, -100.f}, {800.f, 100.f});
    title.outlineWidth = 4.f;
    title.outlineColor = Palette::GoldDeep;
    title.shadowOffset = {0.f, -6.f};
    title.shadowColor = Palette::Magenta.WithAlpha(0.5f);
    // The title is handed over because its starting text fits guns only, while the panel serves
    // tiles as well.
    shop.newItemTitle = RefTo(title);
    // Rays of light behind the prize.
    Glow(card, "Burst", At::Top, {0.f, -470.f}, {760.f, 600.f}, Palette::Gold.WithAlpha(0.3f), true);
    Glow(card, "Core", At::Top, {0.f, -470.f}, {380.f, 320.f}, Palette::White.WithAlpha(0.18f), true);

    SceneObject& gunImage = Node(card, "NewGunImage", At::Top, {0.f, -470.f}, {640.f, 640.f});
    Image& gunPicture = gunImage.AddComponent<Image>();
    gunPicture.preserveAspect = true;
    gunPicture.raycastTarget = false;
    shop.newGunImage = RefTo(gunImage);
    shop.newGunPicture = RefTo(gunPicture);
    Image& tileImage = Icon(card, "NewTileImage", "", At::Top, {0.f, -470.f}, {440.f, 440.f});
    tileImage.preserveAspect = true;
    shop.newTileImage = RefTo(tileImage);

    Text& name =
        Label(card, "Name", "", 58.f, Palette::White, FontStyle::Bold, At::Top, {0.f, -790.f}, {800.f, 80.f});
    name.shadowOffset = {0.f, -4.f};
    name.shadowColor = Palette::Cyan.WithAlpha(0.45f);
    shop.newItemName = RefTo(name);
    Label(card, "Note", "Equipped and ready for your next song", 32.f, Palette::Soft, FontStyle::Regular,
          At::Top, {0.f, -852.f}, {800.f, 48.f});
    // Captured as a Ref because the callback outlives this function. The controller closes the
    // panel if there is one; without it the panel is switched off directly, provided it still
    // exists.
    Engine::Ref<SceneObject> self(panel);
    Engine::Button& close = PillButton(card, "Close", "AWESOME!", At::Bottom, {0.f, 100.f}, {480.f, 120.f}, Looks::Primary, [self] {
        if (UIController* ui = UIController::Instance())
            ui->HidePanel(self.Get());
        else if (self)
            self->SetActive(false);
    });
    // Back is tied to the close button itself, so both ways out run the same callback.
    Engine::BackHandler::Presses(panel, close);
    // Hidden until an item is won; switching it on later is what starts the card's entrance.
    panel.SetActive(false);
    shop.newItemPanel = RefTo(panel);
}

}  // namespace

// The builder captures nothing, so the template can be kept and run long after this call.
Engine::Template GunCard() {
    return Engine::Template{"GunCard",
                            [](SceneObject& root) {
                                // The box is 250 high around -86 and would reach past the card's
                                // top, but wide art fills only part of it: at twice as wide as
                                // high it takes 125, from -23.5 to -148.5, about where the name
                                // line begins. Taller art would run into the name.
                                BuildCard<GunButton>(root, {250.f, 250.f}, -86.f);
                            },
                            true};
}

Engine::Template TileCard() {
    return Engine::Template{"TileCard",
                            [](SceneObject& root) {
                                // Square art fits here as it is: the box runs from -13 to -159.
                                BuildCard<TileButton>(root, {146.f, 146.f}, -86.f);
                            },
                            true};
}

ShopControll& BuildShop(SceneObject& shopPanel, SceneObject& overlay) {
    // The controller wakes with its layout in place: it is added to an inactive holder.
    SceneObject& holder = Fill(shopPanel, "Shop");
    // Remembered so that the last step puts back the state the holder had and does not force it
    // on.
    const bool wasActive = holder.activeSelf();
    holder.SetActive(false);
    ShopControll& shop = holder.AddComponent<ShopControll>();
    BuildSwitch(holder, shop);
    BuildStage(holder, shop);
    SceneObject* gunContent = nullptr;
    SceneObject* tileContent = nullptr;
    shop.gunScroll = RefTo(BuildScroll(holder, "GunScroll", gunContent));
    shop.tileScroll = RefTo(BuildScroll(holder, "TileScroll", tileContent));
    // Safe to dereference because BuildScroll has set both pointers by now.
    shop.gunContent = RefTo(*gunContent);
    shop.tileContent = RefTo(*tileContent);
    shop.gunBtnTemplate = GunCard();
    shop.tileBtnTemplate = TileCard();
    // The card size plus the gaps, 334 by 284. Three columns need 2 * 334 + 310 = 978 of the
    // view's 1040, so a wider card or gap has little room left.
    shop.cardPitch = {kCardWidth + 24.f, kCardHeight + 22.f};
    shop.columns = 3;
    BuildNewItemPanel(overlay, shop);
    // Must stay after the last field is filled: this is where the controller can wake, and it then
    // expects its references, templates and grid values to be there.
    holder.SetActive(wasActive);
    return shop;
}

}  // namespace ShopLayout
