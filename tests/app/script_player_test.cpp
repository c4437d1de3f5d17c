/*
 * Runs small command scripts against a test canvas and checks what they press, wait for and
 * report. The fixture's Play parses a text, then alternates the player's BeforeFrame with a world
 * step of 1/60 s until the script finishes or the frame limit is reached. Button listeners and the
 * key checks after each step write into the fixture's clicks, backs and spaces, which add up over
 * several Play calls in one test. Parse errors come back through a string, while errors at run
 * time are read from Failure.
 */
#include "app/script_player.h"

#include <gtest/gtest.h>

#include "platform/backend/backend.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/control_name.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/ui_fixture.h"

namespace {

using namespace Engine;

// Takes the start from pressPosition, where the finger went down, so the distance moved before the
// drag is recognised does not shift begin.
struct Dragged : Component, PointerDragHandler {
    Vector2 begin{}, end{};
    int moves = 0;
    void OnBeginDrag(const PointerEventData& e) override { begin = e.pressPosition; }
    void OnDrag(const PointerEventData&) override { ++moves; }
    void OnEndDrag(const PointerEventData& e) override { end = e.position; }
};

class ScriptTest : public UiTest {
protected:
    void SetUp() override {
        // Keys come in through the platform's keyboard path, wired before input starts, as the
        // game's display does.
        Backend::Install();
        UiTest::SetUp();
    }
    // Plays the script to its end (or at most `frames` frames), a frame at a time as the game does.
    void Play(std::string_view text, int frames = 2000) {
        std::string error;
        // A failed ASSERT leaves Play but not the test that called it. Parsing also starts the
        // same player afresh: tests call Play after a failed script and expect the new one to run.
        ASSERT_TRUE(script.Parse(text, "t.tbs", error)) << error;
        for (int i = 0; i < frames && !script.Finished(); ++i) {
            script.BeforeFrame();
            if (script.Finished()) break;
            World::Step(1.0 / 60.0);
            // Both checks ask about the frame just stepped, so they follow Step and are made once
            // a frame.
            if (Input::BackPressed()) ++backs;
            if (Input::GetKeyDown("space")) ++spaces;
        }
    }
    Button& MakeButton(const std::string& name, Vector2 at) {
        SceneObject& o = NameControl(Box(*canvasObject, name, at, {200, 100}), name);
        o.AddComponent<Image>();
        auto& b = o.AddComponent<Button>();
        b.onClick.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }

    ScriptPlayer script;
    std::vector<std::string> clicks;
    int backs = 0;
    int spaces = 0;
};

TEST_F(ScriptTest, BadLinesAreRefusedBeforeAnythingRunsWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"wait 1\n\njump 3\n", "t.tbs:3: unknown command \"jump\""},
        {"wait\n", "t.tbs:1: wait needs seconds"},
        {"wait -1\n", "t.tbs:1: wait needs seconds"},
        {"# fine\nwait-for x nope\n", "t.tbs:2: wait-for needs a name and optional seconds"},
        {"tap 10\n", "t.tbs:1: tap needs a control's name or X Y pixels"},
        {"drag 1 2 3 4\n", "t.tbs:1: drag needs X1 Y1 X2 Y2 SECONDS"},
        {"expect\n", "t.tbs:1: expect needs one name"},
        {"expect-balance ten\n", "t.tbs:1: expect-balance needs a whole number"},
        {"key\n", "t.tbs:1: key needs one SDL key name"},
        {"autoplay maybe\n", "t.tbs:1: autoplay needs on or off"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, "t.tbs", error)) << c.text;
        // rfind from position 0 can match only at the start, so this is a prefix test and the
        // message may go on after the expected text.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
    std::string error;
    EXPECT_TRUE(script.Parse("  # only comments\n\nwait 0.5   # trailing comment\n", "t.tbs", error)) << error;
    ASSERT_EQ(script.Commands().size(), 1u);
    EXPECT_EQ(script.Commands()[0].line, 3);
}

TEST_F(ScriptTest, TapsGoThroughTheTouchPathAndWaitForWhatTheyPress) {
    MakeButton("aBtn", {300, 900});
    Button& b = MakeButton("bBtn", {800, 900});
    // Runs beside the recording listener: the press is noted and also hides the button, so
    // expect-not bBtn passes.
    b.onClick.AddListener([&b] { b.gameObject().SetActive(false); });
    // Screen pixels count from the top: y 1020 from the top is 900 from the bottom.
    Play("tap aBtn\ntap bBtn\nexpect-not bBtn\ntap 300 1020\ndouble-tap aBtn\n");
    EXPECT_FALSE(script.Failed()) << script.Failure();
    EXPECT_EQ(clicks, (std::vector<std::string>{"aBtn", "bBtn", "aBtn", "aBtn", "aBtn"}));
}

TEST_F(ScriptTest, AFailingCommandStopsTheScriptAndNamesItsLine) {
    MakeButton("aBtn", {300, 900});
    ImageBox(*canvasObject, "Cover", {300, 900}, {400, 400});
    Play("expect aBtn\n\ntap aBtn\ntap aBtn\n");
    ASSERT_TRUE(script.Failed());
    EXPECT_EQ(script.Failure(), "t.tbs:3: tap aBtn: covered by Canvas/Cover");
    EXPECT_TRUE(clicks.empty());

    Play("wait-for nothingHere 0.5\n");
    ASSERT_TRUE(script.Failed());
    EXPECT_EQ(script.Failure().rfind("t.tbs:1: wait-for nothingHere 0.5: not visible after 0.5 s", 0), 0u)
        << script.Failure();

    // A covered control is waited for until the cover goes, then the tap lands.
    canvasObject->Find("Cover")->SetActive(false);
    Play("wait-for aBtn 1\ntap aBtn\nexpect-not aBtn\n");
    EXPECT_EQ(script.Failure(), "t.tbs:3: expect-not aBtn: visible");
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(ScriptTest, WaitsCountGameSecondsAndKeysReachTheKeyboardPath) {
    const double start = Time::unscaledTime();
    Play("wait 1.5\n");
    // A wait ends on a frame boundary, so it may be off by one frame; 1e-9 covers rounding.
    EXPECT_NEAR(Time::unscaledTime() - start, 1.5, 1.0 / 60.0 + 1e-9);
    Play("key Escape\nkey Space\nkey space\n");
    EXPECT_FALSE(script.Failed()) << script.Failure();
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(spaces, 2);
    Play("key NoSuchKey\n");
    EXPECT_EQ(script.Failure(), "t.tbs:1: key NoSuchKey: SDL knows no key of that name");
}

TEST_F(ScriptTest, DragSlidesOneFingerFromStartToEnd) {
    SceneObject& area = Box(*canvasObject, "Area", {540, 960}, {1080, 1920});
    area.AddComponent<Image>();
    auto& d = area.AddComponent<Dragged>();
    Play("drag 100 1820 900 1820 0.5\n");
    EXPECT_FALSE(script.Failed()) << script.Failure();
    EXPECT_EQ(d.begin, (Vector2{100, 100}));
    EXPECT_EQ(d.end, (Vector2{900, 100}));
    // 0.5 s is 30 frames of 1/60 s; asking for 25 leaves room for the frames in which the finger
    // goes down and up.
    EXPECT_GE(d.moves, 25);
}

TEST_F(ScriptTest, BalanceIsCheckedAgainstTheGivenSource) {
    script.balance = [] { return 42; };
    Play("expect-balance 42\n");
    EXPECT_FALSE(script.Failed());
    Play("expect-balance 40\n");
    EXPECT_EQ(script.Failure(), "t.tbs:1: expect-balance 40: the player has 42 coins");
}

}  // namespace
