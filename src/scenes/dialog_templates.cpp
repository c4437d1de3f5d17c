/*
 * Holds the builder functions for the game's dialogs and registers them by name in the template
 * library. Each dialog builder adds a PanelConfirm component to the root, lets a shared helper set
 * up the backdrop, back handling and card, then fills the card and stores the text and button
 * references in the component. The rating dialog puts a second component, PanelRate, on the same
 * root for its stars and its rate button. Text fields start empty, since the templates fix the
 * look and not the wording.
 */
#include "scenes/dialog_templates.h"

#include <string>

#include "menus/frame_base.h"
#include "menus/frame_show.h"
#include "platform/core/scene_object.h"
#include "platform/core/template_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/control_name.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "play_screen/hud_widgets.h"
#include "platform/ui/back_handler.h"

using namespace HudWidgets;
using Engine::Color;
using Engine::FontStyle;
using Engine::Image;
using Engine::SceneObject;
using Engine::Text;
using Engine::Vector2;
using GameCommon::UI::PanelConfirm;
using GameCommon::UI::PanelRate;

namespace {

// One picture serves both star states; only the tint differs, gold for chosen and kGrayStar for
// the rest.
constexpr const char* kStar = "images/ui_star";
constexpr Color kGrayStar = Color::Hex(0x3a4280);

template <class T>
Engine::Ref<T> RefTo(T& t) {
    return Engine::Ref<T>(t);
}

// A dialog: the dimmed backdrop that takes every touch beneath it, and the card in the middle,
// both of which the panel's entrance moves.
struct DialogParts {
    // Not owned here, as the scene tree holds the card. Dialog sets it on its only return path,
    // which is why the builders dereference it without a test.
    SceneObject* card = nullptr;
};

// The panel component must already be on the root, because this function writes its fade and card
// fields and captures it for the back handler. The handler keeps a Ref and tests it, so a back
// press after the panel is gone does nothing.
DialogParts Dialog(SceneObject& root, Vector2 size, Color rim, PanelConfirm& panel) {
    // Back closes the dialog as its close cross would: neither answer runs.
    Engine::Ref<PanelConfirm> target(panel);
    Engine::BackHandler::On(root, [target] {
        if (PanelConfirm* p = target.Get()) p->OnButtonClose();
    });
    SceneObject& backdrop = Backdrop(root, "Backdrop", 0.74f);
    SceneObject& holder = Fill(backdrop, "Dialog");
    SceneObject& card = Card(holder, size, rim);
    // The result is dereferenced untested, so this relies on Backdrop attaching a CanvasGroup.
    panel.fade = RefTo(*backdrop.GetComponent<Engine::CanvasGroup>());
    // The panel's card field gets the holder that fills the backdrop, while the function returns
    // the visible card inside it. Content belongs in the returned one; moving the holder carries
    // the card and its content along.
    panel.card = RefTo(Engine::RectTransform::Of(holder));
    return {&card};
}

// Wraps within the given width. The label is returned so a caller can restyle it, as BuildNotice
// does with a bold 48 in place of the regular 44.
Text& Body(SceneObject& card, float y, float width) {
    Text& body = Label(card, "Content", "", 44.f, Palette::Soft, FontStyle::Regular, At::Top, {0.f, y},
                       {width, 130.f});
    body.overflow = Engine::TextOverflow::Wrap;
    return body;
}

// The close cross in the card's upper-right corner.
Engine::Button& CloseButton(SceneObject& card, PanelConfirm& panel) {
    // The empty last argument means no click action is given here; the panel receives the button
    // itself through btnClose. With its centre 62 from both edges and a size of 84, the button
    // reaches 104 into the card.
    Engine::Button& close = RoundButton(card, "Close", At::TopRight, {-62.f, -62.f}, 84.f, Looks::Quiet, {});
    Label(close.gameObject(), "Glyph", "\u2715", 40.f, Palette::Soft, FontStyle::Bold, At::Center, {0.f, 1.f},
          {80.f, 80.f});
    Engine::NameControl(close.gameObject(), "btnClose");
    panel.btnClose = RefTo(close);
    return close;
}

void BuildCanvasFrame(SceneObject& obj) {
    auto& canvas = obj.AddComponent<Engine::Canvas>();
    canvas.referenceResolution = {1080.f, 1920.f};
    // Taken from FrameShow so that the order is defined in one place.
    canvas.sortingOrder = GameCommon::UI::FrameShow::kSortingOrder;
}

// A dialog's title: clear of the card's close button at both ends, made smaller when a long title
// (or a large text size) would reach them.
Text& DialogTitle(SceneObject& card, Color color, float y, float size, float cardWidth) {
    Text& title = Title(card, "", color, y, size);
    // Takes 110 off each side: a card 840 wide gets a title of 620. The close button reaches 104
    // in from the edge, so the title stays 6 clear of it. A larger or further inset close button
    // needs a larger cut here.
    Engine::RectTransform::Of(title.gameObject()).sizeDelta.x = cardWidth - 220.f;
    title.overflow = Engine::TextOverflow::Shrink;
    return title;
}

void BuildConfirm(SceneObject& root) {
    Engine::RectTransform::Of(root).Stretch();
    Engine::NamePanel(root, "PanelConfirm");
    auto& panel = root.AddComponent<PanelConfirm>();
    SceneObject& card = *Dialog(root, {840.f, 640.f}, Palette::Cyan, panel).card;
    panel.txtTitle = RefTo(DialogTitle(card, Palette::Cyan, -120.f, 72.f, 840.f));
    panel.txtContent = RefTo(Body(card, -250.f, 720.f));
    // Both answers are 330 wide and centred 190 from the middle, so they run from 25 to 355 on
    // their side with a gap of 50 between them.
    Engine::Button& no = PillButton(card, "No", "NO", At::Bottom, {-190.f, 120.f}, {330.f, 130.f}, Looks::Quiet, {});
    Engine::Button& yes = PillButton(card, "Yes", "YES", At::Bottom, {190.f, 120.f}, {330.f, 130.f}, Looks::Hot, {});
    Engine::NameControl(no.gameObject(), "btnNo");
    Engine::NameControl(yes.gameObject(), "btnYes");
    panel.btnNo = RefTo(no);
    panel.btnYes = RefTo(yes);
    CloseButton(card, panel);
}

// Reuses PanelConfirm with a single answer: the OK button takes the place of the yes button, under
// the same control name. btnNo and btnClose stay unset here, so code in PanelConfirm that uses
// them has to allow for that.
void BuildNotice(SceneObject& root) {
    Engine::RectTransform::Of(root).Stretch();
    Engine::NamePanel(root, "PanelNotice");
    auto& panel = root.AddComponent<PanelConfirm>();
    SceneObject& card = *Dialog(root, {780.f, 560.f}, Palette::Magenta, panel).card;
    Glow(card, "Spark", At::Top, {0.f, -120.f}, {520.f, 160.f}, Palette::Magenta.WithAlpha(0.25f));
    panel.txtTitle = RefTo(DialogTitle(card, Palette::Magenta, -120.f, 76.f, 780.f));
    Text& body = Body(card, -240.f, 680.f);
    body.fontStyle = FontStyle::Bold;
    body.fontSize = 48.f;
    panel.txtContent = RefTo(body);
    Engine::Button& ok = PillButton(card, "Ok", "OK", At::Bottom, {0.f, 115.f}, {400.f, 130.f}, Looks::Hot, {});
    Engine::NameControl(ok.gameObject(), "btnYes");
    panel.btnYes = RefTo(ok);
}

void BuildRate(SceneObject& root) {
    Engine::RectTransform::Of(root).Stretch();
    Engine::NamePanel(root, "PanelRate");
    auto& panel = root.AddComponent<PanelConfirm>();
    auto& rate = root.AddComponent<PanelRate>();
    // Links the two components on this root, so PanelRate can reach the dialog part it shares the
    // object with.
    rate.panelConfirm = RefTo(panel);
    SceneObject& card = *Dialog(root, {900.f, 900.f}, Palette::Gold, panel).card;
    Glow(card, "Spark", At::Top, {0.f, -130.f}, {620.f, 200.f}, Palette::Gold.WithAlpha(0.22f));
    panel.txtTitle = RefTo(DialogTitle(card, Palette::Gold, -125.f, 84.f, 900.f));
    panel.txtContent = RefTo(Body(card, -265.f, 760.f));

    // Five stars, left to right, each a button passing its count.
    rate.goldStar = {Engine::Sprite::Load(kStar), Palette::Gold};
    rate.grayStar = {Engine::Sprite::Load(kStar), kGrayStar};
    SceneObject& row = Node(card, "Stars", At::Center, {0.f, -10.f}, {800.f, 170.f});
    Engine::Ref<PanelRate> target(rate);
    for (int k = 0; k < PanelRate::kStars; ++k) {
        const std::string name = "Star" + std::to_string(k + 1);
        // Subtracting 2 centres a row of five: positions run from -312 to 312 in steps of 156,
        // leaving 10 between the 146 wide squares. The 2 is tied to kStars being 5 and must change
        // with it.
        SceneObject& star = Node(row, name, At::Center, {(static_cast<float>(k) - 2.f) * 156.f, 0.f}, {146.f, 146.f});
        Image& hit = star.AddComponent<Image>();
        hit.color = Color::White().WithAlpha(0.f);  // the whole square takes the touch, not only the star's points
        Image& picture = Icon(star, "Picture", kStar, At::Center, {}, {132.f, 132.f}, kGrayStar);
        picture.raycastTarget = false;
        auto& button = star.AddComponent<Engine::Button>();
        // The button's visual target is the star picture, since the image on the button's own
        // object is fully transparent.
        button.targetGraphic = Engine::Ref<Engine::Graphic>(picture);
        button.pressedScale = 0.86f;
        // The index is captured by value, so each button keeps its own. ChooseStar counts from 1
        // while starBtnImg is indexed from 0: the leftmost star passes 1 and sits in slot 0.
        button.onClick.AddListener([target, k] {
            if (PanelRate* r = target.Get()) r->ChooseStar(k + 1);
        });
        Engine::NameControl(star, "star" + std::to_string(k + 1));
        rate.starBtnImg[static_cast<size_t>(k)] = RefTo(picture);
    }

    // Unlike the yes button of the other dialogs, this one carries its own action and goes to
    // PanelRate::OK. btnYes is left unset in this dialog.
    Engine::Button& ok = PillButton(card, "Rate", "RATE", At::Bottom, {190.f, 120.f}, {330.f, 130.f},
                                    Looks::Reward, [target] {
                                        if (PanelRate* r = target.Get()) r->OK();
                                    });
    Engine::NameControl(ok.gameObject(), "okBtn");
    rate.okBtn = RefTo(ok.gameObject());
    Engine::Button& later =
        PillButton(card, "Later", "NOT NOW", At::Bottom, {-190.f, 120.f}, {330.f, 130.f}, Looks::Quiet, {});
    Engine::NameControl(later.gameObject(), "btnNo");
    panel.btnNo = RefTo(later);
    CloseButton(card, panel);
}

}  // namespace

// Each name is given twice, as the library key and as the template's own name; keep the two the
// same. The builders are only handed over here as functions.
void RegisterDialogTemplates() {
    Engine::TemplateLibrary::Register("CanvasFrame", {"CanvasFrame", BuildCanvasFrame, true});
    Engine::TemplateLibrary::Register("PanelConfirm", {"PanelConfirm", BuildConfirm, true});
    Engine::TemplateLibrary::Register("PanelNotice", {"PanelNotice", BuildNotice, true});
    Engine::TemplateLibrary::Register("PanelRate", {"PanelRate", BuildRate, true});
}
