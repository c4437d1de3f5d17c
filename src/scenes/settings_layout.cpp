/*
 * Builds the settings interface in code and wires it to the Settings component. BuildSettings
 * makes the component with a canvas of its own, holding the sensitivity and accessibility panels,
 * both hidden at first; BuildSettingsTab then fills a panel of the caller with cards of switches,
 * sliders and buttons for that same component. Data flows both ways: references to the widgets are
 * stored in fields of Settings, while the widgets' listeners call its member functions. The
 * helpers in between each build one kind of row, and ShowState runs last, once the references are
 * in place.
 */
#include "scenes/settings_layout.h"

#include <array>
#include <string>
#include <utility>

#include "audio/audio_manager.h"
#include "data/access.h"
#include "menus/check_setting.h"
#include "menus/settings.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/ui/back_handler.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/control_name.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/control_name.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "play_screen/hud_widgets.h"
#include "play_screen/meaning_tint.h"

using namespace HudWidgets;
using Engine::Color;
using Engine::FontStyle;
using Engine::Image;
using Engine::SceneObject;
using Engine::Text;
using Engine::Vector2;

namespace {

// Lets the compiler work out the type, so call sites need not spell it. A Ref can come back null
// from Get(), which is why the listeners below test it before use.
template <class T>
Engine::Ref<T> RefTo(T& t) {
    return Engine::Ref<T>(t);
}

// A slider in the game's look: a thin track, a gradient fill and a glowing knob; the whole strip
// takes the finger.
Engine::Slider& NeonSlider(SceneObject& parent, std::string_view name, Vector2 anchor, Vector2 position, float width,
                           Color fillTop, Color fillBottom) {
    // The strip is 80 high although the track is only 22, which gives the finger a larger target
    // than what is drawn.
    SceneObject& obj = Node(parent, name, anchor, position, {width, 80.f});
    Image& hit = obj.AddComponent<Image>();
    // An invisible image still takes touches, and the track, fill and knob switch raycastTarget
    // off, so a drag that starts on one of them lands on the strip holding the slider.
    hit.color = Color::Clear();
    auto& slider = obj.AddComponent<Engine::Slider>();

    SceneObject& track = Node(obj, "Track", At::Center, {}, {width, 22.f});
    Panel(track, Palette::Night, std::nullopt, 11.f).raycastTarget = false;
    Outline(track, Palette::Violet.WithAlpha(0.5f), 2.f, 11.f);
    // The fill area and the handle area are both as wide as the track, so the fill's end and the
    // knob travel over the same distance.
    SceneObject& fillArea = Node(obj, "FillArea", At::Center, {}, {width, 22.f});
    SceneObject& fill = Fill(fillArea, "Fill");
    Image& f = Panel(fill, fillTop, fillBottom, 11.f);
    f.raycastTarget = false;

    SceneObject& handleArea = Node(obj, "HandleArea", At::Center, {}, {width, 80.f});
    SceneObject& handle = handleArea.CreateChild("Handle");
    auto& hrt = Engine::RectTransform::Of(handle);
    // Both anchors are the same point, so sizeDelta is the handle's real size of 64 by 64 and not
    // an addition to a stretched parent.
    hrt.SetAnchors({0.f, 0.5f}, {0.f, 0.5f});
    hrt.sizeDelta = {64.f, 64.f};
    Glow(handle, "Halo", At::Center, {}, {120.f, 120.f}, fillTop.WithAlpha(0.55f), true);
    Image& knob = Panel(Fill(handle, "Knob"), Palette::White, Color::Hex(0xc9cdf0), 32.f);
    knob.shape = Engine::ImageShape::Circle;
    knob.raycastTarget = false;

    // The slider moves only what it is given here; without these two references the fill and knob
    // would stay where they were built.
    slider.fillRect = RefTo(Engine::RectTransform::Of(fill));
    slider.handleRect = RefTo(hrt);
    return slider;
}

// An on/off switch: the off track, the lit on track fading in over it, a sliding knob.
Engine::Toggle& Switch(SceneObject& parent, std::string_view name, Vector2 anchor, Vector2 position) {
    SceneObject& obj = Node(parent, name, anchor, position, {150.f, 82.f});
    Image& off = Panel(obj, Palette::Night, Palette::Navy, 41.f);
    off.shape = Engine::ImageShape::Circle;
    Outline(obj, Palette::Violet.WithAlpha(0.6f), 2.f, 41.f).shape = Engine::ImageShape::Circle;
    SceneObject& onObj = Fill(obj, "On");
    Image& on = Panel(onObj, Palette::Cyan, Palette::CyanDeep, 41.f);
    on.shape = Engine::ImageShape::Circle;
    // The lit track and the knob let touches through to the off track, whose object carries the
    // toggle.
    on.raycastTarget = false;
    SceneObject& knob = Node(obj, "Knob", At::Left, {41.f, 0.f}, {66.f, 66.f});
    Image& k = Panel(knob, Palette::White, Color::Hex(0xc9cdf0), 33.f);
    k.shape = Engine::ImageShape::Circle;
    k.raycastTarget = false;
    auto& toggle = obj.AddComponent<Engine::Toggle>();
    toggle.onGraphic = Engine::Ref<Engine::Graphic>(on);
    toggle.knob = RefTo(Engine::RectTransform::Of(knob));
    // The two knob positions mirror each other in the 150 wide switch: 41 from the left when off
    // and 150 - 41 = 109 when on. 41 is also half the height, so the knob sits centred in the
    // rounded end.
    toggle.knobOffX = 41.f;
    toggle.knobOnX = 109.f;
    // Starts in the on state to match the defaults of the graphic and knob, without calling
    // listeners; the real state has to be set later.
    toggle.SetIsOnWithoutNotify(true);
    return toggle;
}

// The top is given as a positive distance down from the parent's top edge, while the node wants
// its centre with y pointing up. The play card, top 670 and height 500, gets y -920 and covers 670
// to 1170, leaving a gap of 20 before the next card at 1190.
SceneObject& Card(SceneObject& parent, std::string_view name, float top, float height, Color rim) {
    SceneObject& card = Node(parent, name, At::Top, {0.f, -top - height * 0.5f}, {1000.f, height});
    Panel(card, Palette::NavyLight.WithAlpha(0.92f), Palette::Navy.WithAlpha(0.92f), 44.f).raycastTarget = false;
    Outline(card, rim.WithAlpha(0.55f), 3.f, 44.f);
    return card;
}

// Positions are centres, so x 320 with a width of 420 puts the text's left edge at 110, just clear
// of the icon centred at 76.
Text& SectionTitle(SceneObject& card, std::string_view text, Color color) {
    Text& t = Label(card, "Heading", text, 34.f, color, FontStyle::Bold, At::TopLeft, {320.f, -55.f},
                    {420.f, 50.f});
    t.alignment = Engine::TextAnchor::MiddleLeft;
    return t;
}

// The left edge falls at 400 - 250 = 150, past the row icons that end at 120. The y is measured
// from the card's top and is therefore negative, and the same value must go to the row's icon and
// switch to keep them in line.
Text& RowLabel(SceneObject& card, std::string_view name, std::string_view text, float y) {
    Text& t = Label(card, name, text, 44.f, Palette::White, FontStyle::Bold, At::TopLeft, {400.f, y},
                    {500.f, 70.f});
    t.alignment = Engine::TextAnchor::MiddleLeft;
    return t;
}

template <class F>
std::function<void()> Call(Settings& s, F f) {
    Engine::Ref<Settings> ref(s);
    return [ref, f] {
        if (Settings* t = ref.Get()) f(*t);
    };
}

// Builds the label and the switch, then returns the switch so the caller can keep a reference to
// it. The listener drops the new on/off value, because turn takes no argument; the member function
// has to work from what Settings itself knows.
Engine::Toggle& SwitchRow(SceneObject& card, std::string_view name, std::string_view text, float y, Settings& s,
                          void (Settings::*turn)()) {
    RowLabel(card, std::string(name) + "Label", text, y);
    Engine::Toggle& toggle = Switch(card, name, At::TopRight, {-125.f, y});
    Engine::Ref<Settings> ref(s);
    toggle.onValueChanged.AddListener([ref, turn](bool) {
        // The widget may outlive the Settings, in which case a press does nothing.
        Settings* t = ref.Get();
        if (!t) return;
        // The click is requested before turn runs, so the request goes out before the press has
        // changed any setting.
        if (t->audioManager) t->audioManager->SoundPlayOneShot(0);
        (t->*turn)();
    });
    return toggle;
}

// Fills valueText with the readout and returns the slider, so one call gives the caller both
// references. In the 1000 wide card the slider covers x 150 to 730 and the readout 760 to 940, so
// the two do not meet.
Engine::Slider& VolumeRow(SceneObject& card, std::string_view name, float y, Settings& s, Engine::Ref<Text>& valueText,
                          void (Settings::*change)()) {
    Text& value = Label(card, std::string(name) + "Value", "0 dB", 36.f, Palette::Cyan, FontStyle::Bold, At::TopRight,
                        {-150.f, y}, {180.f, 60.f});
    value.alignment = Engine::TextAnchor::MiddleRight;
    valueText = RefTo(value);
    Engine::Slider& slider =
        NeonSlider(card, name, At::TopLeft, {440.f, y}, 580.f, Palette::Cyan, Palette::CyanDeep);
    // The range is set before the listener is added, so a value shifted by the new limits cannot
    // call change while the tab is still being built.
    slider.SetMinValue(Settings::kMinVolume);
    slider.SetMaxValue(Settings::kMaxVolume);
    Engine::Ref<Settings> ref(s);
    // The slider's value is not passed on; change has to read it from the slider reference that
    // the caller stores in Settings.
    slider.onValueChanged.AddListener([ref, change](float) {
        if (Settings* t = ref.Get()) (t->*change)();
    });
    return slider;
}

// A wide row button of a card: label on the left, a value and a chevron on the right.
Engine::Button& EntryRow(SceneObject& card, std::string_view name, std::string_view text, float y, Color accent,
                         std::function<void()> onClick, Text** valueOut = nullptr) {
    SceneObject& row = Node(card, name, At::Top, {0.f, y}, {920.f, 110.f});
    Image& face = Panel(row, Palette::Night.WithAlpha(0.7f), Palette::Navy.WithAlpha(0.7f), 34.f);
    Outline(row, accent.WithAlpha(0.35f), 2.f, 34.f);
    Text& label = Label(row, "Label", text, 42.f, Palette::White, FontStyle::Bold, At::Left, {290.f, 0.f},
                        {520.f, 70.f});
    label.alignment = Engine::TextAnchor::MiddleLeft;
    // Starts empty, and rows that show no value simply leave it so. Its right edge is 60 in from
    // the row's right side, a distance BuildSettingsTab keeps when it widens one of these.
    Text& value = Label(row, "Value", "", 40.f, accent, FontStyle::Bold, At::Right, {-160.f, 0.f}, {200.f, 70.f});
    value.alignment = Engine::TextAnchor::MiddleRight;
    Label(row, "Chevron", "\u203A", 72.f, accent, FontStyle::Bold, At::Right, {-44.f, 4.f}, {60.f, 100.f});
    // The pointer is written only when the caller asks for it, so rows without a value can leave
    // the argument out.
    if (valueOut) *valueOut = &value;
    auto& button = row.AddComponent<Engine::Button>();
    button.targetGraphic = Engine::Ref<Engine::Graphic>(face);
    button.onClick.AddListener(std::move(onClick));
    return button;
}

// ---- The sensitivity panel

void BuildSensitivePanel(SceneObject& canvas, Settings& s) {
    // Layout of this panel: a dimming backdrop over the whole canvas, then a 900 by 1000 card with
    // the large value, the slider, four presets and the closing button, placed by their distance
    // from the card's top.
    SceneObject& panel = Fill(canvas, "SensitivePanel");
    Panel(panel, Palette::Night.WithAlpha(0.82f), Color::Hex(0x1a0a3a).WithAlpha(0.82f), 0.f);
    panel.AddComponent<Engine::CanvasGroup>();
    Glow(panel, "CardGlow", At::Center, {}, {1000.f, 1120.f}, Palette::Cyan.WithAlpha(0.22f));
    SceneObject& card = Node(panel, "Card", At::Center, {}, {900.f, 1000.f});
    Panel(card, Palette::NavyLight.WithAlpha(0.98f), Palette::Night.WithAlpha(0.98f), 56.f);
    Outline(card, Palette::Cyan.WithAlpha(0.85f), 4.f, 56.f);

    Text& title = Label(card, "Title", "SENSITIVITY", 76.f, Palette::White, FontStyle::Bold, At::Top, {0.f, -110.f},
                        {820.f, 110.f});
    title.outlineWidth = 3.f;
    title.outlineColor = Palette::CyanDeep;
    title.shadowOffset = {0.f, -6.f};
    title.shadowColor = Palette::Cyan.WithAlpha(0.5f);
    Label(card, "Hint", "How far the aim moves for a drag", 34.f, Palette::Soft, FontStyle::Regular, At::Top,
          {0.f, -190.f}, {820.f, 50.f});

    Glow(card, "ValueGlow", At::Top, {0.f, -320.f}, {360.f, 180.f}, Palette::Magenta.WithAlpha(0.35f));
    Text& value = Label(card, "Value", "2.1", 140.f, Palette::White, FontStyle::Bold, At::Top, {0.f, -320.f},
                        {500.f, 170.f});
    value.shadowOffset = {0.f, -8.f};
    value.shadowColor = Palette::Magenta.WithAlpha(0.55f);
    // Settings keeps this reference to change the number; the text given above is only what stands
    // there until then.
    s.sensitiveText = RefTo(value);

    Engine::Slider& slider =
        NeonSlider(card, "Slider", At::Top, {0.f, -480.f}, 720.f, Palette::Magenta, Palette::Violet);
    // As in VolumeRow, the limits go in before the listener, so setting them does not reach
    // OnSensitiveChange.
    slider.SetMinValue(Settings::kMinSensitive);
    slider.SetMaxValue(Settings::kMaxSensitive);
    slider.onValueChanged.AddListener(
        [ref = Engine::Ref<Settings>(s)](float) {
            if (Settings* t = ref.Get()) t->OnSensitiveChange();
        });
    s.sensitiveSlider = RefTo(slider);
    Label(card, "Slow", "SLOW", 28.f, Palette::Soft, FontStyle::Bold, At::Top, {-330.f, -540.f}, {160.f, 40.f});
    Label(card, "Fast", "FAST", 28.f, Palette::Soft, FontStyle::Bold, At::Top, {330.f, -540.f}, {160.f, 40.f});

    // The marks sit under the preset buttons: container children 0 to 3, in the buttons' order.
    constexpr std::array<const char*, 4> kNames{"Low", "Medium", "High", "Customize"};
    constexpr std::array<const char*, 4> kLabels{"LOW", "MEDIUM", "HIGH", "CUSTOM"};
    // This array, the names and the labels are read with one index, which is also the child index
    // of the mark. A preset that is moved or added has to change in all of them.
    const std::array<void (Settings::*)(), 4> presses{&Settings::PressLow, &Settings::PressMedium,
                                                      &Settings::PressHigh, &Settings::PressCustomize};
    constexpr float kPresetY = -660.f;
    constexpr float kPitch = 200.f;
    // The container is made before the buttons so that it is drawn beneath them, and it shares
    // their height on the card so that each mark lines up with its button.
    SceneObject& marks = Node(card, "BtnPressed", At::Top, {0.f, kPresetY}, {820.f, 120.f});
    for (size_t i = 0; i < 4; ++i) {
        // Centres four items around 0: the offsets are -300, -100, 100 and 300. The button loop
        // repeats the formula and must keep giving the same positions.
        const float x = (static_cast<float>(i) - 1.5f) * kPitch;
        SceneObject& mark = Node(marks, std::string(kNames[i]) + "Mark", At::Center, {x, 0.f}, {184.f, 104.f});
        Glow(mark, "Halo", At::Center, {}, {250.f, 170.f}, Palette::Magenta.WithAlpha(0.6f));
        Panel(Fill(mark, "Face"), Palette::Magenta, Palette::Violet, 52.f).raycastTarget = false;
        // No mark is lit at first; which one shows is left to Settings.
        mark.SetActive(false);
    }
    for (size_t i = 0; i < 4; ++i) {
        const float x = (static_cast<float>(i) - 1.5f) * kPitch;
        SceneObject& b = Node(card, kNames[i], At::Top, {x, kPresetY}, {180.f, 100.f});
        // The face is only 35 % opaque, so a lit mark shows through it, and the mark's extra 4
        // units in each direction leave a thin rim around the button.
        Image& face = Panel(b, Palette::Night.WithAlpha(0.35f), std::nullopt, 50.f);
        Outline(b, Palette::Violet.WithAlpha(0.7f), 2.f, 50.f);
        Label(b, "Label", kLabels[i], 32.f, Palette::White, FontStyle::Bold, At::Center, {0.f, 1.f}, {170.f, 90.f});
        auto& button = b.AddComponent<Engine::Button>();
        button.targetGraphic = Engine::Ref<Engine::Graphic>(face);
        button.onClick.AddListener(Bind(s, presses[i]));
    }
    // The container is handed over as a whole, so anything else added to it ahead of the marks
    // would shift their indices.
    s.btnPressed = RefTo(marks);

    Engine::Button& done = PillButton(card, "Close", "DONE", At::Bottom, {0.f, 130.f}, {460.f, 130.f},
                                      Looks::Primary, Bind(s, &Settings::PressCloseSensitive));
    // The back action presses DONE, so both ways out go through PressCloseSensitive.
    Engine::BackHandler::Presses(panel, done);
    panel.SetActive(false);
    s.sensitivePanel = RefTo(panel);
    Engine::NamePanel(panel, "sensitivePanel");
    if (SceneObject* done = card.Find("Close")) Engine::NameControl(*done, "sensitiveCloseBtn");
}

// Names for scripts and bots: the settings' fields where they have one, else their own.
void NameSettingsControls(SceneObject& tab) {
    // Each pair is a path below the tab and the name to give it. The paths repeat the card and row
    // names used in BuildSettingsTab, so a rename there has to be made here too.
    constexpr std::array<std::pair<const char*, const char*>, 8> kNames{{
        {"AudioCard/Music", "musicButton"},
        {"AudioCard/MusicVolume", "musicSlider"},
        {"AudioCard/Sound", "soundButton"},
        {"AudioCard/SoundVolume", "soundSlider"},
        {"AudioCard/Vibration", "vibrationButton"},
        {"PlayCard/Sensitivity", "sensitiveBtn"},
        {"PlayCard/Calibration", "musicAdjustmentBtn"},
        {"MoreCard/Rate", "rateBtn"},
    }};
    for (const auto& [path, name] : kNames) {
        // A path that finds nothing is logged and skipped, so the remaining controls still get
        // their names.
        if (SceneObject* obj = tab.Find(path))
            Engine::NameControl(*obj, name);
        else
            Engine::Log::Warningf("settings: no control at {} to name {}", path, name);
    }
}

// ---- The accessibility panel

// A row of choices, one lit at a time: each button has a mark under it that the settings show.
template <size_t N>
void ChoiceRow(SceneObject& card, std::string_view name, const std::array<const char*, N>& labels, float y,
               float width, Settings& s, void (Settings::*choose)(int), std::array<Engine::Ref<SceneObject>, N>& marks,
               const std::array<const char*, N>& scriptNames) {
    // The width is shared out evenly. Four choices over 860 give a pitch of 215 and centres at
    // -322.5, -107.5, 107.5 and 322.5; three over 780 give 260 and centres at -260, 0 and 260.
    const float pitch = width / static_cast<float>(N);
    SceneObject& row = Node(card, name, At::Top, {0.f, y}, {width, 110.f});
    for (size_t i = 0; i < N; ++i) {
        const float x = (static_cast<float>(i) - (static_cast<float>(N) - 1.f) * 0.5f) * pitch;
        // Marks come in a first loop of their own so that the buttons are drawn over all of them,
        // halos included. Each is 4 units larger than its button and shows around its edge.
        SceneObject& mark = Node(row, std::string(labels[i]) + "Mark", At::Center, {x, 0.f}, {pitch - 16.f, 100.f});
        Glow(mark, "Halo", At::Center, {}, {pitch + 50.f, 160.f}, Palette::Cyan.WithAlpha(0.5f));
        Panel(Fill(mark, "Face"), Palette::Cyan, Palette::CyanDeep, 50.f).raycastTarget = false;
        mark.SetActive(false);
        // Settings gets each mark directly here, so unlike the sensitivity presets nothing depends
        // on the order of children.
        marks[i] = RefTo(mark);
    }
    for (size_t i = 0; i < N; ++i) {
        const float x = (static_cast<float>(i) - (static_cast<float>(N) - 1.f) * 0.5f) * pitch;
        SceneObject& b = Node(row, labels[i], At::Center, {x, 0.f}, {pitch - 20.f, 96.f});
        Image& face = Panel(b, Palette::Night.WithAlpha(0.35f), std::nullopt, 48.f);
        Outline(b, Palette::Violet.WithAlpha(0.7f), 2.f, 48.f);
        Text& label =
            Label(b, "Label", labels[i], 34.f, Palette::White, FontStyle::Bold, At::Center, {0.f, 1.f}, {pitch - 40.f, 80.f});
        label.overflow = Engine::TextOverflow::Shrink;
        auto& button = b.AddComponent<Engine::Button>();
        button.targetGraphic = Engine::Ref<Engine::Graphic>(face);
        // The button's position is the value passed to choose: pressing "125 %" in the text size
        // row passes 1. Reordering the labels therefore changes what a press means. The index is
        // captured by value because the loop variable is gone by then.
        button.onClick.AddListener([ref = Engine::Ref<Settings>(s), choose, i] {
            if (Settings* t = ref.Get()) (t->*choose)(static_cast<int>(i));
        });
        Engine::NameControl(b, scriptNames[i]);
    }
}

// A panel card has several of these headings, so the object's name is made from the text, where
// SectionTitle can use one fixed name for its single heading per card.
Text& PanelSection(SceneObject& card, std::string_view text, float y) {
    Text& t = Label(card, std::string(text) + "Heading", text, 32.f, Palette::Cyan, FontStyle::Bold, At::Top,
                    {0.f, y}, {820.f, 46.f});
    return t;
}

// A labelled slider with its value on the right.
Engine::Slider& SpeedRow(SceneObject& card, std::string_view name, std::string_view text, float y, float lo,
                         float hi, Settings& s, Engine::Ref<Text>& valueText, void (Settings::*change)()) {
    // The y given is that of the text line; the slider sits 80 lower. A row at -1025 thus has its
    // slider at -1105, and the next row can start at -1225.
    Text& label = Label(card, std::string(name) + "Label", text, 38.f, Palette::White, FontStyle::Bold, At::TopLeft,
                        {260.f, y}, {440.f, 60.f});
    label.alignment = Engine::TextAnchor::MiddleLeft;
    Text& value = Label(card, std::string(name) + "Value", "", 36.f, Palette::Cyan, FontStyle::Bold, At::TopRight,
                        {-150.f, y}, {220.f, 60.f});
    value.alignment = Engine::TextAnchor::MiddleRight;
    valueText = RefTo(value);
    Engine::Slider& slider =
        NeonSlider(card, name, At::Top, {0.f, y - 80.f}, 740.f, Palette::Cyan, Palette::CyanDeep);
    slider.SetMinValue(lo);
    slider.SetMaxValue(hi);
    slider.onValueChanged.AddListener([ref = Engine::Ref<Settings>(s), change](float) {
        if (Settings* t = ref.Get()) (t->*change)();
    });
    // The script name is built from the row name, so "KeySpeed" becomes "KeySpeedSlider".
    Engine::NameControl(slider.gameObject(), std::string(name) + "Slider");
    return slider;
}

// Fills the second overlay from top to bottom: colour vision with its preview, reduced flashing,
// text size, then aim speeds. The card is 1720 high in a canvas of 1920, so a further section
// needs the fixed offsets below to be reworked.
void BuildAccessPanel(SceneObject& canvas, Settings& s) {
    SceneObject& panel = Fill(canvas, "AccessPanel");
    Panel(panel, Palette::Night.WithAlpha(0.86f), Color::Hex(0x1a0a3a).WithAlpha(0.86f), 0.f);
    panel.AddComponent<Engine::CanvasGroup>();
    SceneObject& card = Node(panel, "Card", At::Center, {}, {940.f, 1720.f});
    Panel(card, Palette::NavyLight.WithAlpha(0.98f), Palette::Night.WithAlpha(0.98f), 56.f);
    Outline(card, Palette::Cyan.WithAlpha(0.85f), 4.f, 56.f);
    Text& title = Label(card, "Title", "ACCESSIBILITY", 70.f, Palette::White, FontStyle::Bold, At::Top,
                        {0.f, -95.f}, {860.f, 100.f});
    title.outlineWidth = 3.f;
    title.outlineColor = Palette::CyanDeep;

    PanelSection(card, "COLOUR VISION", -185.f);
    // The labels, marks and script names go by the same position, and that position is what
    // ChooseVision receives: 0 for OFF up to 3 for TRITAN.
    ChoiceRow<4>(card, "Vision", {"OFF", "DEUTAN", "PROTAN", "TRITAN"}, -265.f, 860.f, s, &Settings::ChooseVision,
                 s.visionMarks, {"visionOffBtn", "visionDeutanBtn", "visionProtanBtn", "visionTritanBtn"});
    Text& hint = Label(card, "VisionHint", "", 30.f, Palette::Soft, FontStyle::Regular, At::Top, {0.f, -355.f},
                       {860.f, 46.f});
    hint.overflow = Engine::TextOverflow::Shrink;
    // The hint is built empty, and Settings gets the reference through which its text can be set.
    s.visionHint = RefTo(hint);
    // The judgement colours as the palette shows them.
    SceneObject& preview = Node(card, "Preview", At::Top, {0.f, -440.f}, {860.f, 90.f});
    constexpr std::array<const char*, 4> kWords{"PERFECT", "GREAT", "GOOD", "MISS"};
    // Matches kWords position by position; a chip whose two entries differ would show one
    // judgement's word in another's colour.
    constexpr std::array<Access::Meaning, 4> kMeanings{Access::Meaning::Perfect, Access::Meaning::Great,
                                                       Access::Meaning::Good, Access::Meaning::Miss};
    MeaningTint& tint = MeaningTint::On(preview);
    for (size_t i = 0; i < 4; ++i) {
        const float x = (static_cast<float>(i) - 1.5f) * 215.f;
        SceneObject& chip = Node(preview, kWords[i], At::Center, {x, 0.f}, {200.f, 80.f});
        Image& face = Panel(chip, Palette::Night.WithAlpha(0.8f), std::nullopt, 24.f);
        face.raycastTarget = false;
        Image& rim = Outline(chip, Palette::White, 3.f, 24.f);
        Text& word = Label(chip, "Word", kWords[i], 32.f, Palette::White, FontStyle::Bold, At::Center, {0.f, 1.f},
                           {184.f, 60.f});
        word.overflow = Engine::TextOverflow::Shrink;
        // Both the rim and the word are registered, so they take the same meaning's colour in
        // place of the white they are built with. The chip's face is left out and stays dark.
        tint.Add(rim, kMeanings[i]).Add(word, kMeanings[i]);
    }

    // Laid out by hand because this card's rows have no icon: the label starts at 300 - 260 = 40,
    // in line with the speed rows, where RowLabel would start it at 150.
    Text& flashLabel = Label(card, "ReduceFlashingLabel", "Reduce flashing", 40.f, Palette::White, FontStyle::Bold,
                             At::TopLeft, {300.f, -570.f}, {520.f, 70.f});
    flashLabel.alignment = Engine::TextAnchor::MiddleLeft;
    Engine::Toggle& flashing = Switch(card, "ReduceFlashing", At::TopRight, {-125.f, -570.f});
    flashing.onValueChanged.AddListener([ref = Engine::Ref<Settings>(s)](bool) {
        Settings* t = ref.Get();
        if (!t) return;
        if (t->audioManager) t->audioManager->SoundPlayOneShot(0);
        t->TurnReduceFlashing();
    });
    Engine::NameControl(flashing.gameObject(), "reduceFlashingBtn");
    s.reduceFlashingButton = RefTo(flashing);
    Label(card, "ReduceFlashingHint", "Fewer, softer flashes; a border pulse on a miss", 28.f, Palette::Soft,
          FontStyle::Regular, At::Top, {0.f, -645.f}, {860.f, 44.f})
        .overflow = Engine::TextOverflow::Shrink;

    PanelSection(card, "TEXT SIZE", -745.f);
    ChoiceRow<3>(card, "TextSize", {"100 %", "125 %", "150 %"}, -825.f, 780.f, s, &Settings::ChooseTextSize,
                 s.textSizeMarks, {"textSize100Btn", "textSize125Btn", "textSize150Btn"});

    PanelSection(card, "KEYS AND GAMEPAD", -945.f);
    // The limits in Settings are seconds to cross the lane, but the slider runs in crossings per
    // second so that further right is faster. Taking the inverse swaps the ends: the longest time
    // gives the minimum. A time of 2 seconds, for example, stands at 0.5.
    s.keySpeedSlider = RefTo(SpeedRow(card, "KeySpeed", "Key aim speed", -1025.f, 1.f / Settings::kMaxKeyCrossSeconds,
                                      1.f / Settings::kMinKeyCrossSeconds, s, s.keySpeedText,
                                      &Settings::ChangeKeySpeed));
    // The stick's limits are already speeds, so they go to the slider in their own order, with no
    // inverse.
    s.stickSpeedSlider = RefTo(SpeedRow(card, "StickSpeed", "Stick aim speed", -1225.f, Settings::kMinStickSpeed,
                                        Settings::kMaxStickSpeed, s, s.stickSpeedText, &Settings::ChangeStickSpeed));
    Label(card, "SpeedHint", "Key: time to cross the lane. Stick: lanes a second.", 28.f, Palette::Soft,
          FontStyle::Regular, At::Top, {0.f, -1400.f}, {860.f, 44.f})
        .overflow = Engine::TextOverflow::Shrink;

    Engine::Button& done = PillButton(card, "Close", "DONE", At::Bottom, {0.f, 120.f}, {460.f, 130.f},
                                      Looks::Primary, Bind(s, &Settings::PressCloseAccess));
    Engine::NameControl(done.gameObject(), "accessDoneBtn");
    Engine::NamePanel(panel, "accessPanel");
    // Back presses this panel's own DONE, so closing always runs PressCloseAccess.
    Engine::BackHandler::Presses(panel, done);
    panel.SetActive(false);
    s.accessPanel = RefTo(panel);
}

}  // namespace

Settings& BuildSettings() {
    // A later call builds nothing and returns the Settings that already exists, so callers can use
    // this function to fetch it as well.
    if (auto* existing = Engine::SceneManager::FindObjectOfType<Settings>(true)) return *existing;
    SceneObject& root = SceneObject::Create("Settings");
    // The root stays inactive until the panels are built, so Settings is first activated with its
    // panel references filled in.
    root.SetActive(false);
    auto& settings = root.AddComponent<Settings>();
    SceneObject& canvasObj = root.CreateChild("SettingsCanvas");
    auto& canvas = canvasObj.AddComponent<Engine::Canvas>();
    // Sizes and offsets in the two panels are in these reference units, not in screen pixels.
    canvas.referenceResolution = {1080.f, 1920.f};
    canvas.sortingOrder = kSettingsSortingOrder;
    BuildSensitivePanel(canvasObj, settings);
    BuildAccessPanel(canvasObj, settings);
    // Turning the root on does not open the panels: each was switched off by its own flag, which
    // this leaves alone.
    root.SetActive(true);
    return settings;
}

// Puts three cards into the caller's panel and points the fields of s at the new widgets. Calling
// it with another panel builds a second set and moves those references over to it, so s then
// follows the latest tab. The s passed in would normally be the one BuildSettings returns.
void BuildSettingsTab(SceneObject& panel, Settings& s) {
    // Heading cards down the tab: audio, play, and the game's other buttons.
    SceneObject& audio = Card(panel, "AudioCard", 0.f, 650.f, Palette::Cyan);
    Icon(audio, "Icon", "images/ui_tab_settings", At::TopLeft, {76.f, -55.f}, {48.f, 48.f}, Palette::Cyan);
    SectionTitle(audio, "AUDIO", Palette::Cyan);
    Icon(audio, "MusicIcon", "images/ui_tab_songs", At::TopLeft, {90.f, -145.f}, {60.f, 60.f}, Palette::Soft);
    // Icon, label and switch of a row are given the same y, and the volume slider follows 95
    // below; a moved row needs these numbers changed together.
    s.musicButton = RefTo(SwitchRow(audio, "Music", "Music", -145.f, s, &Settings::TurnMusic));
    s.musicSlider = RefTo(VolumeRow(audio, "MusicVolume", -240.f, s, s.musicVolumeText, &Settings::ChangeMusicVolume));
    Icon(audio, "SoundIcon", "images/ui_sound", At::TopLeft, {90.f, -350.f}, {60.f, 60.f}, Palette::Soft);
    s.soundButton = RefTo(SwitchRow(audio, "Sound", "Sound effects", -350.f, s, &Settings::TurnSound));
    s.soundSlider = RefTo(VolumeRow(audio, "SoundVolume", -445.f, s, s.soundVolumeText, &Settings::ChangeSoundVolume));
    Icon(audio, "VibrationIcon", "images/ui_vibration", At::TopLeft, {90.f, -560.f}, {60.f, 60.f}, Palette::Soft);
    s.vibrationButton = RefTo(SwitchRow(audio, "Vibration", "Vibration", -560.f, s, &Settings::TurnVibration));

    SceneObject& play = Card(panel, "PlayCard", 670.f, 500.f, Palette::Magenta);
    Icon(play, "Icon", "images/ui_crosshair", At::TopLeft, {76.f, -55.f}, {52.f, 52.f}, Palette::Magenta);
    SectionTitle(play, "PLAY", Palette::Magenta);
    // Filled in by EntryRow through the pointer, so that the row can show the current value
    // without its panel being open.
    Text* sensitiveValue = nullptr;
    EntryRow(play, "Sensitivity", "Aiming sensitivity", -150.f, Palette::Magenta,
             Bind(s, &Settings::PressSensitive), &sensitiveValue);
    EntryRow(play, "Calibration", "Calibrate audio delay", -280.f, Palette::Magenta,
             Bind(s, &Settings::PressMusicAdjustment));
    if (sensitiveValue) s.sensitiveSummary = RefTo(*sensitiveValue);
    Text* accessValue = nullptr;
    Engine::Button& access = EntryRow(play, "Accessibility", "Accessibility", -410.f, Palette::Magenta,
                                      Bind(s, &Settings::PressAccess), &accessValue);
    Engine::NameControl(access.gameObject(), "accessibilityBtn");
    if (accessValue) {
        // Room for "Tritan  150 %" beside the label.
        // Its right edge stays where the row's values end, left of the chevron.
        Engine::RectTransform& rt = accessValue->rectTransform();
        // Widening from 200 to 300 moves the centre by half the difference: -160 + 100 and -210 +
        // 150 both put the right edge at -60.
        rt.sizeDelta.x = 300.f;
        rt.anchoredPosition.x = -210.f;
        accessValue->overflow = Engine::TextOverflow::Shrink;
        s.accessSummary = RefTo(*accessValue);
    }
    if (Engine::SceneObject* label = access.gameObject().Find("Label")) {
        Engine::RectTransform& rt = Engine::RectTransform::Of(*label);
        // Narrowed to make way for the wider value: the label now ends at 430 in the 920 wide row,
        // and the value starts at 560. The centre moves too, since 290 - 260 and 230 - 200 both
        // give a left edge of 30.
        rt.sizeDelta.x = 400.f;
        rt.anchoredPosition.x = 230.f;  // the same left edge as the other rows' labels
    }

    SceneObject& more = Card(panel, "MoreCard", 1190.f, 220.f, Palette::Gold);
    // Three pills of 290 with centres 320 apart leave gaps of 30 and reach 465 to either side,
    // inside the 1000 wide card.
    PillButton(more, "Rate", "\u2605 RATE", At::Center, {-320.f, 0.f}, {290.f, 116.f}, Looks::Reward,
               Bind(s, &Settings::PressRate));
    PillButton(more, "MoreGames", "MORE GAMES", At::Center, {0.f, 0.f}, {290.f, 116.f}, Looks::Quiet,
               Bind(s, &Settings::GetApp));
    PillButton(more, "Share", "SHARE", At::Center, {320.f, 0.f}, {290.f, 116.f}, Looks::Hot,
               Bind(s, &Settings::Share));
    // These two get their script names here, as they have no entry in the table that
    // NameSettingsControls uses.
    if (SceneObject* b = more.Find("MoreGames")) Engine::NameControl(*b, "moreAppsBtn");
    if (SceneObject* b = more.Find("Share")) Engine::NameControl(*b, "shareBtn");

    panel.AddComponent<CheckSetting>();
    // Has to follow the cards, since it looks the controls up by path and would only log warnings
    // on an empty tab.
    NameSettingsControls(panel);
    // Comes last because the references to the tab's widgets are set only by the lines above;
    // called earlier, it would find them unset or pointing at a previous tab.
    s.ShowState();
}
