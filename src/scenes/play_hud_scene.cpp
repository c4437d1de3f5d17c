/*
 * Builds the play screen in code: the background, the mode choice, the in-round HUD and the two
 * large tap buttons. BuildPlayHud creates the root, canvas and PlayUIController, and the builders
 * then store refs to their widgets in the controller's fields; taps travel the other way through
 * Bind. The mode panel is left visible, while the play panel, play button and hand button start
 * hidden for the controller to show. Naming and back handling read the stored refs, so they come
 * last.
 */
#include "scenes/play_hud_scene.h"

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "data/access.h"
#include "gameplay/replay_tape.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/render/animator.h"
#include "platform/render/material.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/control_name.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "play_screen/hud_burst.h"
#include "play_screen/hud_pop.h"
#include "play_screen/hud_widgets.h"
#include "play_screen/meaning_tint.h"
#include "play_screen/play_ui_controller.h"
#include "play_screen/ui_controller.h"
#include "platform/ui/back_handler.h"

using namespace HudWidgets;
using Engine::Color;
using Engine::FontStyle;
using Engine::Image;
using Engine::SceneObject;
using Engine::Text;
using Engine::Vector2;

namespace {

constexpr const char* kStar = "images/ui_star";
constexpr const char* kHeart = "images/ui_heart";
constexpr const char* kCoin = "images/ui_coin";

template <class T>
Engine::Ref<T> RefTo(T& t) {
    return Engine::Ref<T>(t);
}

// Names a control found under root by its path; a layout without it is left alone.
void NameAt(SceneObject* root, std::string_view path, std::string_view name, bool panel = false) {
    if (!root) return;
    // With an empty path the root is named directly, which suits refs that already point at the
    // button.
    SceneObject* obj = path.empty() ? root : root->Find(path);
    if (!obj) return;
    if (panel)
        Engine::NamePanel(*obj, name);
    else
        Engine::NameControl(*obj, name);
}

// The names scripts and bug reports use for the play screen's controls.
void NameHudControls(PlayUIController& hud) {
    // The paths here are node names given by the builders below, so the two must change together.
    // A path that finds nothing is passed over silently.
    NameAt(hud.modePanel.Get(), "", "modePanel", true);
    NameAt(hud.modePanel.Get(), "Home", "modeHomeBtn");
    NameAt(hud.modePanel.Get(), "Modes/Normal", "normalBtn");
    NameAt(hud.modePanel.Get(), "Modes/Hard", "hardBtn");
    NameAt(hud.modePanel.Get(), "Modes/Endless", "endlessBtn");
    NameAt(hud.startBtn.Get(), "", "startBtn");
    NameAt(hud.playBtn.Get(), "", "playBtn");
    NameAt(hud.playPanel.Get(), "", "playPanel", true);
    NameAt(hud.playPanel.Get(), "Pause", "pauseBtn");
    // The badge exists only when the HUD was built during a replay; otherwise this lookup finds
    // nothing and no name is given.
    NameAt(hud.playPanel.Get(), "ReplayBadge", "replayBadge");
    NameAt(hud.handButton.Get(), "", "handButton");
}

// Back in the round pauses it (as the pause button does, where pausing is allowed); before the
// round, on the mode panel, it goes home.
void BackOnHud(PlayUIController& hud) {
    // Back is routed to the button already on the panel, so its handler stays the one place that
    // decides what happens. A missing panel, child or Button leaves back unregistered there.
    const auto presses = [](SceneObject* panel, std::string_view path) {
        if (!panel) return;
        if (SceneObject* obj = panel->Find(path))
            if (auto* button = obj->GetComponent<Engine::Button>()) Engine::BackHandler::Presses(*panel, *button);
    };
    presses(hud.modePanel.Get(), "Home");
    presses(hud.playPanel.Get(), "Pause");
}


Engine::Canvas& MakeCanvas(SceneObject& obj, int sortingOrder) {
    auto& canvas = obj.AddComponent<Engine::Canvas>();
    // The sizes and offsets in this file are in units of this reference, so a position such as 100
    // from an edge keeps its proportion as the canvas scales.
    canvas.referenceResolution = {1080.f, 1920.f};
    canvas.sortingOrder = sortingOrder;
    return canvas;
}

// Two rounded bars: the pause glyph.
void PauseGlyph(SceneObject& parent) {
    // The bars are 14 wide and centred at -14 and 14, so they cover -21 to -7 and 7 to 21 with a
    // gap as wide as a bar.
    for (float x : {-14.f, 14.f}) {
        Image& bar =
            Panel(Node(parent, "Bar", At::Center, {x, 0.f}, {14.f, 46.f}), Palette::White, std::nullopt, 7.f);
        // The glyph lies on top of a button, so it is taken out of hit testing to let taps reach
        // the button beneath.
        bar.raycastTarget = false;
    }
}

// ---- The play HUD

struct ModeButton {
    // Index 0 is the unselected look and 1 the selected one. The controller's normalImg, hardImg
    // and endlessImg take these arrays as they are, so the order matters there too.
    std::array<Engine::Ref<SceneObject>, 2> looks;
    std::array<Engine::Ref<Image>, 3> stars;
};

// The two looks are stacked in the same place under the shared title, hint and stars, and
// selecting a mode is a matter of showing one of them. Neither is hidden here; that is left to the
// holder of the refs.
ModeButton BuildModeButton(SceneObject& parent, std::string_view name, std::string_view label,
                           std::string_view hint, float x, std::function<void()> onClick) {
    const Vector2 size{300.f, 330.f};
    SceneObject& obj = Node(parent, name, At::Center, {x, 0.f}, size);
    ModeButton mode;

    SceneObject& off = Fill(obj, "Unselected");
    Image& offFace = Panel(off, Palette::Navy.WithAlpha(0.9f), Palette::Night.WithAlpha(0.9f), 44.f);
    Outline(off, Palette::Violet.WithAlpha(0.55f), 3.f, 44.f);
    mode.looks[0] = RefTo(off);

    SceneObject& on = Fill(obj, "Selected");
    Glow(on, "Halo", At::Center, {}, {size.x + 90.f, size.y + 90.f}, Palette::Magenta.WithAlpha(0.55f));
    SceneObject& onFaceObj = Fill(on, "Face");
    Panel(onFaceObj, Palette::Magenta, Palette::Violet, 44.f);
    Outline(onFaceObj, Palette::White.WithAlpha(0.9f), 4.f, 44.f);
    mode.looks[1] = RefTo(on);

    Text& title = Label(obj, "Label", label, 58.f, Palette::White, FontStyle::Bold, At::Top, {0.f, -70.f},
                        {270.f, 80.f});
    title.shadowOffset = {0.f, -4.f};
    title.shadowColor = Palette::Night.WithAlpha(0.6f);
    Label(obj, "Hint", hint, 30.f, Palette::Soft, FontStyle::Regular, At::Top, {0.f, -135.f}, {270.f, 44.f});

    // The centres are at -82, 0 and 82 for stars 70 wide, leaving gaps of 12. They are stored left
    // to right.
    for (int k = 0; k < 3; ++k) {
        Image& star =
            Icon(obj, "Star" + std::to_string(k), kStar, At::Bottom, {(k - 1) * 82.f, 80.f}, {70.f, 70.f});
        mode.stars[static_cast<size_t>(k)] = RefTo(star);
    }

    auto& button = obj.AddComponent<Engine::Button>();
    // The button takes a Graphic, so the face is wrapped as a Ref to that base type instead of a
    // Ref<Image>.
    button.targetGraphic = Engine::Ref<Engine::Graphic>(offFace);
    button.onClick.AddListener(std::move(onClick));
    return mode;
}

// This panel is not deactivated at the end, unlike the play panel, so it is what the player meets
// first. The song name and best score hold placeholder text until the controller fills them
// through the refs stored here.
void BuildModePanel(SceneObject& canvas, PlayUIController& hud) {
    SceneObject& panel = Fill(canvas, "ModePanel");
    hud.modePanel = RefTo(panel);

    Engine::Button& home = RoundButton(panel, "Home", At::TopLeft, {100.f, -120.f}, 112.f, Looks::Quiet,
                                       Bind(hud, &PlayUIController::BackHome));
    HomeGlyph(home.gameObject(), Palette::Soft);

    Label(panel, "NowPlaying", "NOW PLAYING", 36.f, Palette::Cyan, FontStyle::Bold, At::Top, {0.f, -330.f},
          {800.f, 50.f});
    Text& song = Label(panel, "SongName", "", 84.f, Palette::White, FontStyle::Bold, At::Top, {0.f, -420.f},
                       {960.f, 120.f});
    song.shadowOffset = {0.f, -6.f};
    song.shadowColor = Palette::Magenta.WithAlpha(0.6f);
    hud.songName = RefTo(song);

    Label(panel, "SelectMode", "SELECT MODE", 40.f, Palette::Soft, FontStyle::Bold, At::Center, {0.f, 330.f},
          {800.f, 60.f});
    SceneObject& modes = Node(panel, "Modes", At::Center, {0.f, 80.f}, {1000.f, 340.f});
    // NormalMode takes an argument, so this click uses a lambda where the other two modes use
    // Bind. It captures a Ref and tests it first, so a click that outlives the controller does
    // nothing.
    ModeButton normal = BuildModeButton(modes, "Normal", "NORMAL", "3 lives", -330.f, [ref = RefTo(hud)] {
        if (ref) ref->NormalMode(true);
    });
    ModeButton hard =
        BuildModeButton(modes, "Hard", "HARD", "1.5x speed", 0.f, Bind(hud, &PlayUIController::HardMode));
    ModeButton endless = BuildModeButton(modes, "Endless", "ENDLESS", "1 life, faster", 330.f,
                                         Bind(hud, &PlayUIController::EndLessMode));
    // The columns are 300 wide and 330 apart, spanning -480 to 480 in the 1000-unit row. Their
    // refs are copied out here because the ModeButton values are locals and end with this
    // function.
    hud.normalImg = normal.looks;
    hud.hardImg = hard.looks;
    hud.endlessImg = endless.looks;
    hud.normalStar = normal.stars;
    hud.hardStar = hard.stars;
    hud.endlessStar = endless.stars;
    // Both looks use the same star picture and differ in colour: index 0 is faint, at 28 percent
    // opacity, and index 1 is gold. The three modes share the pair.
    const std::array<ImageLook, 2> modeStars = {
        ImageLook{Engine::Sprite::Load(kStar), Palette::Soft.WithAlpha(0.28f)},
        ImageLook{Engine::Sprite::Load(kStar), Palette::Gold}};
    hud.normalStarSprite = modeStars;
    hud.hardStarSprite = modeStars;
    hud.endlessStarSprite = modeStars;

    Text& best = Label(panel, "Best", "Best: 0", 54.f, Palette::Gold, FontStyle::Bold, At::Center,
                       {0.f, -200.f}, {800.f, 80.f});
    best.shadowOffset = {0.f, -4.f};
    best.shadowColor = Palette::GoldDeep.WithAlpha(0.5f);
    hud.highScore = RefTo(best);

    Engine::Button& start = PillButton(panel, "Start", "START", At::Bottom, {0.f, 430.f}, {620.f, 160.f},
                                       Looks::Primary, Bind(hud, &PlayUIController::StartPlay));
    // The ref is to the button's scene object, not the Button, so the whole button can be shown or
    // hidden with it.
    hud.startBtn = RefTo(start.gameObject());
}

void BuildPlayButton(SceneObject& canvas, PlayUIController& hud) {
    SceneObject& obj = Node(canvas, "Play", At::Center, {0.f, -60.f}, {420.f, 420.f});
    Glow(obj, "Halo", At::Center, {}, {640.f, 640.f}, Palette::Cyan.WithAlpha(0.5f), true);
    SceneObject& face = Fill(obj, "Face");
    Image& disc = Panel(face, Palette::Cyan, Palette::CyanDeep, 210.f);
    // The corner radius passed above, 210, is half of the 420-unit face; the shape is then set to
    // a circle, and the outline is given the same shape so its edge follows the disc.
    disc.shape = Engine::ImageShape::Circle;
    Outline(face, Palette::White.WithAlpha(0.9f), 5.f, 210.f).shape = Engine::ImageShape::Circle;
    Label(obj, "Glyph", "\u25B6", 190.f, Palette::Night, FontStyle::Bold, At::Center, {16.f, 8.f},
          {300.f, 240.f});
    Text& playLabel = Label(obj, "Label", "TAP TO PLAY", 48.f, Palette::White, FontStyle::Bold, At::Bottom,
                            {0.f, -70.f}, {600.f, 70.f});
    playLabel.shadowOffset = {0.f, -5.f};
    playLabel.shadowColor = Palette::Cyan.WithAlpha(0.6f);
    auto& button = obj.AddComponent<Engine::Button>();
    button.targetGraphic = Engine::Ref<Engine::Graphic>(disc);
    button.onClick.AddListener(Bind(hud, &PlayUIController::PlaySong));
    auto& pulse = obj.AddComponent<Engine::Animator>();
    pulse.AddClip("Idle", Engine::AnimationClip::Pulse(0.05f, 1.1f));
    // Unscaled time keeps the button pulsing even when game time is slowed or stopped.
    pulse.useUnscaledTime = true;
    pulse.SetBool("Idle", true);
    // Hidden from the start, and the controller gets the ref to show it when the song is ready to
    // be played.
    obj.SetActive(false);
    hud.playBtn = RefTo(obj);
}

// A judgement pop-up: the word, its points beneath, punched in with OutBack and faded with
// InOutCirc by HudPop.
SceneObject& JudgementPop(SceneObject& parent, std::string_view name, std::string_view word,
                          std::string_view points, Access::Meaning meaning, float size) {
    const Color color = Access::PaletteOf(Access::Vision::Off)[meaning];
    SceneObject& obj = Node(parent, name, At::Center, {0.f, -40.f}, {900.f, 240.f});
    // One group covers the halo, word and points, so a single alpha can fade them together.
    obj.AddComponent<Engine::CanvasGroup>();
    MeaningTint& tint = MeaningTint::On(obj);
    // The parts are coloured for Vision::Off first and then registered under the judgement's
    // meaning. The word is registered for its outline and its shadow, since its face stays white.
    tint.Add(Glow(obj, "Halo", At::Center, {0.f, 20.f}, {620.f, 200.f}, color.WithAlpha(0.35f)), meaning);
    Text& label = Label(obj, "Word", word, size, Palette::White, FontStyle::Bold, At::Center, {0.f, 30.f},
                        {880.f, 150.f});
    label.outlineWidth = 5.f;
    label.outlineColor = color;
    label.shadowOffset = {0.f, -8.f};
    label.shadowColor = color.WithAlpha(0.6f);
    tint.Add(label, meaning, MeaningTint::Channel::Outline).Add(label, meaning, MeaningTint::Channel::Shadow);
    // An empty points string leaves the line out altogether instead of adding a blank label.
    if (!points.empty())
        tint.Add(Label(obj, "Points", points, 50.f, color, FontStyle::Bold, At::Center, {0.f, -70.f}, {400.f, 70.f}),
                 meaning);
    // The object is switched off before HudPop is added, so the component does not start playing
    // while the HUD is being built.
    obj.SetActive(false);
    obj.AddComponent<HudPop>();
    return obj;
}

// The node itself is a 10 by 10 anchor point; the visible spread comes from the radius. The object
// is hidden before HudBurst is added so that building it does not set it off.
SceneObject& Burst(SceneObject& parent, std::string_view name, Vector2 position, Color color, Color ring,
                   float radius, uint32_t seed) {
    SceneObject& obj = Node(parent, name, At::Center, position, {10.f, 10.f});
    obj.SetActive(false);
    auto& burst = obj.AddComponent<HudBurst>();
    burst.color = color;
    burst.ringColor = ring;
    burst.radius = radius;
    // The ring is drawn a fifth larger than the radius: the Perfect burst's 210 gives a ring size
    // of 252.
    burst.ringSize = radius * 1.2f;
    burst.seed = seed;
    // Build must follow the settings above, because it works from the colours, radius, ring size
    // and seed in place when it is called.
    burst.Build();
    return obj;
}

void BuildTopBar(SceneObject& panel, PlayUIController& hud) {
    // Lives, left to right.
    for (int k = 0; k < 3; ++k) {
        // The hearts are 80 wide and centred at 90, 182 and 274 from the left edge, so there are
        // 12 units between them.
        Image& heart = Icon(panel, "Life" + std::to_string(k), kHeart, At::TopLeft, {90.f + k * 92.f, -110.f},
                            {80.f, 80.f});
        // The refs are appended, so lifes[0] is the leftmost heart. Running this builder twice on
        // one controller would leave six entries.
        hud.lifes.push_back(RefTo(heart));
    }
    // Index 0 is the dimmed heart and 1 the full one. They share a picture, and the white tint
    // shows it in its own colours.
    hud.lifeSprite = {ImageLook{Engine::Sprite::Load(kHeart), Color::Hex(0x3a3f6e, 0.55f)},
                      ImageLook{Engine::Sprite::Load(kHeart), Palette::White}};

    Engine::Button& pause = RoundButton(panel, "Pause", At::TopRight, {-100.f, -110.f}, 112.f, Looks::Quiet,
                                        Bind(hud, &PlayUIController::Pause));
    PauseGlyph(pause.gameObject());
    // Placed to the left of the pause button with room between: this one covers 284 to 188 units
    // from the right edge, pause 156 to 44.
    Engine::Button& sensitive = RoundButton(panel, "Sensitive", At::TopRight, {-236.f, -110.f}, 96.f, Looks::Quiet,
                                            Bind(hud, &PlayUIController::Sensitive));
    Icon(sensitive.gameObject(), "Icon", "images/ui_crosshair", At::Center, {}, {62.f, 62.f}, Palette::Cyan);

    Label(panel, "ScoreCaption", "SCORE", 32.f, Palette::Cyan, FontStyle::Bold, At::Top, {0.f, -62.f},
          {400.f, 44.f});
    Text& score = Label(panel, "Score", "0", 120.f, Palette::White, FontStyle::Bold, At::Top, {0.f, -150.f},
                        {600.f, 140.f});
    score.outlineWidth = 3.f;
    score.outlineColor = Palette::CyanDeep;
    score.shadowOffset = {0.f, -7.f};
    score.shadowColor = Palette::Cyan.WithAlpha(0.45f);
    hud.currentScoreText = RefTo(score);
}

// The bar shows progress from 0 to 1 and carries three star marks. The slider is used as a
// display: it sizes the fill, and the glowing head goes along because it is anchored to the fill's
// right end.
void BuildProgress(SceneObject& panel, PlayUIController& hud) {
    const Vector2 size{820.f, 16.f};
    SceneObject& bar = Node(panel, "Progress", At::Top, {0.f, -270.f}, size);
    Panel(bar, Palette::Night.WithAlpha(0.75f), std::nullopt, 8.f).raycastTarget = false;
    Outline(bar, Palette::Violet.WithAlpha(0.6f), 2.f, 8.f);

    SceneObject& area = Fill(bar, "FillArea");
    SceneObject& fill = Fill(area, "Fill");
    Panel(fill, Palette::Cyan, Palette::CyanDeep, 8.f).raycastTarget = false;
    SceneObject& head = Node(fill, "Head", At::Right, {0.f, 0.f}, {70.f, 70.f});
    Glow(head, "Glow", At::Center, {}, {70.f, 70.f}, Palette::Cyan.WithAlpha(0.9f), true);

    auto& slider = bar.AddComponent<Engine::Slider>();
    slider.fillRect = RefTo(Engine::RectTransform::Of(fill));
    // Dragging is turned off, since the value reports the song's progress and is not the player's
    // to set.
    slider.interactable = false;
    slider.SetMaxValue(1.f);
    // Sets the starting value without calling change listeners, so building the bar does not look
    // like progress.
    slider.SetValueWithoutNotify(0.f);
    hud.progressSlider = RefTo(slider);

    hud.starSprite = {ImageLook{Engine::Sprite::Load(kStar), Color::Hex(0x4a4f86)},
                      ImageLook{Engine::Sprite::Load(kStar), Palette::Gold}};
    const float marks[3] = {1.f / 3.f, 2.f / 3.f, 1.f};
    for (int k = 0; k < 3; ++k) {
        const auto i = static_cast<size_t>(k);
        // Turns a share of the bar into an offset from its centre. For a width of 820, one third
        // gives 820 * (0.333 - 0.5) = -136.7, two thirds 136.7, and the last mark 410, right at
        // the bar's end.
        const Vector2 at{size.x * (marks[k] - 0.5f), 0.f};
        SceneObject& mark = Node(bar, "Star" + std::to_string(k), At::Center, at, {76.f, 76.f});
        Panel(mark, Palette::Night, std::nullopt, 38.f).shape = Engine::ImageShape::Circle;
        Image& star = Icon(mark, "Icon", kStar, At::Center, {0.f, 2.f}, {56.f, 56.f});
        hud.stars[i] = RefTo(star);
        // The burst is a child of the bar and not of the mark, at the same offset. The seeds 11,
        // 12 and 13 differ from those of the judgement bursts, which use 1 to 3.
        SceneObject& burst = Burst(bar, "StarBurst" + std::to_string(k), at, Palette::Gold, Palette::Magenta,
                                   130.f, 11u + static_cast<uint32_t>(k));
        hud.starsPartical[i] = RefTo(burst);
    }
}

void BuildCombo(SceneObject& panel, PlayUIController& hud) {
    SceneObject& combo = Node(panel, "Combo", At::Center, {0.f, 420.f}, {600.f, 260.f});
    // The ghost is a second copy of the number with the same size, place and font as the real one,
    // so an echo starts exactly over it. It is created first to lie behind the value.
    SceneObject& ghost = Node(combo, "Ghost", At::Center, {0.f, 20.f}, {600.f, 180.f});
    Text& ghostText = ghost.AddComponent<Text>();
    ghostText.fontSize = 130.f;
    ghostText.fontStyle = FontStyle::Bold;
    ghostText.color = Palette::White;
    // Fully transparent at first, so the copy stays unseen until something raises its alpha. The
    // controller holds both the object and its text, which lets it move the echo and change its
    // number.
    ghostText.color.a = 0.f;
    ghostText.text = "0";
    hud.behindcurrentCombo = RefTo(ghost);
    hud.behindcurrentComboText = RefTo(ghostText);

    Text& value = Label(combo, "Value", "0", 130.f, Palette::White, FontStyle::Bold, At::Center, {0.f, 20.f},
                        {600.f, 180.f});
    value.outlineWidth = 4.f;
    value.outlineColor = Palette::Magenta;
    value.shadowOffset = {0.f, -8.f};
    value.shadowColor = Palette::Violet.WithAlpha(0.6f);
    hud.comboText = RefTo(value);
    Label(combo, "Caption", "COMBO", 40.f, Palette::Magenta.WithAlpha(0.85f), FontStyle::Bold, At::Center,
          {0.f, -85.f}, {400.f, 56.f});
}

// Connects the three judgements and the miss to the controller. Each judgement has a word pop-up
// and a particle burst, while a miss has one full-screen effect. The words sit in their own area,
// but the bursts belong to the panel, so the hit line is measured from the panel's centre.
void BuildJudgements(SceneObject& panel, PlayUIController& hud) {
    SceneObject& area = Node(panel, "Judgements", At::Center, {0.f, 80.f}, {1000.f, 400.f});
    using Access::Meaning;
    // The points are plain text and are not read from the scoring, so a change of the scores has
    // to be repeated in these strings.
    hud.perfectScore = RefTo(JudgementPop(area, "PerfectPop", "PERFECT", "+100", Meaning::Perfect, 120.f));
    hud.greatScore = RefTo(JudgementPop(area, "GreatPop", "GREAT", "+50", Meaning::Great, 110.f));
    hud.goodScore = RefTo(JudgementPop(area, "GoodPop", "GOOD", "+25", Meaning::Good, 100.f));

    // Bursts low on the screen, over the hit line.
    const Vector2 hitLine{0.f, -450.f};
    hud.perfectPartical =
        RefTo(Burst(panel, "PerfectBurst", hitLine, Palette::Cyan, Palette::White, 210.f, 1));
    hud.greatPartical =
        RefTo(Burst(panel, "GreatBurst", hitLine, Palette::Magenta, Palette::Violet, 180.f, 2));
    hud.goodPartical = RefTo(Burst(panel, "GoodBurst", hitLine, Palette::Gold, Palette::GoldDeep, 150.f, 3));
    for (int j = 0; j < 3; ++j) {
        SceneObject* burst = (j == 0 ? hud.perfectPartical : j == 1 ? hud.greatPartical : hud.goodPartical).Get();
        // Tags the bursts 0 for Perfect, 1 for Great and 2 for Good, the order of the choice
        // above. The component can be used without a check because Burst adds a HudBurst to the
        // objects it returns.
        if (burst) burst->GetComponent<HudBurst>()->judgement = j;
    }

    // A miss: a red glow around the screen's edge and the word, fading together.
    SceneObject& miss = Fill(panel, "Miss");
    miss.AddComponent<Engine::CanvasGroup>();
    SceneObject& edge = Fill(miss, "Edge");
    Image& vignette = edge.AddComponent<Image>();
    vignette.shape = Engine::ImageShape::RoundedRect;
    vignette.cornerRadius = 80.f;
    // The shape is drawn as an outline 150 units wide with an equally wide soft edge, which leaves
    // the middle of the screen clear and makes the red fade inward.
    vignette.outlineWidth = 150.f;
    vignette.softness = 150.f;
    vignette.color = Palette::Red.WithAlpha(0.55f);
    vignette.raycastTarget = false;
    hud.missFrame = RefTo(vignette);
    // The built width and opacity, 150 and 0.55, are kept beside the ref, so the original values
    // are still known after the frame itself has been altered.
    hud.missFrameBand = vignette.outlineWidth;
    hud.missFrameAlpha = vignette.color.a;
    Text& word = Label(miss, "Word", "MISS", 110.f, Palette::White, FontStyle::Bold, At::Center, {0.f, 120.f},
                       {700.f, 150.f});
    word.outlineWidth = 5.f;
    word.outlineColor = Palette::Red;
    word.shadowOffset = {0.f, -8.f};
    word.shadowColor = Palette::Red.WithAlpha(0.6f);
    // The frame and the word carry different meanings: the glow is tinted as Danger, the word's
    // outline and shadow as Miss. Both must be registered here for their colours to follow the
    // palette.
    MeaningTint::On(miss)
        .Add(vignette, Access::Meaning::Danger)
        .Add(word, Access::Meaning::Miss, MeaningTint::Channel::Outline)
        .Add(word, Access::Meaning::Miss, MeaningTint::Channel::Shadow);
    miss.SetActive(false);
    auto& pop = miss.AddComponent<HudPop>();
    // The miss effect covers the screen, so it stays in place and starts larger than full size.
    // OutCubic settles without overshoot; an easing such as OutBack would swing past the final
    // scale and pull the red frame in from the screen's edge.
    pop.rise = 0.f;
    pop.startScale = 1.15f;
    pop.punchEase = Engine::Ease::OutCubic;
    hud.missPartical = RefTo(miss);
}

// Shares the play button's place and construction, but in magenta and wired to PressHand. Since
// both sit at the centre of the same canvas, they are meant to be shown at different times.
void BuildHandButton(SceneObject& canvas, PlayUIController& hud) {
    SceneObject& obj = Node(canvas, "Hand", At::Center, {0.f, -60.f}, {460.f, 460.f});
    Glow(obj, "Halo", At::Center, {}, {700.f, 700.f}, Palette::Magenta.WithAlpha(0.45f), true);
    SceneObject& face = Fill(obj, "Face");
    Image& disc = Panel(face, Palette::Magenta, Palette::Violet, 230.f);
    disc.shape = Engine::ImageShape::Circle;
    Outline(face, Palette::White.WithAlpha(0.9f), 5.f, 230.f).shape = Engine::ImageShape::Circle;
    Label(obj, "Glyph", "\u261D", 230.f, Palette::White, FontStyle::Bold, At::Center, {0.f, 6.f},
          {320.f, 300.f});
    Text& handLabel = Label(obj, "Label", "TAP TO RESUME", 48.f, Palette::White, FontStyle::Bold, At::Bottom,
                            {0.f, -70.f}, {600.f, 70.f});
    handLabel.shadowOffset = {0.f, -5.f};
    handLabel.shadowColor = Palette::Magenta.WithAlpha(0.6f);
    auto& button = obj.AddComponent<Engine::Button>();
    button.targetGraphic = Engine::Ref<Engine::Graphic>(disc);
    button.onClick.AddListener(Bind(hud, &PlayUIController::PressHand));
    auto& pulse = obj.AddComponent<Engine::Animator>();
    pulse.AddClip("Idle", Engine::AnimationClip::Pulse(0.06f, 0.9f));
    // This button belongs to resuming, when game time may be standing still, so its pulse runs on
    // unscaled time.
    pulse.useUnscaledTime = true;
    pulse.SetBool("Idle", true);
    obj.SetActive(false);
    hud.handButton = RefTo(obj);
}

// The background is a sprite on its own scene object, outside the HUD's root and canvas. Hiding or
// removing the HUD root therefore does not take it along.
void BuildBackground(PlayUIController& hud) {
    SceneObject& obj = SceneObject::Create("Background");
    auto& sprite = obj.AddComponent<Engine::SpriteRenderer>();
    sprite.space = Engine::RenderSpace::Screen;
    // Covers the tallest phones; a 9:16 screen crops the sides a little.
    sprite.size = {1350.f, 2400.f};
    // Far below the other orders, so that the rest of the scene's sprites are drawn over it.
    sprite.sortingOrder = -1000;
    auto material = std::make_shared<Engine::Material>("PlayBackground");
    sprite.material = material;
    auto& flash = obj.AddComponent<Engine::Animator>();
    // The flash clip is added but not started here; the controller receives the animator and
    // triggers it by the name "Shoot", so the name has to match.
    flash.AddClip("Shoot", Engine::AnimationClip::Flash(Palette::Cyan, 0.14f, 0.22f));
    hud.backGround = RefTo(sprite);
    hud.flashBg = RefTo(flash);
    hud.bgSprites = {"images/background_play"};
}

// While a replay plays, live touches do nothing: the badge says why, and how to leave.
void BuildReplayBadge(SceneObject& panel) {
    // Under the lives, clear of the progress bar's stars and the combo.
    SceneObject& badge = Node(panel, "ReplayBadge", At::TopLeft, {195.f, -366.f}, {310.f, 84.f});
    // The badge starts 366 - 42 = 324 units down, 16 below the discs of the progress stars, which
    // end at 270 + 38 = 308.
    Panel(badge, Palette::Night.WithAlpha(0.8f), std::nullopt, 24.f).raycastTarget = false;
    Outline(badge, Palette::Magenta.WithAlpha(0.85f), 3.f, 24.f);
    Label(badge, "Title", "\u25B6 REPLAY", 34.f, Palette::White, FontStyle::Bold, At::Top, {0.f, -28.f},
          {280.f, 44.f});
    Label(badge, "Hint", "ESC OR BACK TO LEAVE", 20.f, Palette::Soft, FontStyle::Bold, At::Bottom, {0.f, 20.f},
          {280.f, 28.f});
}

}  // namespace

// Fills refs for the caller with plain pointers to the controller and the canvas object. The scene
// owns both, so the pointers are good for as long as this HUD exists and must not be deleted
// through refs.
void BuildPlayHud(PlayHudRefs& refs) {
    SceneObject& root = SceneObject::Create("PlayHud");
    SceneObject& canvasObj = root.CreateChild("HudCanvas");
    MakeCanvas(canvasObj, kHudSortingOrder);
    auto& hud = root.AddComponent<PlayUIController>();

    BuildBackground(hud);
    BuildModePanel(canvasObj, hud);

    SceneObject& playPanel = Fill(canvasObj, "PlayPanel");
    // The judgements go in first and the top bar after them, so the score, lives and buttons come
    // later among the panel's children and lie over the effects.
    BuildJudgements(playPanel, hud);
    BuildCombo(playPanel, hud);
    BuildProgress(playPanel, hud);
    BuildTopBar(playPanel, hud);
    // Checked once, while the HUD is built. Playback therefore has to be active before this call;
    // starting it afterwards does not add a badge.
    if (ReplayPlayback::Active()) BuildReplayBadge(playPanel);
    // Stays hidden while the player picks a mode. The pop-ups and bursts inside it have their own
    // hidden state, so showing the panel later does not set them off.
    playPanel.SetActive(false);
    hud.playPanel = RefTo(playPanel);

    BuildPlayButton(canvasObj, hud);
    BuildHandButton(canvasObj, hud);

    // Run after the builders, because this and the back handling find their controls through the
    // refs those have stored.
    NameHudControls(hud);
    BackOnHud(hud);
    refs.playUI = &hud;
    refs.canvas = &canvasObj;
}
