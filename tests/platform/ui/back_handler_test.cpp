#include "platform/ui/back_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "ui_fixture.h"

namespace {

using namespace Engine;

// One stack of back handlers in drawing order: the topmost visible one takes the press, once.
TEST_F(UiTest, BackGoesToTheTopmostVisibleHandlerOnly) {
    std::vector<std::string> got;
    SceneObject& menu = Box(*canvasObject, "Menu", {540, 960}, {1080, 1920});
    BackHandler::On(menu, [&got] { got.push_back("menu"); });
    SceneObject& panel = Box(menu, "Panel", {540, 960}, {800, 800});
    BackHandler::On(panel, [&got] { got.push_back("panel"); });
    SceneObject& top = SceneObject::Create("Dialogs");
    top.AddComponent<Canvas>().sortingOrder = 10;
    SceneObject& dialog = Box(top, "Dialog", {540, 960}, {600, 400});
    BackHandler::On(dialog, [&got, &dialog] {
        got.push_back("dialog");
        dialog.SetActive(false);  // closing itself from inside its own handler
    });
    Frames(1);

    const auto back = [] {
        Input::InjectBack();
        Frames(2);
    };
    back();
    EXPECT_EQ(got, (std::vector<std::string>{"dialog"})) << "a later canvas lies on top";
    back();
    EXPECT_EQ(got, (std::vector<std::string>{"dialog", "panel"})) << "a child lies over its parent";
    // A faded-out panel is not seen, so it takes nothing.
    panel.AddComponent<CanvasGroup>().alpha = 0.f;
    back();
    EXPECT_EQ(got.back(), "menu");
    // A handler with nothing to do still takes the press from those beneath.
    BackHandler::Swallows(Box(*canvasObject, "Cover", {540, 960}, {1080, 1920}));
    back();
    EXPECT_EQ(got.size(), 3u);
    Frames(3);
    EXPECT_EQ(got.size(), 3u) << "no press, no back";
}

}  // namespace
