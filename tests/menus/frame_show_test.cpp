#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/pool_manager.h"
#include "menus/frame_base.h"
#include "menus/frame_show.h"
#include "menus/menu_fixture.h"
#include "platform/core/template_object.h"
#include "platform/core/world.h"
#include "platform/input/touch_script.h"
#include "platform/sdk/web_request.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "support/dialog_probe.h"

namespace {

using GameCommon::PoolManager;
using GameCommon::UI::FrameShow;
using GameCommon::UI::PanelConfirm;
using GameCommon::UI::PanelRate;

// The dialogs as the game raises them, over the UI controller's canvases, tapped through the
// input queue as a finger would.
class FrameShowTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        Engine::OpenUrl::SetOpener([this](const std::string& url) { opened.push_back(url); });
    }
    void TearDown() override {
        Engine::OpenUrl::SetOpener(nullptr);
        MenuTest::TearDown();
    }
    std::vector<std::string> opened;
    static Engine::SceneObject* Part(PanelConfirm* panel, const std::string& path) {
        return panel ? panel->gameObject().Find("Backdrop/Dialog/Card/" + path) : nullptr;
    }
    static Engine::Vector2 Centre(Engine::SceneObject* obj) {
        Engine::UiSystem::RefreshLayout();
        return Engine::RectTransform::Of(*obj).GetScreenRect().center();
    }
    // One tap, then time for the dialog's entrance or exit.
    static void Tap(Engine::SceneObject* obj) {
        ASSERT_NE(obj, nullptr);
        ASSERT_TRUE(obj->activeInHierarchy()) << obj->Path();
        Engine::TouchScript::Tap(Centre(obj));
        Frames(3);
    }
    // Two taps on one spot, one frame apart (a finger that bounces).
    static void DoubleTap(Engine::SceneObject* obj) {
        ASSERT_NE(obj, nullptr);
        const Engine::Vector2 at = Centre(obj);
        Engine::TouchScript::Tap(at);
        Frames(2);
        Engine::TouchScript::Tap(at);
        Frames(3);
    }
    static void Settle() { RunFor(0.4); }
    static std::vector<bool> Gold(const PanelRate& rate) {
        std::vector<bool> out;
        for (const auto& img : rate.starBtnImg) out.push_back(img && img->color == rate.goldStar.color);
        return out;
    }
};

TEST_F(FrameShowTest, TwoNoticesInARowAreTwoDialogsTheNewestOnTopAndAnsweringOneLeavesTheOther) {
    int first = 0, second = 0;
    PanelConfirm* a = FrameShow::ShowNotice("REWARD VIDEO", "IS NOT AVAILABLE", [&first] { ++first; });
    PanelConfirm* b = FrameShow::ShowNotice("No conection", "", [&second] { ++second; });
    Settle();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    EXPECT_EQ(DialogProbe::Open(), (std::vector<PanelConfirm*>{a, b}));
    EXPECT_EQ(DialogProbe::Title(a), "REWARD VIDEO");
    EXPECT_EQ(DialogProbe::Content(a), "IS NOT AVAILABLE");
    EXPECT_EQ(DialogProbe::Title(b), "No conection");
    // Their canvas lies over every canvas of the game (the loading cover included).
    for (Engine::Canvas* c : Engine::Canvas::ActiveCanvases()) {
        if (c == FrameShow::canvasFrame.Get()) continue;
        EXPECT_LT(c->sortingOrder, FrameShow::canvasFrame->sortingOrder);
    }

    // Both OK buttons sit on the same spot: the tap goes to the newer one.
    Tap(Part(b, "Ok"));
    Settle();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(DialogProbe::Open(), (std::vector<PanelConfirm*>{a}));
    Tap(Part(a, "Ok"));
    Settle();
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(DialogProbe::Open().empty());
}

TEST_F(FrameShowTest, EveryRaiseTakesAPooledCopyAndAClosedOneComesBackForTheNext) {
    PanelConfirm* a = FrameShow::ShowNotice("A", "", nullptr);
    Settle();
    Tap(Part(a, "Ok"));
    Settle();
    ASSERT_NE(FrameShow::panelNotice, nullptr);
    EXPECT_EQ(PoolManager::CountPooled(*FrameShow::panelNotice), 1) << "the closed notice waits in the pool";
    PanelConfirm* b = FrameShow::ShowNotice("B", "", nullptr);
    EXPECT_EQ(a, b) << "the pooled copy is reused";
    EXPECT_EQ(DialogProbe::Title(b), "B");
    EXPECT_EQ(PoolManager::CountSpawned(*FrameShow::panelNotice), 1);
}

// The confirm's answers run their own action once; its close button runs neither.
TEST_F(FrameShowTest, ConfirmAnswersRunOnceEvenUnderADoubleTapAndCloseRunsNeither) {
    struct Case {
        const char* button;
        int yes, no;
    };
    for (const Case& c : {Case{"Yes", 1, 0}, Case{"No", 0, 1}, Case{"Close", 0, 0}}) {
        int yes = 0, no = 0;
        PanelConfirm* p = FrameShow::ShowConfirm("Quit Tamboro?", "", [&yes] { ++yes; }, [&no] { ++no; });
        Settle();
        DoubleTap(Part(p, c.button));
        Settle();
        EXPECT_EQ(yes, c.yes) << c.button;
        EXPECT_EQ(no, c.no) << c.button;
        EXPECT_TRUE(DialogProbe::Open().empty()) << c.button;
    }
}

// A bouncing finger on a dialog's button answers it once; the second tap lands on the closing
// dialog and never reaches what lies beneath (here a second notice).
TEST_F(FrameShowTest, ADoubleTapOnANoticeClosesThatNoticeOnly) {
    int below = 0, above = 0;
    FrameShow::ShowNotice("Below", "", [&below] { ++below; });
    PanelConfirm* top = FrameShow::ShowNotice("Above", "", [&above] { ++above; });
    Settle();
    DoubleTap(Part(top, "Ok"));
    Settle();
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    EXPECT_EQ(DialogProbe::Count("PanelNotice"), 1);
}

TEST_F(FrameShowTest, TheRatePanelShowsItsConfirmOnlyOnceAStarIsChosenAndFiveStarsOpenTheStorePage) {
    int rated = 0, later = 0;
    PanelConfirm* p = FrameShow::ShowRatePopup([&rated] { ++rated; }, [&later] { ++later; });
    Settle();
    ASSERT_NE(p, nullptr);
    auto* rate = p->gameObject().GetComponent<PanelRate>();
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(DialogProbe::Title(p), "Rate us!");
    EXPECT_EQ(DialogProbe::Content(p), "You rating helps us provide updates to the game!");
    EXPECT_FALSE(rate->okBtn->activeSelf()) << "no confirm before a star";
    EXPECT_EQ(Gold(*rate), std::vector<bool>(5, false));

    Tap(Part(p, "Stars/Star3"));
    EXPECT_EQ(Gold(*rate), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_TRUE(rate->okBtn->activeSelf());
    Tap(Part(p, "Stars/Star5"));
    EXPECT_EQ(rate->stars, 5);
    EXPECT_EQ(Gold(*rate), std::vector<bool>(5, true));
    DoubleTap(Part(p, "Rate"));
    Settle();
    EXPECT_EQ(rated, 1);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(opened, std::vector<std::string>{FrameShow::StorePage()});
    EXPECT_TRUE(DialogProbe::Open().empty());

    // Raised again (the same pooled copy): nothing chosen, no confirm.
    PanelConfirm* again = FrameShow::ShowRatePopup(nullptr, [&later] { ++later; });
    Settle();
    EXPECT_EQ(again, p);
    EXPECT_EQ(rate->stars, 0);
    EXPECT_FALSE(rate->okBtn->activeSelf());
    EXPECT_EQ(Gold(*rate), std::vector<bool>(5, false));
    // Four stars: later, and the store page stays shut.
    Tap(Part(again, "Stars/Star4"));
    Tap(Part(again, "Rate"));
    Settle();
    EXPECT_EQ(later, 1);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(DialogProbe::Open().empty());
}

TEST_F(FrameShowTest, TheControllersNoticesAndRatingGoThroughTheDialogs) {
    Ui().NoConection();
    Ui().NoConection();
    EXPECT_EQ(DialogProbe::Count("PanelNotice"), 2) << "two requests, two notices";
    Ui().GetAppNoConection();
    EXPECT_EQ(DialogProbe::Title(DialogProbe::Top("PanelNotice")), "No conection");
    Ui().PressRate();
    EXPECT_EQ(DialogProbe::NameOf(*DialogProbe::Open().back()), "PanelRate");
}

// The canvas lives in the scene it was made in; the next raise after a scene change makes it again.
TEST_F(FrameShowTest, ACanvasGoneWithItsSceneIsMadeAgain) {
    FrameShow::ShowNotice("A", "", nullptr);
    Frames(1);
    Engine::Destroy(FrameShow::canvasFrame->gameObject());
    Frames(1);
    EXPECT_FALSE(FrameShow::canvasFrame);
    PanelConfirm* p = FrameShow::ShowNotice("B", "", nullptr);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(FrameShow::canvasFrame);
    Settle();
    EXPECT_EQ(DialogProbe::Open(), std::vector<PanelConfirm*>{p});
}

}  // namespace
