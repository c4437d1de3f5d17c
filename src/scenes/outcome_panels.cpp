/*
 * Builds the persistent screens of the round's end in code and wires them to one UIController.
 * BuildRoundOutcomeUi is the way in: it returns a controller found in the scene, or makes an
 * inactive root, adds the controller, runs the panel builders and then wakes the root. Builders
 * store refs to their widgets in the controller, which is how it reaches them later, while button
 * clicks come back through Bind. Naming and back handling read those same refs, so they must run
 * after the builders. The panels built here start hidden.
 */
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "data/access.h"
#include "menus/song.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/control_name.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "play_screen/hud_widgets.h"
#include "play_screen/meaning_tint.h"
#include "play_screen/outcome_summary.h"
#include "play_screen/ui_controller.h"
#include "scenes/calibration_panel.h"
#include "scenes/dialog_templates.h"
#include "scenes/menu_templates.h"
#include "scenes/play_hud_scene.h"
#include "platform/ui/back_handler.h"

using namespace HudWidgets;
using Engine::Color;
using Engine::FontStyle;
using Engine::Image;
using Engine::SceneObject;
using Engine::Text;
using Engine::Vector2;

// The persistent panels of the round's end: the continue offer, the pause panel, the win and
// lose panels with the round's story and two suggested songs, the notice and the loading cover.

namespace {

// Names a control found under root by its path, for scripts and bug reports; a layout without
// it is left alone.
void NameAt(SceneObject* root, std::string_view path, std::string_view name, bool panel = false) {
    if (!root) return;
    // An empty path stands for root itself, so a ref that already points at the control can be
    // named without a lookup.
    SceneObject* obj = path.empty() ? root : root->Find(path);
    if (!obj) return;
    if (panel)
        Engine::NamePanel(*obj, name);
    else
        Engine::NameControl(*obj, name);
}


constexpr const char* kStar = "images/ui_star";
constexpr const char* kCoin = "images/ui_coin";

// The Ref's type follows the argument, so an Image& gives a Ref<Image> and the call sites need not
// spell the type out.
template <class T>
Engine::Ref<T> RefTo(T& t) {
    return Engine::Ref<T>(t);
}

// The offsets and sizes in the builders below are written in units of this 1080 by 1920 reference,
// so changing it would shift or rescale the layouts together. The sorting order is left to the
// caller because the loading cover and the other panels sit on different canvases.
Engine::Canvas& MakeCanvas(SceneObject& obj, int sortingOrder) {
    auto& canvas = obj.AddComponent<Engine::Canvas>();
    canvas.referenceResolution = {1080.f, 1920.f};
    canvas.sortingOrder = sortingOrder;
    return canvas;
}

// The offer hands the controller three things to drive during the countdown: the ring's fill, the
// number inside it and the "No thanks" object. The full ring and the "5" set here are starting
// values; nothing in this function makes them count down.
void BuildContinuePanel(SceneObject& canvas, UIController& ui) {
    SceneObject& panel = Backdrop(canvas, "ContinuePanel", 0.78f);
    SceneObject& card = Card(panel, {820.f, 1080.f}, Palette::Magenta);
    Title(card, "CONTINUE?", Palette::Magenta, -120.f);
    Label(card, "Hint", "Revive with one life", 40.f, Palette::Soft, FontStyle::Regular, At::Top,
          {0.f, -220.f}, {700.f, 60.f});

    // The dark track sits on the ring node itself and the bright fill on a child that fills it.
    // Both use a circle with a 30-unit outline, so the two bands coincide; change one width and
    // the other has to follow.
    SceneObject& ring = Node(card, "Ring", At::Center, {0.f, 70.f}, {380.f, 380.f});
    Glow(ring, "Halo", At::Center, {}, {520.f, 520.f}, Palette::Cyan.WithAlpha(0.3f), true);
    Image& track = ring.AddComponent<Image>();
    track.shape = Engine::ImageShape::Circle;
    track.outlineWidth = 30.f;
    track.color = Palette::Night;
    track.raycastTarget = false;
    SceneObject& fillObj = Fill(ring, "CountDown");
    Image& fill = fillObj.AddComponent<Image>();
    fill.shape = Engine::ImageShape::Circle;
    fill.outlineWidth = 30.f;
    fill.softness = 2.f;
    fill.color = Palette::Cyan;
    // With a radial fill the visible arc follows fillAmount: 1 is the whole ring, 0.5 half of it,
    // measured from the top. The time left can be shown by changing this one number.
    fill.type = Engine::ImageType::Filled;
    fill.fillMethod = Engine::FillMethod::Radial360;
    fill.fillOrigin = Engine::FillOrigin::Top;
    fill.fillAmount = 1.f;
    fill.raycastTarget = false;
    ui.countDownImage = RefTo(fill);
    Text& seconds = Label(ring, "Seconds", "5", 190.f, Palette::White, FontStyle::Bold, At::Center,
                          {0.f, 6.f}, {300.f, 240.f});
    seconds.shadowOffset = {0.f, -8.f};
    seconds.shadowColor = Palette::Cyan.WithAlpha(0.55f);
    ui.countDownText = RefTo(seconds);

    PillButton(card, "Revive", "REVIVE", At::Bottom, {0.f, 250.f}, {560.f, 150.f}, Looks::Hot,
               Bind(ui, &UIController::Revive));
    Engine::Button& noThanks = PillButton(card, "NoThanks", "No thanks", At::Bottom, {0.f, 100.f},
                                          {360.f, 90.f}, Looks::Quiet, Bind(ui, &UIController::NoThanks));
    // Hidden separately from the panel, so showing the offer does not bring this button with it.
    // The controller keeps a ref to its scene object and has to activate it on its own.
    noThanks.gameObject().SetActive(false);
    ui.noThanksBtn = RefTo(noThanks.gameObject());

    // Hidden once its contents are built. The ref is taken from the object directly, so later code
    // can reach the panel without searching for an inactive object.
    panel.SetActive(false);
    ui.continuePanel = RefTo(panel);
}

// The node names Resume and Home double as lookup paths under "Card" in NameOutcomeControls and
// BackOnOutcomeUi. Renaming one here without the paths there would quietly drop its control name,
// and for Resume also the back action.
void BuildPausePanel(SceneObject& canvas, UIController& ui) {
    SceneObject& panel = Backdrop(canvas, "PausePanel", 0.8f);
    SceneObject& card = Card(panel, {760.f, 760.f}, Palette::Cyan);
    Title(card, "PAUSED", Palette::Cyan, -130.f);
    PillButton(card, "Resume", "RESUME", At::Center, {0.f, -10.f}, {540.f, 150.f}, Looks::Primary,
               Bind(ui, &UIController::Resume));
    PillButton(card, "Home", "HOME", At::Bottom, {0.f, 150.f}, {540.f, 130.f}, Looks::Quiet,
               Bind(ui, &UIController::LoadMenu));
    panel.SetActive(false);
    ui.pausePanel = RefTo(panel);
}


// A song suggestion: the menu's own song entry, 980 units wide, centred `top` below the top.
Song& BuildSuggestion(SceneObject& parent, std::string_view name, float top) {
    // The template must carry a Song component, since the result of GetComponent is dereferenced
    // at once. Offsets grow upward, so callers pass a negative top: -1365 places the entry 1365
    // units down.
    SceneObject& obj = Engine::Instantiate(MenuTemplates::SongEntry(), &parent.transform());
    obj.name = std::string(name);
    Engine::RectTransform::Of(obj).anchoredPosition = {0.f, top};
    return *obj.GetComponent<Song>();
}

// One judgement's count: the number over its name, in the judgement's colour.
Text& CountChip(SceneObject& parent, std::string_view name, std::string_view label, Access::Meaning meaning,
                float x) {
    // The chip is first painted in the colour for Vision::Off. The rim, value and caption are then
    // registered with MeaningTint under the same meaning; the value is registered by its shadow,
    // because its face stays white.
    const Color color = Access::PaletteOf(Access::Vision::Off)[meaning];
    SceneObject& chip = Node(parent, name, At::Center, {x, 0.f}, {228.f, 116.f});
    Panel(chip, Palette::Night.WithAlpha(0.8f), std::nullopt, 26.f).raycastTarget = false;
    Image& rim = Outline(chip, color.WithAlpha(0.65f), 2.f, 26.f);
    Text& value = Label(chip, "Value", "0", 54.f, Palette::White, FontStyle::Bold, At::Top, {0.f, -40.f},
                        {220.f, 64.f});
    value.shadowOffset = {0.f, -3.f};
    value.shadowColor = color.WithAlpha(0.6f);
    Text& caption = Label(chip, "Name", label, 24.f, color, FontStyle::Bold, At::Bottom, {0.f, 24.f}, {220.f, 34.f});
    MeaningTint::On(chip)
        .Add(rim, meaning)
        .Add(value, meaning, MeaningTint::Channel::Shadow)
        .Add(caption, meaning);
    return value;
}

// The stars of the round: three sockets, and over each a gold star that the summary scales in.
void BuildStars(SceneObject& panel, OutcomeSummary& summary, float top) {
    // For each star the socket stays in place and a separate Fill node lies over it, holding both
    // the halo and the gold star. Scaling or showing that one node therefore moves the pair
    // together.
    SceneObject& row = Node(panel, "Stars", At::Top, {0.f, top}, {640.f, 200.f});
    for (int i = 0; i < 3; ++i) {
        const bool middle = i == 1;
        const float size = middle ? 176.f : 140.f;
        // The index is shifted by one to centre the row: 0, 1 and 2 give x of -200, 0 and 200. The
        // middle star is larger, 176 against 140, and raised to 18 while its neighbours sit at
        // -10.
        const Vector2 at{(i - 1) * 200.f, middle ? 18.f : -10.f};
        SceneObject& slot = Node(row, "Star" + std::to_string(i), At::Center, at, {size, size});
        Image& socket = Icon(slot, "Socket", kStar, At::Center, {}, {size, size}, Color::Hex(0x2a2f66));
        socket.raycastTarget = false;
        SceneObject& fill = Node(slot, "Fill", At::Center, {}, {size, size});
        Glow(fill, "Halo", At::Center, {}, {size * 1.6f, size * 1.6f}, Palette::Gold.WithAlpha(0.45f), true);
        Icon(fill, "Star", kStar, At::Center, {}, {size, size}, Palette::Gold).raycastTarget = false;
        // A star that has not been earned shows its empty socket, because the socket is a sibling
        // of this node and stays visible.
        fill.SetActive(false);
        summary.starFill[static_cast<size_t>(i)] = RefTo(fill);
    }
}

// The aim picture: a bar per slice of the gun's range over a centre line for the cross-hair,
// the misses at both ends in red.
void BuildAimPicture(SceneObject& panel, OutcomeSummary& summary, float top) {
    const Vector2 size{900.f, 210.f};
    SceneObject& box = Node(panel, "Aim", At::Top, {0.f, top}, size);
    Panel(box, Palette::Night.WithAlpha(0.7f), std::nullopt, 28.f).raycastTarget = false;
    Outline(box, Palette::Violet.WithAlpha(0.45f), 2.f, 28.f);
    Label(box, "Caption", "YOUR AIM", 26.f, Palette::Soft, FontStyle::Bold, At::Top, {0.f, -24.f},
          {400.f, 36.f});
    const float baseY = 52.f;  // above the box's bottom
    const float barsWidth = 780.f;
    // The count comes from RoundModel, so the picture has one bar for each slice the model counts.
    // The summary's aimBar must have room for that many refs.
    const int bins = RoundModel::kAimBins;
    const float step = barsWidth / static_cast<float>(bins);
    // With a centred pivot this line runs from 50 to 174 above the box's bottom, so it passes both
    // ends of a full-height bar, which reaches from 52 to 164.
    SceneObject& centre = Node(box, "CrossHair", At::Bottom, {0.f, baseY + 60.f}, {4.f, 124.f});
    Panel(centre, Palette::Cyan.WithAlpha(0.55f), std::nullopt, 2.f).raycastTarget = false;
    for (int b = 0; b < bins; ++b) {
        // The half step puts each bar in the middle of its slot and keeps the row symmetrical.
        // With 13 bins, for example, a step is 60, the bars are 50 wide with gaps of 10, and their
        // centres run from -390 + 30 = -360 to 360.
        SceneObject& bar = Node(box, "Bar" + std::to_string(b), At::Bottom,
                                {-barsWidth * 0.5f + step * (static_cast<float>(b) + 0.5f), baseY},
                                {step - 10.f, summary.aimBarMinHeight});
        auto& rt = Engine::RectTransform::Of(bar);
        // The pivot is moved to the bottom edge so that a bar whose height changes grows upward
        // from baseY. With a centred pivot it would also spread down over the captions.
        rt.pivot = {0.5f, 0.f};
        Image& image = Panel(bar, Palette::Cyan, std::nullopt, 6.f);
        image.raycastTarget = false;
        summary.aimBar[static_cast<size_t>(b)] = RefTo(image);
    }
    // A bar of this height ends at 52 + 112 = 164, just under the "YOUR AIM" caption, whose lower
    // edge is 210 - 24 - 18 = 168 above the bottom. A larger value would run into the text.
    summary.aimBarHeight = 112.f;
    summary.aimColor = Palette::Cyan;
    summary.missColor = Palette::Red;
    summary.usePalette = true;
    summary.emptyColor = Palette::NavyLight;
    Label(box, "Left", "\u25C0 LEFT", 24.f, Palette::Soft, FontStyle::Bold, At::BottomLeft, {110.f, 26.f},
          {200.f, 34.f});
    Label(box, "Right", "RIGHT \u25B6", 24.f, Palette::Soft, FontStyle::Bold, At::BottomRight, {-110.f, 26.f},
          {200.f, 34.f});
    Label(box, "Middle", "ON TARGET", 22.f, Palette::Cyan.WithAlpha(0.8f), FontStyle::Bold, At::Bottom,
          {0.f, 26.f}, {240.f, 34.f});
}

// Carries one panel's refs from BuildOutcomePanel to its caller. The controller has separate win
// and lose fields, so the builder cannot store them itself and the caller copies them over.
struct OutcomeParts {
    Engine::Ref<SceneObject> panel, tripple;
    Engine::Ref<Text> score, coins, subtitle;
    Engine::Ref<Song> song1, song2;
    Engine::Ref<OutcomeSummary> summary;
};

// Rows hang from the top at fixed offsets while the buttons hang from the bottom. On the 1920-high
// reference the button row begins 1920 - 118 - 68 = 1734 units down, below the second song centred
// at 1585, so there is little room to add a row. The name is more than a label: "WinPanel" also
// turns on the replay viewer's button.
OutcomeParts BuildOutcomePanel(SceneObject& canvas, UIController& ui, std::string_view name,
                               std::string_view title, std::string_view subtitle, Color accent) {
    OutcomeParts parts;
    SceneObject& panel = Backdrop(canvas, name, 0.93f);
    auto& summary = panel.AddComponent<OutcomeSummary>();
    parts.summary = RefTo(summary);
    Glow(panel, "TopGlow", At::Top, {0.f, -230.f}, {1100.f, 420.f}, accent.WithAlpha(0.35f));
    Title(panel, title, accent, -130.f, 100.f);
    parts.subtitle = RefTo(Label(panel, "Subtitle", subtitle, 38.f, Palette::Soft, FontStyle::Regular, At::Top,
                                 {0.f, -222.f}, {960.f, 56.f}));

    BuildStars(panel, summary, -365.f);

    Label(panel, "ScoreCaption", "SCORE", 34.f, Palette::Cyan, FontStyle::Bold, At::Top, {0.f, -500.f},
          {500.f, 46.f});
    Text& score = Label(panel, "Score", "0", 128.f, Palette::White, FontStyle::Bold, At::Top, {0.f, -585.f},
                        {900.f, 150.f});
    score.shadowOffset = {0.f, -8.f};
    score.shadowColor = accent.WithAlpha(0.5f);
    parts.score = RefTo(score);
    SceneObject& best = Node(panel, "NewBest", At::Top, {300.f, -520.f}, {250.f, 64.f});
    Glow(best, "Halo", At::Center, {}, {330.f, 130.f}, Palette::Gold.WithAlpha(0.45f));
    Panel(best, Palette::Gold, Palette::GoldDeep, 32.f).raycastTarget = false;
    Label(best, "Text", "NEW BEST", 32.f, Palette::Night, FontStyle::Bold, At::Center, {0.f, 1.f}, {250.f, 60.f});
    // The turn is set on the badge's own node, so its halo, plate and text tilt together.
    best.transform().localRotation = Engine::Quaternion::Euler(0.f, 0.f, 8.f);
    best.SetActive(false);
    summary.newBest = RefTo(best);

    SceneObject& counts = Node(panel, "Counts", At::Top, {0.f, -745.f}, {1000.f, 120.f});
    using Access::Meaning;
    // The index order Perfect, Great, Good, Miss is shared with kCounts in NameOutcomeControls, so
    // reorder both together. The chips are 228 wide with centres 248 apart, which leaves gaps of
    // 20.
    summary.countText[0] = RefTo(CountChip(counts, "Perfect", "PERFECT", Meaning::Perfect, -372.f));
    summary.countText[1] = RefTo(CountChip(counts, "Great", "GREAT", Meaning::Great, -124.f));
    summary.countText[2] = RefTo(CountChip(counts, "Good", "GOOD", Meaning::Good, 124.f));
    summary.countText[3] = RefTo(CountChip(counts, "Miss", "MISS", Meaning::Miss, 372.f));

    BuildAimPicture(panel, summary, -935.f);

    // The coin plate spans -450 to -50 and the button beside it -5 to 455, so they share one row
    // with 45 units between them.
    SceneObject& coins = Node(panel, "Coins", At::Top, {-250.f, -1120.f}, {400.f, 116.f});
    Panel(coins, Palette::Night.WithAlpha(0.85f), std::nullopt, 58.f);
    Outline(coins, Palette::Gold.WithAlpha(0.7f), 3.f, 58.f);
    Icon(coins, "Icon", kCoin, At::Left, {66.f, 0.f}, {84.f, 84.f});
    Text& coinText = Label(coins, "Value", "0", 68.f, Palette::Gold, FontStyle::Bold, At::Center, {40.f, 0.f},
                           {260.f, 100.f});
    parts.coins = RefTo(coinText);
    Engine::Button& tripple = PillButton(panel, "TrippleCoin", "\u25B6  x3 COINS", At::Top, {225.f, -1120.f},
                                         {460.f, 124.f}, Looks::Reward, Bind(ui, &UIController::TrippleCoin));
    parts.tripple = RefTo(tripple.gameObject());

    Label(panel, "Suggest", "TRY NEXT", 34.f, Palette::Soft, FontStyle::Bold, At::Top, {0.f, -1238.f},
          {600.f, 50.f});
    // The two entries hang from a holder that fills the panel, so their offsets count from the
    // same top as the rows above. They are 220 units apart.
    SceneObject& songs = Fill(panel, "Songs");
    parts.song1 = RefTo(BuildSuggestion(songs, "Song1", -1365.f));
    parts.song2 = RefTo(BuildSuggestion(songs, "Song2", -1585.f));

    // A won round can be watched again: its button shares the bottom row.
    const bool watch = name == "WinPanel";
    // With three buttons the row runs Home -475 to -345, Replay -270 to 150 and Watch 170 to 490.
    // With two, Home moves to -365 to -235 and Replay widens to -150 to 370.
    Engine::Button& home = RoundButton(panel, "Home", At::Bottom, {watch ? -410.f : -300.f, 118.f}, 130.f,
                                       Looks::Quiet, Bind(ui, &UIController::LoadMenu));
    HomeGlyph(home.gameObject(), Palette::Soft);
    PillButton(panel, "Replay", "REPLAY", At::Bottom, {watch ? -60.f : 110.f, 118.f},
               {watch ? 420.f : 520.f, 136.f}, Looks::Primary, Bind(ui, &UIController::RePlay));
    if (watch) {
        Engine::Button& view = PillButton(panel, "WatchReplay", "\u25B6 WATCH REPLAY", At::Bottom, {330.f, 118.f},
                                          {320.f, 136.f}, Looks::Hot, Bind(ui, &UIController::WatchReplay));
        // This caption is long for a button 320 units wide, so its font is set to 34 here. If the
        // button has no "Label" child or no Text on it, the size is left as it was.
        if (auto* label = view.gameObject().Find("Label")) {
            if (auto* text = label->GetComponent<Text>()) text->fontSize = 34.f;
        }
    }

    panel.SetActive(false);
    parts.panel = RefTo(panel);
    return parts;
}

// The cover gets its own canvas under root instead of joining OutcomeCanvas, so its stacking is
// set by kLoadingSortingOrder, independently of the other panels.
void BuildLoadingCover(SceneObject& root, UIController& ui) {
    SceneObject& canvasObj = root.CreateChild("LoadingCanvas");
    MakeCanvas(canvasObj, kLoadingSortingOrder);
    SceneObject& panel = Fill(canvasObj, "LoadingPanel");
    Panel(panel, Color::Hex(0x1a1450), Palette::Night, 0.f);
    Glow(panel, "Glow", At::Center, {0.f, 120.f}, {1000.f, 520.f}, Palette::Magenta.WithAlpha(0.35f));
    Text& logo = Label(panel, "Logo", "TAMBORO", 150.f, Palette::White, FontStyle::Bold, At::Center,
                       {0.f, 140.f}, {1000.f, 200.f});
    logo.outlineWidth = 5.f;
    logo.outlineColor = Palette::Magenta;
    logo.shadowOffset = {0.f, -10.f};
    logo.shadowColor = Palette::Cyan.WithAlpha(0.5f);
    Label(panel, "Caption", "LOADING", 40.f, Palette::Cyan, FontStyle::Bold, At::Center, {0.f, -60.f},
          {600.f, 60.f});

    SceneObject& bar = Node(panel, "Bar", At::Center, {0.f, -140.f}, {700.f, 20.f});
    Panel(bar, Palette::Navy, std::nullopt, 10.f);
    Outline(bar, Palette::Violet.WithAlpha(0.6f), 2.f, 10.f);
    SceneObject& fillObj = Fill(bar, "Fill");
    Image& fill = Panel(fillObj, Palette::Cyan, Palette::CyanDeep, 10.f);
    // Progress is shown by cutting the image, not by resizing it: fillAmount 0 is an empty bar,
    // 0.5 shows 350 of its 700 units. Although the controller's field is called loadingSlider, it
    // refers to this Image.
    fill.type = Engine::ImageType::Filled;
    fill.fillMethod = Engine::FillMethod::Horizontal;
    fill.fillAmount = 0.f;
    ui.loadingSlider = RefTo(fill);

    panel.SetActive(false);
    ui.loadingPanel = RefTo(panel);
}

// Works from the refs in the controller, so the panels must be built and assigned first. The paths
// repeat node names from the builders; one that no longer matches is skipped without an error.
void NameOutcomeControls(UIController& ui) {
    NameAt(ui.continuePanel.Get(), "", "continuePanel", true);
    NameAt(ui.continuePanel.Get(), "Card/Revive", "reviveBtn");
    NameAt(ui.noThanksBtn.Get(), "", "noThanksBtn");
    NameAt(ui.pausePanel.Get(), "", "pausePanel", true);
    NameAt(ui.pausePanel.Get(), "Card/Resume", "resumeBtn");
    NameAt(ui.pausePanel.Get(), "Card/Home", "pauseHomeBtn");
    // Both outcome panels come from the same builder and share their child names, so a prefix is
    // what tells the controls apart, as in "winReplayBtn" and "loseReplayBtn".
    for (auto [panel, prefix] : {std::pair{ui.winPanel.Get(), "win"}, std::pair{ui.losePanel.Get(), "lose"}}) {
        const std::string p(prefix);
        NameAt(panel, "", p + "Panel", true);
        NameAt(panel, "TrippleCoin", p + "TrippleBtn");
        NameAt(panel, "Home", p + "HomeBtn");
        NameAt(panel, "Replay", p + "ReplayBtn");
        NameAt(panel, "Aim", p + "AimPicture");
    }
    // The round's story: stars, "NEW BEST", the judgement counts.
    for (auto [summary, prefix] : {std::pair{ui.winSummary.Get(), "win"}, std::pair{ui.loseSummary.Get(), "lose"}}) {
        // NameAt accepts a null object, but here the summary's own members are read first, so an
        // empty ref has to be skipped before that.
        if (!summary) continue;
        const std::string p(prefix);
        // Array positions start at 0 and the names at 1: the win panel's starFill[0] becomes
        // "winStar1".
        for (size_t i = 0; i < summary->starFill.size(); ++i)
            NameAt(summary->starFill[i].Get(), "", p + "Star" + std::to_string(i + 1));
        NameAt(summary->newBest.Get(), "", p + "NewBest");
        constexpr std::array<const char*, 4> kCounts{"PerfectCount", "GreatCount", "GoodCount", "MissCount"};
        for (size_t i = 0; i < kCounts.size(); ++i)
            if (Engine::Text* t = summary->countText[i].Get()) NameAt(&t->gameObject(), "", p + kCounts[i]);
    }
    // Kept out of the shared loop because the builder makes this button for the win panel and not
    // for the lose panel.
    NameAt(ui.winPanel.Get(), "WatchReplay", "winWatchReplayBtn");
    NameAt(ui.loadingPanel.Get(), "", "loadingPanel", true);
    if (SceneObject* calibration = ui.musicAdjustmentPanel.Get()) {
        NameAt(calibration, "", "musicAdjustmentPanel", true);
        NameAt(calibration, "Card/Minus", "minusBtn");
        NameAt(calibration, "Card/Plus", "plusBtn");
        NameAt(calibration, "Card/Start", "startTestBtn");
        NameAt(calibration, "Card/Play", "playTestBtn");
        NameAt(calibration, "Card/TapAlong", "tapAlongBtn");
        NameAt(calibration, "Card/TapArea", "tapArea");
        NameAt(calibration, "Card/Ok", "musicAdjustmentOkBtn");
    }
}

}  // namespace

// Back on the round's panels: resume from pause, home from the outcome panels, and nothing over
// the continue offer (its countdown decides) or the loading cover.
void BackOnOutcomeUi(UIController& ui) {
    // Ties back to a button that already exists, so back and a tap lead to the same handler. If
    // the panel, the path or the Button is absent, nothing is registered for that panel.
    const auto presses = [](SceneObject* panel, std::string_view path) {
        if (!panel) return;
        if (SceneObject* obj = panel->Find(path))
            if (auto* button = obj->GetComponent<Engine::Button>()) Engine::BackHandler::Presses(*panel, *button);
    };
    if (SceneObject* offer = ui.continuePanel.Get()) Engine::BackHandler::Swallows(*offer);
    if (SceneObject* cover = ui.loadingPanel.Get()) Engine::BackHandler::Swallows(*cover);
    presses(ui.pausePanel.Get(), "Card/Resume");
    presses(ui.winPanel.Get(), "Home");
    presses(ui.losePanel.Get(), "Home");
    // Here back calls the controller's close method directly instead of going through a button.
    if (SceneObject* calibration = ui.musicAdjustmentPanel.Get())
        Engine::BackHandler::On(*calibration, Bind(ui, &UIController::CloseMusicAdjustment));
}

// Calling this again while a controller is in the scene returns that one, so callers share a
// single set of panels instead of stacking a second on top.
UIController& BuildRoundOutcomeUi() {
    if (auto* existing = Engine::SceneManager::FindObjectOfType<UIController>(true)) return *existing;
    SceneObject& root = SceneObject::Create("UIController");
    // Built inactive so the controller wakes with every panel already wired.
    root.SetActive(false);
    auto& ui = root.AddComponent<UIController>();
    SceneObject& canvasObj = root.CreateChild("OutcomeCanvas");
    MakeCanvas(canvasObj, kOutcomeSortingOrder);

    BuildContinuePanel(canvasObj, ui);
    BuildPausePanel(canvasObj, ui);
    // The win panel's subtitle ref is not copied, as its text stays "Great run!". The lose panel's
    // is kept below, because its line starts from LoseSubtitle(0) and can be replaced later.
    OutcomeParts win = BuildOutcomePanel(canvasObj, ui, "WinPanel", "SONG COMPLETE", "Great run!", Palette::Cyan);
    ui.winSummary = win.summary;
    ui.winPanel = win.panel;
    ui.winTrippleBtn = win.tripple;
    ui.winScoreText = win.score;
    ui.winCoinText = win.coins;
    ui.winSong1 = win.song1;
    ui.winSong2 = win.song2;
    OutcomeParts lose = BuildOutcomePanel(canvasObj, ui, "LosePanel", "GAME OVER", UIController::LoseSubtitle(0),
                                          Palette::Magenta);
    ui.loseSummary = lose.summary;
    ui.loseSubtitleText = lose.subtitle;
    ui.losePanel = lose.panel;
    ui.loseTrippleBtn = lose.tripple;
    ui.loseScoreText = lose.score;
    ui.loseCoinText = lose.coins;
    ui.loseSong1 = lose.song1;
    ui.loseSong2 = lose.song2;
    BuildCalibrationPanel(canvasObj, ui);
    RegisterDialogTemplates();
    BuildLoadingCover(root, ui);
    // Both this call and the next look panels up through the controller. Moved above the builders
    // they would find empty refs and register nothing.
    NameOutcomeControls(ui);
    BackOnOutcomeUi(ui);

    // The last step on purpose: activating earlier would let the controller wake before its refs,
    // names and back actions are in place.
    root.SetActive(true);
    return ui;
}
