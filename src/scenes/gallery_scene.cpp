/*
 * Builds a single screen that shows the UI widgets side by side: buttons, sliders, switches,
 * fills, texts and a scrolling list. Small factory functions create a node, add one component and
 * return it, so that a caller can adjust the result; larger ones combine these into cards,
 * buttons, sliders and switches. The entry function makes the canvas and a fixed-size layout, then
 * runs one builder per section from top to bottom. Objects are later looked up by name path, so
 * the names given here are part of the wiring. Listeners hold Ref handles to the labels they
 * update and test them before use.
 */
#include "scenes/gallery_scene.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_tweens.h"

namespace {

using namespace Engine;

namespace Palette {
constexpr Color NavyTop = Color::Hex(0x070b24);
constexpr Color NavyBottom = Color::Hex(0x1c0c44);
// The second argument is the opacity. Having the colours in their own namespace lets this one
// share its name with the Card function below.
constexpr Color Card = Color::Hex(0x121843, 0.92f);
constexpr Color CardEdge = Color::Hex(0x3fe8ff, 0.35f);
constexpr Color Pink = Color::Hex(0xff3fa4);
constexpr Color Magenta = Color::Hex(0xc42bff);
constexpr Color Cyan = Color::Hex(0x3fe8ff);
constexpr Color Violet = Color::Hex(0x8a5cff);
constexpr Color Gold = Color::Hex(0xffd23f);
constexpr Color Ink = Color::Hex(0xf4f4ff);
constexpr Color Muted = Color::Hex(0x98a0d8);
constexpr Color Track = Color::Hex(0x262c66);
}  // namespace Palette

// Layout is written from the top-left corner of the parent, like a mock-up: x right, top down.
SceneObject& Node(SceneObject& parent, const char* name, float x, float top, float w, float h) {
    // Anchors and pivot all sit in the parent's top-left corner. The y axis points up, so the
    // distance from the top is negated: a top of 196 becomes a y of -196. As the anchors coincide,
    // sizeDelta is the plain width and height.
    auto& o = parent.CreateChild(name);
    auto& rt = RectTransform::Of(o);
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 1};
    rt.anchoredPosition = {x, -top};
    rt.sizeDelta = {w, h};
    return o;
}

// Same, with the pivot in the middle (for things that scale about their centre).
SceneObject& CenteredNode(SceneObject& parent, const char* name, float cx, float cy, float w, float h) {
    // Here cx and cy are the centre, still measured from the parent's top-left corner: a knob of
    // 58 at 36, 36 covers 7 to 65 both ways.
    auto& o = parent.CreateChild(name);
    auto& rt = RectTransform::Of(o);
    rt.anchorMin = rt.anchorMax = {0, 1};
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = {cx, -cy};
    rt.sizeDelta = {w, h};
    return o;
}

// Leaves raycastTarget as the Image has it, so callers switch it off on the result for parts that
// are only decoration.
Image& Shape(SceneObject& o, Color c, ImageShape shape = ImageShape::RoundedRect, float radius = 24.f) {
    auto& img = o.AddComponent<Image>();
    img.color = c;
    img.shape = shape;
    img.cornerRadius = radius;
    return img;
}

// Takes no touches and keeps the picture's proportions, so a rectangle of another shape does not
// distort it.
Image& Picture(SceneObject& o, const char* resource, Color c = Color::White()) {
    auto& img = o.AddComponent<Image>();
    img.sprite = Sprite::Load(resource);
    img.color = c;
    img.preserveAspect = true;
    img.raycastTarget = false;
    return img;
}

// A soft halo behind a rectangle, spreading past its edges; drawn additively so it glows.
Image& Glow(SceneObject& parent, const char* name, float x, float top, float w, float h, float spread,
            Color c, ImageShape shape = ImageShape::RoundedRect, float radius = 24.f) {
    // Grows the given rectangle by the spread on each side: x 716, width 308 and spread 14 give a
    // halo from 702 with width 336. The corner radius grows by the same amount to follow the
    // outline. The halo becomes a sibling of the thing it lights, so call this before creating
    // that thing, or the halo will lie over it.
    auto& o = Node(parent, name, x - spread, top - spread, w + spread * 2, h + spread * 2);
    auto& img = Shape(o, c, shape, radius + spread);
    img.softness = spread * 1.6f;
    img.blendMode = BlendMode::Additive;
    img.raycastTarget = false;
    return img;
}

Text& Label(SceneObject& parent, const char* name, const std::string& s, float x, float top, float w, float h,
            float size, FontStyle style = FontStyle::Regular, Color c = Palette::Ink,
            TextAnchor align = TextAnchor::MiddleLeft) {
    auto& t = Node(parent, name, x, top, w, h).AddComponent<Text>();
    t.text = s;
    t.fontSize = size;
    t.fontStyle = style;
    t.color = c;
    t.alignment = align;
    return t;
}

Text& SectionTitle(SceneObject& parent, const char* name, const char* s, float top) {
    auto& t = Label(parent, name, s, 64, top, 600, 44, 30, FontStyle::Bold, Palette::Cyan);
    t.shadowOffset = {0, -2};
    t.shadowColor = Color::Hex(0x000000, 0.6f);
    return t;
}

// A section card: a rounded panel with a thin neon edge.
SceneObject& Card(SceneObject& parent, const char* name, float top, float height) {
    // Cards are 1000 wide at x 40, which leaves 40 at either side of the 1080 layout. Positions
    // inside a card count from its own corner, not from the layout's.
    auto& card = Node(parent, name, 40, top, 1000, height);
    Shape(card, Palette::Card, ImageShape::RoundedRect, 30).raycastTarget = false;
    auto& edge = Node(card, "Edge", 0, 0, 1000, height);
    // Replaces the rectangle just given, so the edge follows the card's size if that is changed
    // later.
    RectTransform::Of(edge).Stretch();
    auto& ring = Shape(edge, Palette::CardEdge, ImageShape::RoundedRect, 30);
    // With an outline width the shape is drawn as a ring and not as a filled panel, which keeps
    // the card's face visible.
    ring.outlineWidth = 2.5f;
    ring.raycastTarget = false;
    return card;
}

// Creates two siblings under the parent: the halo, named with "Glow" appended, and the button
// after it. BuildButtons looks up the halo and the "Shine" and "Label" children by these names.
// The joined name is a temporary string that lives until the Glow call returns.
Button& NeonButton(SceneObject& parent, const char* name, const char* text, float x, float top, float w,
                   float h, Color a, Color b) {
    Glow(parent, (std::string(name) + "Glow").c_str(), x, top, w, h, 22, a.WithAlpha(0.45f),
         ImageShape::Circle);
    auto& o = Node(parent, name, x, top, w, h);
    // The pivot moves to the middle so that the button shrinks about its centre when pressed. The
    // position is worked out again to keep it in place: x 48 with width 272 gives 184, and top 88
    // with height 104 gives -140.
    RectTransform::Of(o).pivot = {0.5f, 0.5f};
    RectTransform::Of(o).anchoredPosition = {x + w * 0.5f, -top - h * 0.5f};
    auto& face = Shape(o, a, ImageShape::Circle);
    face.bottomColor = b;
    auto& shine = Node(o, "Shine", w * 0.12f, h * 0.08f, w * 0.76f, h * 0.3f);
    auto& s = Shape(shine, Color::White().WithAlpha(0.16f), ImageShape::Circle);
    s.raycastTarget = false;
    auto& label = Label(o, "Label", text, 0, 0, w, h, h * 0.38f, FontStyle::Bold, Palette::Ink,
                        TextAnchor::MiddleCenter);
    RectTransform::Of(label.gameObject()).Stretch();
    label.shadowOffset = {0, -3};
    label.shadowColor = Color::Hex(0x2a0030, 0.55f);
    auto& button = o.AddComponent<Button>();
    // The face is the graphic that the button tints, and it is also the one image in the button
    // that still takes touches.
    button.targetGraphic = &face;
    return button;
}

// Returns the slider without range, value or listener; the caller sets these. The strip is 64 tall
// and the track 20, so an offset of 22 centres the track in it.
Slider& NeonSlider(SceneObject& parent, const char* name, float x, float top, float w, Color fillTop,
                   Color fillBottom) {
    auto& o = Node(parent, name, x, top, w, 64);
    auto& hit = o.AddComponent<Image>();
    hit.color = Color::Clear();  // the whole strip takes touches, the track is drawn thinner
    auto& slider = o.AddComponent<Slider>();

    auto& track = Node(o, "Track", 0, 22, w, 20);
    Shape(track, Palette::Track, ImageShape::Circle).raycastTarget = false;
    auto& fillArea = Node(o, "FillArea", 0, 22, w, 20);
    auto& fill = fillArea.CreateChild("Fill");
    RectTransform::Of(fill).Stretch();
    auto& f = Shape(fill, fillTop, ImageShape::Circle);
    f.bottomColor = fillBottom;
    f.raycastTarget = false;

    auto& handleArea = Node(o, "HandleArea", 0, 0, w, 64);
    auto& handle = handleArea.CreateChild("Handle");
    auto& hrt = RectTransform::Of(handle);
    hrt.anchorMin = {0, 0.5f};
    hrt.anchorMax = {0, 0.5f};
    hrt.sizeDelta = {56, 56};
    auto& halo = handle.CreateChild("Halo");
    // Negative insets push the halo 18 beyond the knob on each side, making it 92 across around a
    // knob of 56.
    RectTransform::Of(halo).Stretch(-18, -18, -18, -18);
    auto& h = Shape(halo, fillTop.WithAlpha(0.55f), ImageShape::Circle);
    h.softness = 24;
    h.blendMode = BlendMode::Additive;
    h.raycastTarget = false;
    auto& knob = Shape(handle, Palette::Ink, ImageShape::Circle);
    knob.bottomColor = Color::Hex(0xc9cdf0);
    knob.raycastTarget = false;

    // Both parts are assigned before the slider is returned, so the value a caller sets finds the
    // fill and the handle in place.
    slider.fillRect = RectTransform::Of(fill);
    slider.handleRect = hrt;
    return slider;
}

Toggle& Switch(SceneObject& parent, const char* name, float x, float top, bool on) {
    auto& o = Node(parent, name, x, top, 132, 72);
    // This base image is the only one in the switch that keeps taking touches; the on track and
    // the knob let them through to it.
    Shape(o, Palette::Track, ImageShape::Circle);
    auto& onTrack = o.CreateChild("OnTrack");
    RectTransform::Of(onTrack).Stretch();
    auto& onImg = Shape(onTrack, Palette::Pink, ImageShape::Circle);
    onImg.bottomColor = Palette::Magenta;
    onImg.raycastTarget = false;
    auto& knob = CenteredNode(o, "Knob", 36, 36, 58, 58);
    auto& k = Shape(knob, Palette::Ink, ImageShape::Circle);
    k.raycastTarget = false;
    // The off track stays as a base; the on track fades in over it.
    auto& toggle = o.AddComponent<Toggle>();
    toggle.onGraphic = &onImg;
    toggle.knob = RectTransform::Of(knob);
    // The two knob centres mirror each other on the track of 132: 36 from the left when off and
    // 96, which is 36 from the right, when on. The knob of 58 then keeps a margin of 7 at either
    // end.
    toggle.knobOffX = 36;
    toggle.knobOnX = 96;
    // Done after the graphic and knob are set, so that both take the starting state, and without
    // calling listeners, since nobody has flipped the switch.
    toggle.SetIsOnWithoutNotify(on);
    return toggle;
}

// The pointers refer to string literals, which live as long as the program, so entries can be
// copied freely and nothing has to be released.
struct Song {
    const char* title;
    const char* artist;
    const char* cover;
    int best;
};

// Keep the 10 equal to the number of rows. With fewer rows the remaining entries would be
// zero-filled, and their null titles cannot be turned into the strings that Label takes.
constexpr std::array<Song, 10> kSongs = {{
    {"Midnight Arcade", "Neon Parade", "covers/midnight_arcade", 48210},
    {"Afterglow Avenue", "Luma Drift", "covers/afterglow_avenue", 39875},
    {"Starlit Causeway", "Vector Bloom", "covers/starlit_causeway", 35120},
    {"Pixel Monsoon", "Kiro & the Tides", "covers/pixel_monsoon", 28990},
    {"Quicksilver Line", "Halcyon Run", "covers/quicksilver_line", 25400},
    {"Glass Orchard", "Mira Vale", "covers/glass_orchard", 19870},
    {"Ember Heights", "The Low Suns", "covers/ember_heights", 15205},
    {"Paper Lanterns", "Oto Hana", "covers/paper_lanterns", 9860},
    {"Iron Meridian", "Static Choir", "covers/iron_meridian", 6420},
    {"Slow Tide", "Coral Hours", "covers/slow_tide", 2150},
}};

// Inserts commas from the right, so positions still to come are not shifted by those already made.
// For 48210 the first position is 2, giving 48,210, and the next is -1, which ends the loop.
// Stopping at 0 keeps 860 free of a leading comma. Meant for values of zero or more, as a minus
// sign would be counted like a digit.
std::string Grouped(int v) {
    std::string s = std::to_string(v);
    for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<size_t>(i), ",");
    return s;
}

void BuildEntry(SceneObject& content, int index, const Song& song) {
    // Rows are 180 tall with 16 between them, hence the step of 196: the first starts at 16, the
    // second at 212. BuildSongList computes the content height from the same 16 and 196, so change
    // them together.
    const float top = 16.f + static_cast<float>(index) * 196.f;
    auto& e = Node(content, ("Entry" + std::to_string(index)).c_str(), 24, top, 904, 180);
    auto& bg = Shape(e, index % 2 ? Color::Hex(0x1a2158, 0.9f) : Color::Hex(0x1e2766, 0.9f),
                     ImageShape::RoundedRect, 26);
    bg.raycastTarget = true;

    auto& frame = Node(e, "CoverFrame", 16, 16, 148, 148);
    Shape(frame, Palette::Violet.WithAlpha(0.9f), ImageShape::RoundedRect, 22).raycastTarget = false;
    // The cover is inset by 6 in its 148 frame, so 136 is left for the picture and the frame shows
    // as a violet rim.
    Picture(Node(frame, "Cover", 6, 6, 136, 136), song.cover);

    // Shrinks a long title to stay within its 520, which ends at 710 and so keeps clear of the
    // play button at 776.
    Label(e, "Title", song.title, 190, 22, 520, 56, 44, FontStyle::Bold).overflow = TextOverflow::Shrink;
    Label(e, "Artist", song.artist, 190, 78, 520, 40, 30, FontStyle::Regular, Palette::Muted);
    Label(e, "Best", "BEST  " + Grouped(song.best), 190, 122, 520, 40, 28, FontStyle::Bold, Palette::Cyan);

    auto& play = NeonButton(e, "Play", "\u25B6", 776, 46, 96, 88, Palette::Pink, Palette::Magenta);
    play.pressedScale = 0.88f;
}

// Hands the coin label and icon back through the two reference parameters, because the entry
// function wires them to a button in another section. The pointers own nothing; the objects belong
// to the scene tree.
void BuildTopBar(SceneObject& root, Text*& coinText, SceneObject*& coinIcon) {
    auto& title = Label(root, "Title", "UI GALLERY", 56, 44, 640, 84, 72, FontStyle::Bold, Palette::Ink);
    title.shadowOffset = {0, -4};
    title.shadowColor = Palette::Pink.WithAlpha(0.7f);
    Label(root, "Subtitle", "Tamboro widget kit \u2022 one screen, every control", 58, 124, 800, 40, 28,
          FontStyle::Regular, Palette::Muted);

    Glow(root, "CoinGlow", 716, 54, 308, 88, 14, Palette::Gold.WithAlpha(0.25f), ImageShape::Circle);
    auto& pill = Node(root, "Coins", 716, 54, 308, 88);
    Shape(pill, Color::Hex(0x0d1130, 0.95f), ImageShape::Circle);
    auto& ring = pill.CreateChild("Ring");
    RectTransform::Of(ring).Stretch();
    auto& r = Shape(ring, Palette::Gold.WithAlpha(0.85f), ImageShape::Circle);
    r.outlineWidth = 3;
    r.raycastTarget = false;
    // Centred, unlike most nodes here, so that the punch on a payout scales the coin about its
    // middle.
    auto& icon = CenteredNode(pill, "CoinIcon", 48, 44, 76, 76);
    Picture(icon, "images/ui_coin");
    coinIcon = &icon;
    // This text must agree with the counter's starting value in BuildGalleryScene, 12480. The
    // label is not refreshed until the first payout.
    coinText = &Label(pill, "Amount", "12,480", 94, 0, 196, 88, 46, FontStyle::Bold, Palette::Gold,
                      TextAnchor::MiddleRight);
}

void BuildButtons(SceneObject& root) {
    auto& card = Card(root, "ButtonsCard", 196, 236);
    SectionTitle(card, "Heading", "BUTTONS", 22);
    NeonButton(card, "Normal", "PLAY", 48, 88, 272, 104, Palette::Pink, Palette::Magenta);

    // The pressed look, frozen: the tint and the shrink a held button shows.
    Glow(card, "PressedGlow", 364, 88, 272, 104, 22, Palette::Cyan.WithAlpha(0.3f), ImageShape::Circle);
    // The sums turn the corner at 364, 88 into the centre of a 272 by 104 button: 500, 140.
    // Centring matters because the scale below shrinks it about that point.
    auto& pressed = CenteredNode(card, "Pressed", 364 + 136, 88 + 52, 272, 104);
    pressed.transform().localScale = {0.94f, 0.94f, 1};
    auto& face = Shape(pressed, Palette::Cyan, ImageShape::Circle);
    face.bottomColor = Color::Hex(0x2b7cff);
    // Reads the pressed colour from a default ColorBlock, so the frozen sample follows that
    // default if it changes.
    face.tint = ColorBlock{}.pressedColor;
    auto& pl = Label(pressed, "Label", "PRESSED", 0, 0, 272, 104, 38, FontStyle::Bold, Palette::Ink,
                     TextAnchor::MiddleCenter);
    RectTransform::Of(pl.gameObject()).Stretch();
    pl.shadowOffset = {0, -3};
    pl.shadowColor = Color::Hex(0x001a40, 0.55f);

    auto& disabled =
        NeonButton(card, "Disabled", "LOCKED", 680, 88, 272, 104, Palette::Violet, Color::Hex(0x4b2c9e));
    disabled.interactable = false;
    // These lookups are dereferenced without a test and depend on the names NeonButton gives its
    // parts. The halo is searched in the card because it stands beside the button, while the shine
    // and label are inside it.
    card.Find("DisabledGlow")->GetComponent<Image>()->color.a = 0.08f;
    card.Find("Disabled/Shine")->GetComponent<Image>()->color.a = 0.05f;
    card.Find("Disabled/Label")->GetComponent<Text>()->color = Palette::Muted;
}

void BuildSliders(SceneObject& root) {
    auto& card = Card(root, "SlidersCard", 452, 300);
    SectionTitle(card, "Heading", "SLIDERS", 22);

    Label(card, "MusicLabel", "Music volume", 64, 78, 400, 44, 32);
    auto& musicValue = Label(card, "MusicValue", "", 700, 78, 240, 44, 32, FontStyle::Bold, Palette::Pink,
                             TextAnchor::MiddleRight);
    auto& music = NeonSlider(card, "Music", 64, 120, 872, Palette::Pink, Palette::Violet);
    // The range is set first so that -8 lies within it, then the listener, then the value. The
    // label is created empty and gets its first text from that last call, so the listener has to
    // be there before it.
    music.SetMinValue(-40);
    music.SetMaxValue(0);
    music.onValueChanged.AddListener([label = Ref<Text>(musicValue)](float v) {
        // Rounds to the nearest whole number, where a plain cast would cut towards zero: -7.6
        // shows as -8 and not -7.
        if (label) label->text = std::to_string(static_cast<int>(std::lround(v))) + " dB";
    });
    music.SetValue(-8.f);

    Label(card, "SensLabel", "Sensitivity (whole steps)", 64, 190, 520, 44, 32);
    auto& sensValue = Label(card, "SensValue", "", 700, 190, 240, 44, 32, FontStyle::Bold, Palette::Cyan,
                            TextAnchor::MiddleRight);
    auto& sens = NeonSlider(card, "Sensitivity", 64, 228, 872, Palette::Cyan, Color::Hex(0x2b7cff));
    // Notches on the track, one per whole value; the fill covers the ones passed.
    auto& track = *sens.gameObject().Find("Track");
    // Values 1 to 10 make nine steps, and the eight inner marks stand for 2 to 9. Mark i belongs
    // to value i + 1, so value 7 is at 872 * 6 / 9, about 581. The marks are children of the
    // track, which was created before the fill area, and so the fill can cover them.
    for (int i = 1; i < 9; ++i) {
        auto& tick = CenteredNode(track, "Tick", 872.f * static_cast<float>(i) / 9.f, 10, 8, 8);
        Shape(tick, Palette::Muted.WithAlpha(0.7f), ImageShape::Circle).raycastTarget = false;
    }
    // Whole steps mean the listener gets values without a fraction, which is why its cast needs no
    // rounding.
    sens.SetWholeNumbers(true);
    sens.SetMinValue(1);
    sens.SetMaxValue(10);
    sens.onValueChanged.AddListener([label = Ref<Text>(sensValue)](float v) {
        if (label) label->text = std::to_string(static_cast<int>(v)) + " / 10";
    });
    sens.SetValue(7);
}

void BuildSwitchesAndFills(SceneObject& root) {
    auto& card = Card(root, "FillsCard", 772, 300);
    SectionTitle(card, "Heading", "SWITCHES & FILLS", 22);

    Label(card, "MusicSwitchLabel", "Music", 64, 92, 220, 72, 34);
    Switch(card, "MusicSwitch", 250, 92, true);
    Label(card, "VibrationLabel", "Vibration", 64, 190, 220, 72, 34);
    Switch(card, "VibrationSwitch", 250, 190, false);

    // A countdown ring: a dim full ring under a bright radial fill, the number in the middle.
    auto& ringBack = Node(card, "RingTrack", 420, 74, 200, 200);
    // The back ring, its halo and the bright ring use the same position, size and line width, and
    // must be moved together. They are created in that order so the bright part ends up on top.
    auto& rb = Shape(ringBack, Palette::Track, ImageShape::Circle);
    rb.outlineWidth = 20;
    rb.raycastTarget = false;
    Glow(card, "RingGlow", 420, 74, 200, 200, 18, Palette::Cyan.WithAlpha(0.22f), ImageShape::Circle, 100);
    auto& ring = Node(card, "Countdown", 420, 74, 200, 200);
    auto& r = Shape(ring, Palette::Cyan, ImageShape::Circle);
    r.outlineWidth = 20;
    r.type = ImageType::Filled;
    r.fillMethod = FillMethod::Radial360;
    // A fixed sample: neither this amount nor the number in the middle is driven by a timer.
    r.fillAmount = 0.68f;
    r.raycastTarget = false;
    auto& n = Label(ring, "Number", "5", 0, 0, 200, 200, 92, FontStyle::Bold, Palette::Ink,
                    TextAnchor::MiddleCenter);
    RectTransform::Of(n.gameObject()).Stretch();

    // A pie: radial fill of a solid disc, counter-clockwise.
    auto& pieBack = Node(card, "PieBack", 664, 92, 120, 120);
    Shape(pieBack, Palette::Track, ImageShape::Circle).raycastTarget = false;
    auto& pie = Node(card, "Pie", 664, 92, 120, 120);
    auto& p = Shape(pie, Palette::Gold, ImageShape::Circle);
    p.type = ImageType::Filled;
    p.fillMethod = FillMethod::Radial360;
    p.fillClockwise = false;
    p.fillAmount = 0.35f;
    p.raycastTarget = false;
    // The text is written by hand and has to match the pie's fillAmount of 0.35.
    Label(card, "PieLabel", "35 %", 804, 126, 160, 52, 34, FontStyle::Bold, Palette::Gold);

    // The song progress bar with its three star marks.
    auto& bar = Node(card, "Progress", 664, 236, 300, 28);
    Shape(bar, Palette::Track, ImageShape::Circle).raycastTarget = false;
    auto& fill = bar.CreateChild("Fill");
    RectTransform::Of(fill).Stretch();
    auto& f = Shape(fill, Palette::Pink, ImageShape::Circle);
    f.bottomColor = Palette::Violet;
    f.type = ImageType::Filled;
    f.fillMethod = FillMethod::Horizontal;
    f.fillAmount = 0.55f;
    f.raycastTarget = false;
    for (int i = 1; i <= 3; ++i) {
        // Marks stand at each third of the 300 wide bar, in the card's coordinates: 764, 864, and
        // 964 pulled back by 14 to 950. The y of 250 is the middle of the bar, 236 + 14. The fill
        // of 0.55 covers 165 units, past the first mark at 100 but short of the second at 200, so
        // only the first is gold.
        auto& star = CenteredNode(
            card, "Star", 664 + 300.f * static_cast<float>(i) / 3.f - (i == 3 ? 14.f : 0.f), 250, 52, 52);
        Picture(star, "images/ui_star", i == 1 ? Palette::Gold : Color::Hex(0x5a6098));
    }
}

void BuildTexts(SceneObject& root) {
    auto& card = Card(root, "TextCard", 1092, 236);
    SectionTitle(card, "Heading", "TEXT", 22);
    auto& perfect = Label(card, "Perfect", "PERFECT", 64, 66, 460, 110, 88, FontStyle::Bold, Palette::Ink);
    perfect.outlineWidth = 5;
    perfect.outlineColor = Palette::Pink;
    perfect.shadowOffset = {0, -6};
    perfect.shadowColor = Palette::Magenta.WithAlpha(0.6f);
    Label(card, "Great", "GREAT", 64, 170, 240, 56, 48, FontStyle::Bold, Palette::Cyan);
    Label(card, "Good", "Good", 264, 170, 200, 56, 40, FontStyle::Regular, Palette::Violet);

    // Alignment inside one box: left, centre and right.
    // Its backing is the 9-slice panel picture: corners kept, middle stretched.
    auto& box = Node(card, "AlignBox", 540, 70, 400, 150);
    auto& bb = box.AddComponent<Image>();
    // The four numbers are the borders that keep their shape while the middle stretches;
    // borderScale then draws them at half size, so the corners suit a box only 150 tall.
    bb.sprite = Sprite::Load("images/ui_panel", {40, 40, 40, 40});
    bb.type = ImageType::Sliced;
    bb.borderScale = 0.5f;
    bb.color = Color::Hex(0x0b0f30, 0.85f);
    bb.raycastTarget = false;
    // All three labels have the same left edge and width, so their different places come from the
    // alignment alone. Rows are 45 apart and the last ends at 142 of 150.
    Label(box, "Left", "Left", 20, 8, 360, 44, 30, FontStyle::Regular, Palette::Ink, TextAnchor::MiddleLeft);
    Label(box, "Center", "Centred", 20, 53, 360, 44, 30, FontStyle::Bold, Palette::Gold,
          TextAnchor::MiddleCenter);
    Label(box, "Right", "Right", 20, 98, 360, 44, 30, FontStyle::Regular, Palette::Pink,
          TextAnchor::MiddleRight);
}

void BuildSongList(SceneObject& root) {
    auto& card = Card(root, "ListCard", 1348, 536);
    SectionTitle(card, "Heading", "SCROLL VIEW", 22);
    auto& count = Label(card, "Position", "", 640, 22, 312, 44, 28, FontStyle::Regular, Palette::Muted,
                        TextAnchor::MiddleRight);

    auto& view = Node(card, "Viewport", 20, 72, 960, 448);
    auto& hit = view.AddComponent<Image>();
    // Fully transparent but still able to take touches, so a drag can also begin in the gaps
    // between the rows.
    hit.color = Color::Clear();
    view.AddComponent<RectMask>();
    auto& scroll = view.AddComponent<ScrollView>();
    auto& content = view.CreateChild("Content");
    auto& crt = RectTransform::Of(content);
    // Anchored along the viewport's top edge with the pivot at the top, so the content is as wide
    // as the viewport, hence the zero width, and extends downwards. Ten rows give a height of 16 +
    // 1960 = 1976 against 448 visible, which leaves 1528 to scroll.
    crt.anchorMin = {0, 1};
    crt.anchorMax = {1, 1};
    crt.pivot = {0.5f, 1};
    crt.sizeDelta = {0, 16.f + 196.f * static_cast<float>(kSongs.size())};
    scroll.content = crt;
    for (size_t i = 0; i < kSongs.size(); ++i) BuildEntry(content, static_cast<int>(i), kSongs[i]);

    // The vertical position is 1 at the top and 0 at the bottom, so it is turned round for
    // display: 0.25 reads as 75 % scrolled.
    auto show = [label = Ref<Text>(count)](Vector2 n) {
        if (label)
            label->text = std::to_string(static_cast<int>(std::lround((1.f - n.y) * 100.f))) + " % scrolled";
    };
    scroll.onValueChanged.AddListener(show);
    // Called once by hand with the top position, so the label reads 0 % before the first scroll.
    show({0, 1});
}

}  // namespace

void BuildGalleryScene() {
    auto& root = SceneObject::Create("GalleryCanvas");
    root.AddComponent<Canvas>();

    // The backdrop fills whatever the window adds around the reference layout.
    auto& bg = root.CreateChild("Background");
    // Stretched over the canvas, while the layout keeps a fixed size. The two hazes are also
    // children of the root, created before the layout so that they stay behind the cards.
    RectTransform::Of(bg).Stretch();
    auto& bgImg = bg.AddComponent<Image>();
    bgImg.color = Palette::NavyTop;
    bgImg.bottomColor = Palette::NavyBottom;
    bgImg.raycastTarget = false;
    Glow(root, "HazePink", 620, 1380, 500, 500, 200, Palette::Pink.WithAlpha(0.12f), ImageShape::Circle);
    Glow(root, "HazeCyan", -80, 560, 460, 460, 200, Palette::Cyan.WithAlpha(0.09f), ImageShape::Circle);

    auto& layout = root.CreateChild("Layout");
    // Centred at 1080 by 1920, so extra window space is shared evenly around it and the
    // hand-written coordinates in the sections stay valid.
    RectTransform::Of(layout).Place({0.5f, 0.5f}, {0, 0}, {1080, 1920});

    Text* coinText = nullptr;
    SceneObject* coinIcon = nullptr;
    BuildTopBar(layout, coinText, coinIcon);
    // The cards sit 20 apart: this one ends at 196 + 236 = 432 and the next begins at 452, and so
    // on to the list, which ends at 1884. Making one taller means moving all those below it.
    BuildButtons(layout);
    BuildSliders(layout);
    BuildSwitchesAndFills(layout);
    BuildTexts(layout);
    BuildSongList(layout);

    // PLAY pays a few coins, so the counter and its punch can be tried.
    auto* play = layout.Find("ButtonsCard/Normal")->GetComponent<Button>();
    Ref<Text> amount = coinText;
    Ref<RectTransform> icon = &RectTransform::Of(*coinIcon);
    // The count is shared and not captured as a plain int: a copy of the listener would otherwise
    // carry its own number, and a lambda that is not mutable could not change it. The first press
    // gives 12505, shown as 12,505.
    auto coins = std::make_shared<int>(12480);
    play->onClick.AddListener([amount, icon, coins] {
        *coins += 25;
        if (amount) amount->text = Grouped(*coins);
        if (icon) {
            // The jump to 1.3 is immediate and the tween then brings the icon back to its normal
            // size. Because the jump sets a fixed scale and does not multiply the current one,
            // quick presses cannot make the icon grow step by step.
            icon->transform().localScale = {1.3f, 1.3f, 1};
            UiTweens::Scale(*icon, {1, 1, 1}, 0.35f).SetEase(Ease::OutBack).SetUpdate(true);
        }
    });
}
