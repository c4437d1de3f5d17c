/*
 * Builds the calibration screen as a tree of scene objects and wires it to one MusicAdjustment
 * component. The entry function creates the panel and the component, then passes the component
 * with the card to three helpers that lay out the lane, the offset row and the tap area. Each
 * helper creates its widgets and writes references to the parts that change later into the
 * component. Button presses go to methods of that same component, so the code here only sets up
 * layout and starting state. The finished panel is handed to the UI controller as the last step.
 */
#include "scenes/calibration_panel.h"

#include <string>

#include "foundation/object_pool_extensions.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/scene_object.h"
#include "platform/render/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "play_screen/hud_burst.h"
#include "play_screen/hud_widgets.h"
#include "play_screen/music_adjustment.h"
#include "play_screen/ui_controller.h"

using namespace HudWidgets;
using Engine::Color;
using Engine::FontStyle;
using Engine::Image;
using Engine::SceneObject;
using Engine::Text;
using Engine::Vector2;

namespace {

// The lane's check line sits this far above the lane's bottom edge; the falling container shares
// its anchor, so tile positions and the line compare directly.
constexpr float kLineY = 130.f;
// Shared by the tile's rectangle and its halo; the halo adds 60 by 50, so it measures 360 by 114
// and shows 30 at each side and 25 above and below.
constexpr Vector2 kTileSize{300.f, 64.f};

template <class T>
Engine::Ref<T> RefTo(T& t) {
    return Engine::Ref<T>(t);
}

// The recipe is a function-local static: it is made on the first call and lives until the program
// ends. That lifetime is what allows its plain address to be kept in noteTemplate.
const Engine::Template& TestTile() {
    static const Engine::Template recipe{"CalibrationTile",
                                         [](SceneObject& obj) {
                                             auto& rt = Engine::RectTransform::Of(obj);
                                             // Anchors and pivot are all in the middle, so a
                                             // tile's position is that of its centre, and a tile
                                             // at zero in the falling container is centred on the
                                             // check line.
                                             rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
                                             rt.pivot = {0.5f, 0.5f};
                                             rt.sizeDelta = kTileSize;
                                             Glow(obj, "Halo", At::Center, {}, kTileSize + Vector2{60.f, 50.f},
                                                  Palette::Magenta.WithAlpha(0.4f));
                                             SceneObject& face = Fill(obj, "Face");
                                             Panel(face, Palette::Magenta, Palette::Violet, 18.f).raycastTarget =
                                                 false;
                                             Outline(face, Palette::White.WithAlpha(0.85f), 3.f, 18.f);
                                         },
                                         true};
    return recipe;
}

// The lane is 820 tall with the line at 130, which leaves 690 for tiles to fall through. Four
// things share kLineY: the beat marks, the falling container, the check line and the hit burst, so
// moving the line means changing only that constant.
void BuildLane(SceneObject& card, MusicAdjustment& adjust) {
    SceneObject& lane = Node(card, "Lane", At::Top, {0.f, -680.f}, {440.f, 820.f});
    Panel(lane, Palette::Night.WithAlpha(0.9f), Color::Hex(0x120a36).WithAlpha(0.9f), 30.f).raycastTarget = false;
    Outline(lane, Palette::Violet.WithAlpha(0.5f), 2.f, 30.f);
    lane.AddComponent<Engine::RectMask>();
    // Beat marks every half second above the line, as on the song lane.
    for (int k = 1; k < 6; ++k) {
        // Heights for k from 1 to 5 are 255, 380, 505, 630 and 755, the last one 65 below the
        // lane's top edge. At 125 units per half second the marks stand for a fall of 250 units a
        // second.
        Image& mark = Panel(Node(lane, "Mark" + std::to_string(k), At::Bottom, {0.f, kLineY + 125.f * k},
                                 {380.f, 2.f}),
                            Palette::Soft.WithAlpha(0.12f), std::nullopt, 1.f);
        mark.raycastTarget = false;
    }
    // The container has no size, so it acts as a single point on the line and its pivot cannot
    // shift the tiles.
    SceneObject& falling = Node(lane, "Falling", At::Bottom, {0.f, kLineY}, {0.f, 0.f});
    adjust.fallingContainer = RefTo(falling);

    SceneObject& line = Node(lane, "CheckLine", At::Bottom, {0.f, kLineY}, {420.f, 12.f});
    Glow(line, "Halo", At::Center, {}, {520.f, 90.f}, Palette::Cyan.WithAlpha(0.55f));
    Panel(line, Palette::Cyan, Palette::CyanDeep, 6.f).raycastTarget = false;
    auto& flash = line.AddComponent<Engine::Animator>();
    flash.AddClip("Shoot", Engine::AnimationClip::Punch(0.35f, 0.2f));
    adjust.checkShoot = RefTo(line);
    adjust.animator = RefTo(flash);

    SceneObject& burst = Node(lane, "Hit", At::Bottom, {0.f, kLineY}, {10.f, 10.f});
    // Switched off before HudBurst is added, so the component does not wake while its settings are
    // still defaults. Build comes after the colours, sizes and seed because they are its input.
    burst.SetActive(false);
    auto& sparks = burst.AddComponent<HudBurst>();
    sparks.color = Palette::Cyan;
    sparks.ringColor = Palette::Magenta;
    sparks.radius = 150.f;
    sparks.ringSize = 190.f;
    sparks.seed = 41;
    sparks.Build();
    adjust.particle = RefTo(burst);
}

void BuildOffset(SceneObject& card, MusicAdjustment& adjust) {
    Label(card, "OffsetCaption", "OFFSET (SECONDS)", 30.f, Palette::Cyan, FontStyle::Bold, At::Top,
          {0.f, -1120.f}, {600.f, 44.f});
    // The zero is only the starting text; the component gets the reference through startPosText.
    Text& value = Label(card, "Offset", "0", 110.f, Palette::White, FontStyle::Bold, At::Top, {0.f, -1205.f},
                        {420.f, 130.f});
    value.shadowOffset = {0.f, -6.f};
    value.shadowColor = Palette::Cyan.WithAlpha(0.5f);
    adjust.startPosText = RefTo(value);
    // The two round buttons mirror each other about the number. The number reaches 210 from the
    // centre and a button's inner edge is at 300 - 65 = 235, which leaves 25 between them.
    Engine::Button& minus = RoundButton(card, "Minus", At::Top, {-300.f, -1195.f}, 130.f, Looks::Quiet,
                                        Bind(adjust, &MusicAdjustment::Minus));
    Label(minus.gameObject(), "Glyph", "\u2212", 80.f, Palette::White, FontStyle::Bold, At::Center, {0.f, 4.f},
          {120.f, 120.f});
    Engine::Button& plus = RoundButton(card, "Plus", At::Top, {300.f, -1195.f}, 130.f, Looks::Quiet,
                                       Bind(adjust, &MusicAdjustment::Plus));
    Label(plus.gameObject(), "Glyph", "+", 80.f, Palette::White, FontStyle::Bold, At::Center, {0.f, 4.f},
          {120.f, 120.f});
    Label(card, "Sense", "\u2212 tiles earlier        + tiles later", 28.f, Palette::Soft, FontStyle::Regular,
          At::Top, {0.f, -1290.f}, {800.f, 40.f});
}

void BuildTapArea(SceneObject& card, MusicAdjustment& adjust) {
    SceneObject& area = Fill(card, "TapArea");
    // Takes every touch while the assist listens, so nothing beneath is pressed by a tap.
    Panel(area, Palette::Night.WithAlpha(0.72f), std::nullopt, 56.f);
    SceneObject& pad = Node(area, "Pad", At::Center, {0.f, 40.f}, {460.f, 460.f});
    Glow(pad, "Halo", At::Center, {}, {700.f, 700.f}, Palette::Gold.WithAlpha(0.35f), true);
    // A corner radius of 230 is half the pad's 460 side, in keeping with the circle shape set
    // next.
    Image& disc = Panel(pad, Palette::Gold, Palette::GoldDeep, 230.f);
    disc.shape = Engine::ImageShape::Circle;
    // The disc ignores touches so that a tap on it lands on the area's own panel, the same as a
    // tap beside it.
    disc.raycastTarget = false;
    Label(pad, "Word", "TAP", 130.f, Palette::Night, FontStyle::Bold, At::Center, {0.f, 6.f}, {400.f, 160.f});
    auto& pulse = pad.AddComponent<Engine::Animator>();
    // The clip and the bool set after it go by the same name, so rename them together.
    pulse.AddClip("Idle", Engine::AnimationClip::Pulse(0.05f, 0.5f));
    pulse.SetBool("Idle", true);
    Text& count = Label(area, "Count", "", 44.f, Palette::White, FontStyle::Bold, At::Center, {0.f, -300.f},
                        {860.f, 70.f});
    adjust.tapCountText = RefTo(count);
    Label(area, "Hint", "Space or a click counts too", 30.f, Palette::Soft, FontStyle::Regular, At::Center,
          {0.f, -370.f}, {800.f, 44.f});
    // Hidden once complete; the component holds the reference it needs to show the area again.
    area.SetActive(false);
    adjust.tapArea = RefTo(area);
}

}  // namespace

// Leaves the panel inactive on return. A second call would build another panel and point the
// controller at that one, with the first still under the canvas.
void BuildCalibrationPanel(SceneObject& canvas, UIController& ui) {
    SceneObject& panel = Backdrop(canvas, "MusicAdjustmentPanel", 0.9f);
    // Inactive first, so the component wakes with its references in place.
    panel.SetActive(false);
    auto& adjust = panel.AddComponent<MusicAdjustment>();
    SceneObject& card = Card(panel, {960.f, 1760.f}, Palette::Cyan);
    Title(card, "CALIBRATION", Palette::Cyan, -110.f, 84.f);
    Label(card, "Hint", "Start the test: tiles should land on the line with each beat", 32.f, Palette::Soft,
          FontStyle::Regular, At::Top, {0.f, -205.f}, {900.f, 48.f});
    BuildLane(card, adjust);
    BuildOffset(card, adjust);

    Engine::Button& start = PillButton(card, "Start", "START TEST", At::Top, {0.f, -1405.f}, {560.f, 124.f},
                                       Looks::Primary, Bind(adjust, &MusicAdjustment::StartTest));
    adjust.startBtn = RefTo(start.gameObject());
    // Takes exactly the same place and size as the start button and begins inactive, so only one
    // of the two should be active at a time.
    Engine::Button& play = PillButton(card, "Play", "\u25B6  PLAY", At::Top, {0.f, -1405.f}, {560.f, 124.f},
                                      Looks::Hot, Bind(adjust, &MusicAdjustment::PlayTest));
    play.gameObject().SetActive(false);
    adjust.playBtn = RefTo(play.gameObject());
    Engine::Button& tap = PillButton(card, "TapAlong", "TAP ALONG", At::Top, {-150.f, -1560.f}, {400.f, 112.f},
                                     Looks::Reward, Bind(adjust, &MusicAdjustment::TapAlong));
    adjust.tapBtn = RefTo(tap.gameObject());
    PillButton(card, "Ok", "OK", At::Top, {250.f, -1560.f}, {300.f, 112.f}, Looks::Primary,
               Bind(adjust, &MusicAdjustment::OK));
    Text& result = Label(card, "TapResult", "", 32.f, Palette::Gold, FontStyle::Bold, At::Top, {0.f, -1670.f},
                         {900.f, 48.f});
    adjust.tapResultText = RefTo(result);
    // Built after the buttons so that it lies over them; an earlier call would leave them on top
    // of the area that is meant to cover them.
    BuildTapArea(card, adjust);

    adjust.noteTemplate = &TestTile();
    // Decoded when the calibration first plays it.
    adjust.beatTest = Engine::AudioClip::Load("sfx/beat", Engine::AudioClipLoadType::DecompressOnPlay);
    ui.musicAdjustmentPanel = RefTo(panel);
}
