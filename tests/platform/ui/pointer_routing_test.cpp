/*
 * Checks which control a scripted touch reaches when several could take it, and when the touch
 * becomes a click. The tests build overlapping boxes, drive a finger with Tap, Drag or
 * TouchScript, then read the outcome from click counts, the pressed state or the log.
 * HiddenControls runs one front-and-back scene for each row of kHidden, so a new way to hide a
 * control needs just a new row. Scripted touches are played as frames run, which is why Frames
 * stands between a TouchScript call and the checks on it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/scroll_view.h"
#include "ui_fixture.h"

namespace {

using namespace Engine;

// The listener captures this, so a counter must stay at its address and outlive every press that
// can reach its button.
struct ClickCounter {
    int clicks = 0;
    void Attach(Button& b) {
        b.onClick.AddListener([this] { ++clicks; });
    }
};

// The Image is what a touch hits; the kHidden rows that switch it off make the press miss the
// button altogether.
Button& MakeButton(SceneObject& o, ClickCounter& counter) {
    o.AddComponent<Image>();
    auto& b = o.AddComponent<Button>();
    counter.Attach(b);
    return b;
}

TEST_F(UiTest, TheTopmostControlTakesThePress) {
    ClickCounter under, over;
    // Under spans x 340..740 and Over 400..800, so x = 600 lies in both and x = 360 only in Under.
    MakeButton(Box(*canvasObject, "Under", {540, 960}, {400, 200}), under);
    MakeButton(Box(*canvasObject, "Over", {600, 960}, {400, 200}), over);

    Tap({600, 960});  // both cover it; the later sibling is drawn on top
    EXPECT_EQ(over.clicks, 1);
    EXPECT_EQ(under.clicks, 0);
    Tap({360, 960});  // only the lower one is there
    EXPECT_EQ(under.clicks, 1);

    // A plain picture on top swallows the press; one that takes no touches lets it through.
    Image& cover = ImageBox(*canvasObject, "Cover", {540, 960}, {1080, 400});
    Tap({600, 960});
    EXPECT_EQ(over.clicks, 1);
    cover.raycastTarget = false;
    Tap({600, 960});
    EXPECT_EQ(over.clicks, 2);
}

TEST_F(UiTest, LabelsAndPicturesInsideAButtonPressTheButton) {
    ClickCounter c;
    auto& button = Box(*canvasObject, "Button", {540, 960}, {400, 200});
    MakeButton(button, c);
    auto& icon = ImageBox(button, "Icon", {100, 100}, {80, 80});
    // The icon has a graphic but no Button of its own, so the press has to climb to the parent to
    // count.
    Tap(RectTransform::Of(icon.gameObject()).GetScreenRect().center());
    EXPECT_EQ(c.clicks, 1);
}

struct HiddenCase {
    const char* name;
    std::function<void(SceneObject& panel, SceneObject& front)> hide;
    bool passesThrough;  // the control behind gets the press
};

class HiddenControls : public UiTest, public ::testing::WithParamInterface<HiddenCase> {};

// Front's centre is (240 + 300, 660 + 300) = (540, 960), right under the tap, and Back fills the
// canvas behind it. The panel has no graphic, so it cannot swallow the press itself.
TEST_P(HiddenControls, GetNothing) {
    ClickCounter back, front;
    MakeButton(Box(*canvasObject, "Back", {540, 960}, {1080, 1920}), back);
    auto& panel = Box(*canvasObject, "Panel", {540, 960}, {600, 600});
    auto& frontObj = Box(panel, "Front", {300, 300}, {300, 150});
    MakeButton(frontObj, front);
    GetParam().hide(panel, frontObj);

    Tap({540, 960});
    EXPECT_EQ(front.clicks, 0);
    EXPECT_EQ(back.clicks, GetParam().passesThrough ? 1 : 0);
}

// What decides passesThrough is whether the graphic can still be hit. Rows that take it out of hit
// testing let the press through to Back; rows that only turn the button off leave the graphic in
// the way, so nobody is clicked.
const HiddenCase kHidden[] = {
    {"InactiveControl", [](SceneObject&, SceneObject& f) { f.SetActive(false); }, true},
    {"InactiveParent", [](SceneObject& p, SceneObject&) { p.SetActive(false); }, true},
    {"FadedOutGroup", [](SceneObject& p, SceneObject&) { p.AddComponent<CanvasGroup>().alpha = 0; }, true},
    {"GroupBlockingNoRaycasts",
     [](SceneObject& p, SceneObject&) { p.AddComponent<CanvasGroup>().blocksRaycasts = false; }, true},
    {"DisabledGraphic", [](SceneObject&, SceneObject& f) { f.GetComponent<Image>()->SetEnabled(false); },
     true},
    {"NonRaycastGraphic",
     [](SceneObject&, SceneObject& f) { f.GetComponent<Image>()->raycastTarget = false; }, true},
    {"DisabledButtonComponent",
     [](SceneObject&, SceneObject& f) { f.GetComponent<Button>()->SetEnabled(false); }, false},
    {"NotInteractable", [](SceneObject&, SceneObject& f) { f.GetComponent<Button>()->interactable = false; },
     false},
    {"GroupNotInteractable",
     [](SceneObject& p, SceneObject&) { p.AddComponent<CanvasGroup>().interactable = false; }, false},
    {"OutsideItsMask",
     [](SceneObject& p, SceneObject& f) {
         // The mask covers only the panel's top strip; the control lies below it.
         auto& strip = p.CreateChild("Strip");
         // The bottom inset of 500 leaves the strip the panel's top 100 units, y 1160..1260. The
         // control then spans 390..690 × 910..1060, so the tap is inside its rectangle but outside
         // the mask.
         RectTransform::Of(strip).Stretch(0, 500, 0, 0);
         strip.AddComponent<RectMask>();
         f.transform().SetParent(&strip.transform(), false);
         RectTransform::Of(f).Place({0, 0}, {150, -250}, {300, 150});
     },
     true},
};

// The names become parts of test names, so each must be unique and use only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, HiddenControls, ::testing::ValuesIn(kHidden),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, AReleaseAwayFromTheButtonIsNoClick) {
    ClickCounter c;
    auto& b = MakeButton(Box(*canvasObject, "Button", {540, 960}, {400, 200}), c);
    TouchScript::Press({540, 960});
    Frames(2);
    EXPECT_TRUE(b.isPressed());
    // The button ends at y 1060, so the finger is well off it when released.
    TouchScript::MoveTo({540, 960}, {540, 1400}, 3);
    Frames(4);
    TouchScript::Release({540, 1400});
    Frames(2);
    EXPECT_FALSE(b.isPressed());
    EXPECT_EQ(c.clicks, 0);
}

TEST_F(UiTest, DraggingFromAButtonInAScrollViewScrollsInsteadOfClicking) {
    auto& viewObj = Box(*canvasObject, "Scroll", {540, 960}, {800, 800});
    viewObj.AddComponent<Image>();
    viewObj.AddComponent<RectMask>();
    auto& scroll = viewObj.AddComponent<ScrollView>();
    auto& content = viewObj.CreateChild("Content");
    auto& crt = RectTransform::Of(content);
    crt.anchorMin = {0, 1};
    crt.anchorMax = {1, 1};
    crt.pivot = {0.5f, 1};
    crt.sizeDelta = {0, 2000};
    scroll.content = crt;
    ClickCounter c;
    MakeButton(Box(content, "Entry", {400, 1800}, {700, 180}), c);

    // The content's bottom is at 1360 - 2000 = -640, which puts the entry's centre at (540, 1160),
    // inside the view.
    const Vector2 onEntry = RectTransform::Of(*content.Find("Entry")).GetScreenRect().center();
    Drag(onEntry, onEntry + Vector2{0, 300}, 6);
    EXPECT_EQ(c.clicks, 0);
    EXPECT_GT(crt.anchoredPosition.y, 250.f);

    // A plain tap on the same entry still clicks.
    crt.anchoredPosition = {};
    // Leftover speed from the drag could otherwise carry the entry away from the point about to be
    // tapped.
    scroll.StopMovement();
    Frames(2);
    Tap(RectTransform::Of(*content.Find("Entry")).GetScreenRect().center());
    EXPECT_EQ(c.clicks, 1);
}

TEST_F(UiTest, TheCanvasSortedHighestTakesTouchesFirst) {
    auto& overlayObj = SceneObject::Create("Overlay");
    overlayObj.AddComponent<Canvas>().sortingOrder = 5;
    ClickCounter base, overlay;
    MakeButton(Box(*canvasObject, "Base", {540, 960}, {400, 400}), base);
    // Both buttons cover the same square, so the tap position cannot favour either.
    MakeButton(Box(overlayObj, "Dialog", {540, 960}, {400, 400}), overlay);
    Tap({540, 960});
    EXPECT_EQ(overlay.clicks, 1);
    EXPECT_EQ(base.clicks, 0);
    overlayObj.SetActive(false);
    Tap({540, 960});
    EXPECT_EQ(base.clicks, 1);
}

TEST_F(UiTest, TheKeyboardFingerAimsButPressesNothing) {
    ClickCounter c;
    // Filling the canvas means the virtual finger is over the button wherever it aims.
    MakeButton(Box(*canvasObject, "Everywhere", {540, 960}, {1080, 1920}), c);
    Input::SetAimAxis(AimSource::Keyboard, 1.f);
    Frames(5);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).source, TouchSource::Virtual);
    EXPECT_FALSE(canvasObject->Find("Everywhere")->GetComponent<Button>()->isPressed());
    // Clicks come on release, so the count is read after the axis is back at zero.
    Input::SetAimAxis(AimSource::Keyboard, 0.f);
    Frames(3);
    EXPECT_EQ(c.clicks, 0);
}

TEST_F(UiTest, AThrowingClickListenerIsLoggedAndTheGameGoesOn) {
    LogCapture log;
    auto& o = Box(*canvasObject, "Broken", {540, 960}, {400, 200});
    o.AddComponent<Image>();
    auto& b = o.AddComponent<Button>();
    int later = 0;
    b.onClick.AddListener([] { throw std::runtime_error("boom"); });
    Tap({540, 960});
    EXPECT_TRUE(log.Contains("boom"));
    EXPECT_TRUE(log.Contains("Canvas/Broken"));
    // The throwing listener goes first, so the second tap tests only that clicks still arrive
    // after the failure.
    b.onClick.RemoveAllListeners();
    b.onClick.AddListener([&] { ++later; });
    Tap({540, 960});
    EXPECT_EQ(later, 1);
}

}  // namespace
