/*
 * Builds and runs the pop-up that shows the reward calendar. Build creates the whole object tree
 * once, hidden, and keeps references to the parts that change; Show refreshes the calendar and
 * plays the opening animation. Redraw derives each cell's state from the calendar and repaints it,
 * while Update keeps the countdown going and redraws when the day turns. The panel never claims
 * anything itself: the claim button only calls onClaim.
 */
#include "platform/sdk/daily_rewards/daily_rewards_panel.h"

#include <fmt/format.h>

#include "platform/core/scene_object.h"
#include "platform/sdk/daily_rewards/daily_rewards.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace DailyRewardsKit {

using Engine::Color;
using Engine::Image;
using Engine::SceneObject;
using Engine::Text;
using Engine::Vector2;

namespace {

constexpr Vector2 kCenter{0.5f, 0.5f};
constexpr Vector2 kTop{0.5f, 1.f};
constexpr Vector2 kBottom{0.5f, 0.f};
constexpr Vector2 kTopRight{1.f, 1.f};

// Both anchors are the same point and the pivot is the middle, so position is the offset of the
// node's centre from that point of the parent. Under kTop a negative y goes down into the parent;
// under kBottom a positive y goes up.
SceneObject& Node(SceneObject& parent, std::string_view name, Vector2 anchor, Vector2 position, Vector2 size) {
    SceneObject& obj = parent.CreateChild(name);
    auto& rt = Engine::RectTransform::Of(obj);
    rt.SetAnchors(anchor, anchor);
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return obj;
}

SceneObject& Fill(SceneObject& parent, std::string_view name) {
    SceneObject& obj = parent.CreateChild(name);
    Engine::RectTransform::Of(obj).Stretch();
    return obj;
}

// Without a bottom colour the image keeps the single colour top.
Image& Shape(SceneObject& obj, Color top, std::optional<Color> bottom, float radius,
             Engine::ImageShape shape = Engine::ImageShape::RoundedRect) {
    auto& image = obj.AddComponent<Image>();
    image.shape = shape;
    image.cornerRadius = radius;
    image.color = top;
    image.bottomColor = bottom;
    return image;
}

// Adds a child stretched over the parent and drawn as an outline. It takes no touches, so it
// cannot steal a press from a button it surrounds.
Image& Ring(SceneObject& parent, Color color, float width, float radius) {
    Image& ring = Shape(Fill(parent, "Edge"), color, std::nullopt, radius);
    ring.outlineWidth = width;
    ring.raycastTarget = false;
    return ring;
}

// The size is the caller's to choose and should exceed the shape it surrounds, so that the soft
// edge shows around it.
Image& Halo(SceneObject& parent, Vector2 anchor, Vector2 position, Vector2 size, Color color, float radius) {
    Image& glow = Shape(Node(parent, "Glow", anchor, position, size), color, std::nullopt, radius);
    glow.softness = 46.f;
    glow.blendMode = Engine::BlendMode::Additive;
    glow.raycastTarget = false;
    return glow;
}

Text& Label(SceneObject& parent, std::string_view name, std::string_view text, float size, Color color,
            Engine::FontStyle style, Vector2 anchor, Vector2 position, Vector2 box) {
    Text& label = Node(parent, name, anchor, position, box).AddComponent<Text>();
    label.text = std::string(text);
    label.fontSize = size;
    label.color = color;
    label.fontStyle = style;
    return label;
}

Image& Coin(SceneObject& parent, const PanelTheme& theme, Vector2 position, float size) {
    SceneObject& obj = Node(parent, "Coin", kCenter, position, {size, size});
    Image& coin = obj.AddComponent<Image>();
    coin.raycastTarget = false;
    coin.preserveAspect = true;
    // Without a picture in the theme, the coin is a plain circle in the theme's own colours, so a
    // theme needs no image asset.
    if (!theme.coinPicture.empty()) {
        coin.sprite = Engine::Sprite::Load(theme.coinPicture);
    } else {
        coin.shape = Engine::ImageShape::Circle;
        coin.color = theme.amount;
        coin.bottomColor = theme.buttonBottom;
    }
    return coin;
}

// Hours are not wrapped at a day: 86400 gives "24:00:00", which is what the countdown shows
// exactly at midnight. Negative input shows as zero.
std::string Clock(int64_t seconds) {
    seconds = std::max<int64_t>(0, seconds);
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

}  // namespace

// The number of cells and their coin amounts are read once here, so the calendar must be loaded
// first. Its address is kept, so it must also outlive the panel.
DailyRewardsPanel& DailyRewardsPanel::Build(SceneObject& parent, DailyRewards& calendar, const PanelTheme& theme) {
    SceneObject& panel = Fill(parent, "DailyRewardsPanel");
    // The veil takes every touch meant for what lies beneath.
    Shape(panel, theme.veil, theme.veil.WithAlpha(std::min(1.f, theme.veil.a + 0.08f)), 0.f,
          Engine::ImageShape::Rectangle);
    panel.AddComponent<Engine::CanvasGroup>();
    auto& self = panel.AddComponent<DailyRewardsPanel>();
    self.calendar = &calendar;
    self.theme = theme;
    // Show, Hide and IsShown work through this reference and do nothing, or give false, once the
    // panel object is gone.
    self.root = Engine::Ref<SceneObject>(panel);

    const Vector2 cardSize{960.f, 1360.f};
    Halo(panel, kCenter, {0.f, 0.f}, cardSize + Vector2{140.f, 140.f}, theme.rim.WithAlpha(0.25f), 120.f);
    SceneObject& card = Node(panel, "Card", kCenter, {0.f, 0.f}, cardSize);
    Shape(card, theme.cardTop.WithAlpha(0.98f), theme.cardBottom.WithAlpha(0.98f), theme.cornerRadius);
    Ring(card, theme.rim.WithAlpha(0.85f), 4.f, theme.cornerRadius);

    Text& title = Label(card, "Title", "DAILY REWARD", 84.f, theme.text, Engine::FontStyle::Bold, kTop,
                        {0.f, -130.f}, {880.f, 120.f});
    title.outlineWidth = 3.f;
    title.outlineColor = theme.buttonBottom;
    title.shadowOffset = {0.f, -6.f};
    title.shadowColor = theme.rim.WithAlpha(0.45f);
    // Left empty here; Redraw writes the text, and Show calls that before the panel can be seen.
    self.subtitle = Engine::Ref<Text>(Label(card, "Subtitle", "", 36.f, theme.softText, Engine::FontStyle::Regular,
                                            kTop, {0.f, -222.f}, {860.f, 56.f}));

    // Days 1 to 6 in two rows of three, the last day as a wide cell under them.
    const int days = calendar.DayCount();
    const Vector2 cellSize{268.f, 280.f};
    for (int d = 1; d <= days; ++d) {
        // A calendar of one day keeps the ordinary cell; the wide one is used only when other days
        // stand above it.
        const bool last = d == days && days > 1;
        const int i = d - 1;
        // The wide cell spans the three columns exactly: two steps of 290 plus one cell of 268
        // make 848.
        const Vector2 size = last ? Vector2{848.f, 230.f} : cellSize;
        const float x = last ? 0.f : (static_cast<float>(i % 3) - 1.f) * 290.f;
        // Row centres lie at -440 and -740, so the second row ends at -880; the wide cell, 230
        // high around -1012, starts at -897. A change to a cell's height or the row step must keep
        // that gap.
        const float y = last ? -1012.f : -440.f - static_cast<float>(i / 3) * 300.f;
        SceneObject& obj = Node(card, fmt::format("Day{}", d), kTop, {x, y}, size);
        Cell cell;
        // 70 larger than the cell both ways, so the glow reaches 35 beyond each side. Redraw shows
        // it for today's cell only.
        cell.glow = Engine::Ref<Image>(Halo(obj, kCenter, {}, size + Vector2{70.f, 70.f}, theme.today.WithAlpha(0.32f), 70.f));
        cell.face = Engine::Ref<Image>(Shape(obj, theme.cellTop, theme.cellBottom, 36.f));
        // The cell is for display only, so its face takes no touches.
        cell.face->raycastTarget = false;
        cell.edge = Engine::Ref<Image>(Ring(obj, theme.cellEdge.WithAlpha(0.6f), 3.f, 36.f));
        const float titleY = last ? 62.f : 98.f;
        cell.title = Engine::Ref<Text>(Label(obj, "Title", fmt::format("DAY {}", d), 38.f, theme.softText,
                                             Engine::FontStyle::Bold, kCenter, {last ? -250.f : 0.f, last ? 0.f : titleY},
                                             {260.f, 56.f}));
        const Reward reward = calendar.GetReward(d);
        if (last) {
            Coin(obj, theme, {20.f, 0.f}, 150.f);
            cell.amount = Engine::Ref<Text>(Label(obj, "Amount", fmt::format("+{}", reward.coins), 76.f, theme.amount,
                                                  Engine::FontStyle::Bold, kCenter, {250.f, 0.f}, {320.f, 100.f}));
        } else {
            Coin(obj, theme, {0.f, 8.f}, 110.f);
            cell.amount = Engine::Ref<Text>(Label(obj, "Amount", fmt::format("+{}", reward.coins), 50.f, theme.amount,
                                                  Engine::FontStyle::Bold, kCenter, {0.f, -92.f}, {240.f, 70.f}));
        }
        cell.amount->shadowOffset = {0.f, -3.f};
        cell.amount->shadowColor = Color::Black().WithAlpha(0.5f);
        // Claimed: a dim cover with a check mark.
        SceneObject& checkObj = Fill(obj, "Claimed");
        Image& cover = Shape(checkObj, theme.cardBottom.WithAlpha(0.62f), std::nullopt, 36.f);
        cover.raycastTarget = false;
        SceneObject& mark = Node(checkObj, "Mark", kCenter, {0.f, 0.f}, {118.f, 118.f});
        Image& disc = Shape(mark, theme.claimed, theme.claimed.WithAlpha(0.75f), 0.f, Engine::ImageShape::Circle);
        disc.raycastTarget = false;
        Label(mark, "Glyph", "\u2713", 80.f, theme.text, Engine::FontStyle::Bold, kCenter, {0.f, 2.f}, {118.f, 118.f});
        // The cover sits on the "Claimed" object itself, so switching that object in Redraw hides
        // or shows the check mark along with it.
        cell.check = Engine::Ref<Image>(cover);
        // Today: a tag on the cell's top edge.
        SceneObject& tag = Node(obj, "Today", kTop, {0.f, 0.f}, {180.f, 52.f});
        Shape(tag, theme.today, theme.today.WithAlpha(0.8f), 26.f).raycastTarget = false;
        Label(tag, "Label", "TODAY", 30.f, theme.buttonLabel, Engine::FontStyle::Bold, kCenter, {0.f, 1.f},
              {180.f, 52.f});
        cell.tag = Engine::Ref<SceneObject>(tag);
        // Cells are added in day order, so day d is at index d - 1; StateOf and Redraw rely on
        // that.
        self.cells.push_back(cell);
    }

    SceneObject& buttonObj = Node(card, "Claim", kBottom, {0.f, 130.f}, {600.f, 140.f});
    self.claimHalo = Engine::Ref<Image>(Halo(buttonObj, kCenter, {}, {680.f, 220.f}, theme.buttonTop.WithAlpha(0.45f), 100.f));
    Image& face = Shape(buttonObj, theme.buttonTop, theme.buttonBottom, 70.f, Engine::ImageShape::Circle);
    SceneObject& sheen = Node(buttonObj, "Sheen", kTop, {0.f, -34.f}, {480.f, 40.f});
    Shape(sheen, Color::White().WithAlpha(0.22f), std::nullopt, 20.f, Engine::ImageShape::Circle).raycastTarget = false;
    self.claimLabel = Engine::Ref<Text>(Label(buttonObj, "Label", "CLAIM", 56.f, theme.buttonLabel,
                                              Engine::FontStyle::Bold, kCenter, {0.f, 2.f}, {580.f, 120.f}));
    auto& claim = buttonObj.AddComponent<Engine::Button>();
    // The button tints this face, while Redraw sets the face's own colours for the ready and
    // waiting looks.
    claim.targetGraphic = Engine::Ref<Engine::Graphic>(face);
    // The waiting look is drawn by the panel itself, not by a grey disabled tint.
    claim.colors.disabledColor = Color::White();
    // The click handlers hold a reference rather than a bare pointer and test it at each press, so
    // a press after the panel is gone does nothing.
    Engine::Ref<DailyRewardsPanel> ref(self);
    claim.onClick.AddListener([ref] {
        if (DailyRewardsPanel* p = ref.Get()) p->PressClaim();
    });
    self.claimButton = Engine::Ref<Engine::Button>(claim);
    self.claimFace = Engine::Ref<Image>(face);

    SceneObject& closeObj = Node(card, "Close", kTopRight, {-72.f, -72.f}, {96.f, 96.f});
    Image& closeFace = Shape(closeObj, theme.cellTop, theme.cellBottom, 0.f, Engine::ImageShape::Circle);
    Ring(closeObj, theme.cellEdge.WithAlpha(0.8f), 3.f, 48.f).shape = Engine::ImageShape::Circle;
    Label(closeObj, "Glyph", "\u2715", 48.f, theme.softText, Engine::FontStyle::Bold, kCenter, {0.f, 2.f},
          {96.f, 96.f});
    auto& close = closeObj.AddComponent<Engine::Button>();
    close.targetGraphic = Engine::Ref<Engine::Graphic>(closeFace);
    close.onClick.AddListener([ref] {
        if (DailyRewardsPanel* p = ref.Get()) p->PressClose();
    });
    self.closeButton = Engine::Ref<Engine::Button>(close);

    // Starts hidden. Show plays its opening animation only when it finds the panel inactive.
    panel.SetActive(false);
    return self;
}

// Reads the calendar afresh, since the day may have changed while the panel was hidden. On a panel
// already open it only repaints, so a second call does not restart the animation.
void DailyRewardsPanel::Show() {
    if (calendar) calendar->CheckRewards();
    Redraw();
    if (!root || root->activeSelf()) return;
    root->SetActive(true);
    if (auto* group = root->GetComponent<Engine::CanvasGroup>()) {
        // The start values are set before the tweens begin: the panel fades in from clear while
        // the card grows from 0.86 to full size, with OutBack carrying it slightly past before it
        // settles.
        group->alpha = 0.f;
        Engine::UiTweens::Fade(*group, 1.f, 0.2f).SetUpdate(true);
    }
    if (SceneObject* card = root->Find("Card")) {
        card->transform().localScale = {0.86f, 0.86f, 1.f};
        Engine::UiTweens::Scale(Engine::RectTransform::Of(*card), {1.f, 1.f, 1.f}, 0.32f).SetEase(Engine::Ease::OutBack).SetUpdate(true);
    }
}

void DailyRewardsPanel::Hide() {
    if (root) root->SetActive(false);
}

// Also false when a parent is inactive, unlike the activeSelf test in Show, which looks at the
// panel's own switch.
bool DailyRewardsPanel::IsShown() const {
    return root && root->activeInHierarchy();
}

// The onClaim handler has to make the claim and have the panel redrawn. Until then the cells keep
// their old look, because Update changes only the button's text.
void DailyRewardsPanel::PressClaim() {
    if (onButtonSound) onButtonSound();
    if (onClaim) onClaim();
}

void DailyRewardsPanel::PressClose() {
    if (onButtonSound) onButtonSound();
    Hide();
}

// Gives the state from the last Redraw, not a fresh reading of the calendar; a day outside the
// cells counts as Future.
DailyRewardsPanel::CellState DailyRewardsPanel::StateOf(int day) const {
    if (day < 1 || day > static_cast<int>(cells.size())) return CellState::Future;
    return cells[static_cast<size_t>(day - 1)].state;
}

Engine::Button* DailyRewardsPanel::ClaimButton() const { return claimButton.Get(); }
Engine::Button* DailyRewardsPanel::CloseButton() const { return closeButton.Get(); }
std::string DailyRewardsPanel::ButtonText() const { return claimLabel ? claimLabel->text : std::string(); }

void DailyRewardsPanel::Redraw() {
    if (!calendar) return;
    const bool claimable = calendar->IsClaimable();
    const int current = calendar->CurrentDay();
    for (size_t i = 0; i < cells.size(); ++i) {
        Cell& cell = cells[i];
        const int day = static_cast<int>(i) + 1;
        // Claimed this week: every day before today's, and today's once it is taken.
        if (claimable)
            cell.state = day < current ? CellState::Claimed : day == current ? CellState::Today : CellState::Future;
        else
            cell.state = day <= current ? CellState::Claimed : day == current + 1 ? CellState::Waiting
                                                                                 : CellState::Future;
        const bool today = cell.state == CellState::Today;
        const bool claimed = cell.state == CellState::Claimed;
        if (cell.glow) cell.glow->gameObject().SetActive(today);
        if (cell.check) cell.check->gameObject().SetActive(claimed);
        if (cell.tag) cell.tag->SetActive(today);
        if (cell.face) {
            // Today's face is the usual top colour moved 22 percent towards the highlight, so it
            // stands out without losing the theme.
            cell.face->color = today ? Engine::Color::Lerp(theme.cellTop, theme.today, 0.22f) : theme.cellTop;
            cell.face->bottomColor = today ? theme.cellTop : theme.cellBottom;
        }
        if (cell.edge) {
            cell.edge->color = today ? theme.today : cell.state == CellState::Waiting ? theme.rim.WithAlpha(0.7f)
                                                                                        : theme.cellEdge.WithAlpha(0.55f);
            cell.edge->outlineWidth = today ? 6.f : 3.f;
        }
        if (cell.title) cell.title->color = today ? theme.text : theme.softText;
    }
    // Blocks presses while nothing can be claimed; ClaimPrize refuses them as well, so this is not
    // the only guard.
    if (claimButton) claimButton->interactable = claimable;
    if (claimFace) {
        claimFace->color = claimable ? theme.buttonTop : theme.waitingButton;
        claimFace->bottomColor = claimable ? theme.buttonBottom : theme.cellBottom;
    }
    if (claimLabel) claimLabel->color = claimable ? theme.buttonLabel : theme.softText;
    if (claimHalo) claimHalo->gameObject().SetActive(claimable);
    if (subtitle)
        subtitle->text = claimable ? fmt::format("Day {} is ready: +{} coins", current, calendar->GetReward(current).coins)
                                   : "Come back tomorrow for the next reward";
    // No countdown value is negative, so -1 forces ShowCountdown to write the label even if the
    // same second was shown before. It also holds off the day-turn test in Update until a new
    // value is on screen.
    shownSeconds = -1;
    ShowCountdown();
}

void DailyRewardsPanel::ShowCountdown() {
    if (!calendar || !claimLabel) return;
    if (calendar->IsClaimable()) {
        claimLabel->text = "CLAIM";
        return;
    }
    const int64_t left = calendar->SecondsToNextDay();
    // Called again and again by Update, so the text is rebuilt only when the second changes.
    if (left == shownSeconds) return;
    shownSeconds = left;
    claimLabel->text = "NEXT IN " + Clock(left);
}

void DailyRewardsPanel::Update() {
    if (!calendar || calendar->IsClaimable()) return;
    // The day turns while the panel is open: the next reward becomes claimable in front of the player.
    const int64_t left = calendar->SecondsToNextDay();
    // The countdown normally falls, but at midnight it leaps from about 1 to 86400, and that rise
    // marks the new day. The extra 1 lets the clock slip back a second without a needless check. A
    // larger step back also lands here, and CheckRewards then decides what can be claimed.
    if (shownSeconds >= 0 && left > shownSeconds + 1) {
        calendar->CheckRewards();
        // Sets shownSeconds anew, so one jump leads to one check and not to one on each later
        // call.
        Redraw();
        return;
    }
    ShowCountdown();
}

}  // namespace DailyRewardsKit
