/*
 * Checks which named controls are reported as visible, in what order, and which of them would take
 * a touch at a point. The tests build overlapping boxes on one or two canvases, then hide, fade or
 * rename some and query again. Expected positions are worked out from box centres and sizes.
 */
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/control_name.h"
#include "ui_fixture.h"

namespace {

using namespace Engine;

// Keeps the order in which the controls are reported, since the tests compare order as well as
// content.
std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const auto& c : Controls::Visible()) out.push_back(c.name);
    return out;
}

TEST_F(UiTest, NamedControlsAreListedInDrawingOrderAndOnlyWhileTheyCanBeSeen) {
    SceneObject& panel = NamePanel(Box(*canvasObject, "Panel", {540, 960}, {800, 800}), "somePanel");
    panel.AddComponent<Image>();
    NameControl(Box(panel, "Ok", {400, 400}, {200, 100}), "okBtn").AddComponent<Image>();
    SceneObject& hidden = NameControl(Box(panel, "Hidden", {100, 100}, {50, 50}), "hiddenBtn");
    hidden.SetActive(false);
    // Spans x from 2950 to 3050, well outside the 1080-wide layout.
    NameControl(Box(*canvasObject, "Away", {3000, 960}, {100, 100}), "offScreen");
    SceneObject& faded = NameControl(Box(*canvasObject, "Faded", {540, 200}, {100, 100}), "fadedBtn");
    faded.AddComponent<CanvasGroup>().alpha = 0.f;

    // A second canvas above the first: its controls come after, whatever their order of creation.
    SceneObject& top = SceneObject::Create("Top");
    top.AddComponent<Canvas>().sortingOrder = 5;
    SceneObject& dialog = NamePanel(Box(top, "Dialog", {540, 960}, {600, 400}), "PanelNotice");
    dialog.AddComponent<Image>();
    // Still below the other canvas's 5, so the dialog is listed last and lies on top.
    canvas->sortingOrder = 1;

    EXPECT_EQ(Names(), (std::vector<std::string>{"somePanel", "okBtn", "PanelNotice"}));
    VisibleControl found;
    ASSERT_TRUE(Controls::Find("okBtn", found));
    EXPECT_FALSE(found.panel);
    // The panel's left edge is 540 - 400 = 140 and the button's within it is 400 - 100 = 300, so
    // 440 on screen.
    EXPECT_FLOAT_EQ(found.screenRect.x, 140.f + 300.f);  // the panel's corner plus the button's place
    EXPECT_FLOAT_EQ(found.screenRect.width, 200.f);
    EXPECT_FALSE(Controls::Find("hiddenBtn", found));
    EXPECT_FALSE(Controls::Find("offScreen", found));
    EXPECT_FALSE(Controls::Find("fadedBtn", found));

    // The dialog covers the button's centre: a touch there reaches the dialog, not the button.
    ASSERT_TRUE(Controls::Find("okBtn", found));
    // The button is centred in the panel at (540, 960), which is also the dialog's centre.
    EXPECT_FALSE(Controls::TakesTouchAt(*found.object, found.screenRect.center()));
    dialog.SetActive(false);
    EXPECT_TRUE(Controls::TakesTouchAt(*found.object, found.screenRect.center()));

    // Renaming replaces the name; it does not add a second one.
    NameControl(*found.object, "yesBtn");
    // PanelNotice is gone as well because its dialog was switched off above.
    EXPECT_EQ(Names(), (std::vector<std::string>{"somePanel", "yesBtn"}));
}

TEST_F(UiTest, OfSeveralControlsOfOneNameTheTopmostAnswers) {
    // The boxes are 300 high but only 100 apart, so they overlap, and the sibling added last lies
    // on top.
    for (int k = 0; k < 3; ++k) {
        SceneObject& copy = NamePanel(Box(*canvasObject, "Copy" + std::to_string(k), {540.f, 600.f + k * 100.f},
                                          {300, 300}),
                                      "PanelNotice");
        copy.AddComponent<Image>();
    }
    VisibleControl found;
    ASSERT_TRUE(Controls::Find("PanelNotice", found));
    EXPECT_EQ(found.object->name, "Copy2");
}

}  // namespace
