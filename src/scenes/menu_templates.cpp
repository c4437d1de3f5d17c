/*
 * Builds a song entry of the menu's lists as a tree of objects, and stores references to the parts
 * that change later in the Song component on its root. SongEntry and BuildFeaturedEntry set the
 * root's rectangle and then share BuildEntry, handing it a different EntryLook and caption.
 * BuildEntry adds the Song before anything else, because the builders it calls write their
 * references into it and bind their buttons to it. Texts and prices are placeholders at this
 * point. Controls that exclude each other share one place and some of them start visible together,
 * so the entry's state has to be applied after the build.
 */
#include "scenes/menu_templates.h"

#include <algorithm>
#include <array>
#include <string>

#include "menus/equalizer_bars.h"
#include "menus/song.h"
#include "platform/core/scene_object.h"
#include "platform/render/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "play_screen/hud_widgets.h"

using namespace HudWidgets;
using Engine::Color;
using Engine::FontStyle;
using Engine::Image;
using Engine::SceneObject;
using Engine::Text;
using Engine::Vector2;

namespace MenuTemplates {
namespace {

constexpr const char* kStar = "images/ui_star";
constexpr const char* kHeart = "images/ui_heart";
constexpr const char* kCoin = "images/ui_coin";

// Sizes of one kind of entry, in canvas units.
struct EntryLook {
    Vector2 size;
    // Margin between the card's left edge and the cover, and at the right edge beside the buttons.
    // A row's cover of 168 in a height of 200 leaves the same 16 above and below it.
    float pad;
    // Side of the square cover; the level chip and the play and pause discs are sized as fractions
    // of it.
    float cover;
    // 0: no caption line.
    float captionSize;
    // Line heights and the downward steps in BuildEntry are multiples of the font sizes, so larger
    // type moves the lines below it. A row's stars hang from the bottom edge instead, so there
    // larger type eats into the space above them.
    float titleSize;
    float authorSize;
    float starSize;
    float starGap;
    // Step from the left edge of one mode's group to the next, not the space between them: a row's
    // groups are 92 wide at a step of 134, which leaves 42 free.
    float groupGap;
    // The play and buy-with-coins pill.
    Vector2 primary;
    // The favourite and buy-by-video buttons.
    float round;
    // The top entry puts its buttons under the text; a row puts them at its right end.
    bool actionsBelow;
};

// Across a row, 16 of margin, 168 of cover, 28 of space, 422 of text, 14 of space, 316 of buttons
// and 16 of margin make up the 980. The values follow the field order of EntryLook, so a new field
// needs its value at the same position here and in kFeatured.
constexpr EntryLook kRow{
    {kEntryWidth, kEntryHeight}, 16.f, 168.f, 0.f, 44.f, 31.f, 28.f, 4.f, 134.f, {210.f, 92.f}, 84.f, false};
// The text column and the buttons share the height: the stars end 253 units below the top and the
// buttons begin at 274 of the 400, so larger type has 21 units before the two meet.
constexpr EntryLook kFeatured{{kEntryWidth, kFeaturedHeight},
                              26.f,
                              300.f,
                              30.f,
                              62.f,
                              38.f,
                              34.f,
                              6.f,
                              172.f,
                              {270.f, 104.f},
                              100.f,
                              true};

// Earned stars wear the colour of their mode; stars still to earn are a faint outline of one.
constexpr Color kModeColor[3] = {Palette::Gold, Palette::Magenta, Palette::Cyan};
// Indexed by mode together with kModeColor and with the two arrays of pointers in BuildStars; the
// order has to be the same in all four. The names serve both as captions and as object names.
constexpr const char* kModeName[3] = {"NORMAL", "HARD", "ENDLESS"};

// For operations without arguments. Song::Play takes one and does not fit this pointer type, so
// BuildActions gives it a lambda of its own.
std::function<void()> Call(Song& song, void (Song::*operation)()) {
    return Bind(song, operation);
}

// Both anchors are one point, so the rectangle does not stretch with its parent and sizeDelta is
// its real size. The position is the pivot's offset from that point with y pointing up, so a place
// further down has a negative y.
void Rect(SceneObject& obj, Vector2 anchor, Vector2 pivot, Vector2 position, Vector2 size) {
    auto& rt = Engine::RectTransform::Of(obj);
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = pivot;
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
}

// An invisible rectangle that takes the touches of a whole area (a button over the cover).
Image& HitArea(SceneObject& obj) {
    Image& hit = obj.AddComponent<Image>();
    hit.color = Color::Clear();
    return hit;
}

// Ignores touches, so they fall through to the clear hit area that the caller lays under the disc.
Image& Circle(SceneObject& parent, std::string_view name, Vector2 position, float diameter, Color color) {
    Image& c = Panel(Node(parent, name, At::Center, position, {diameter, diameter}), color, std::nullopt,
                     diameter * 0.5f);
    c.shape = Engine::ImageShape::Circle;
    c.raycastTarget = false;
    return c;
}

// A padlock: a ring for the shackle over a rounded body; `left` is its left edge's middle.
void LockGlyph(SceneObject& parent, Vector2 left, float height, Color color) {
    // The glyph is 0.8 of its height wide, so its centre lies 0.4 of the height to the right of
    // `left`. The shackle takes the upper 0.62 and the body the lower 0.6; they overlap by 0.22 of
    // the height, which keeps them joined at any size.
    SceneObject& glyph =
        Node(parent, "LockGlyph", At::Left, left + Vector2{height * 0.4f, 0.f}, {height * 0.8f, height});
    Image& shackle =
        Panel(Node(glyph, "Shackle", At::Top, {0.f, -height * 0.31f}, {height * 0.52f, height * 0.62f}),
              color, std::nullopt, height * 0.26f);
    shackle.shape = Engine::ImageShape::Circle;
    shackle.outlineWidth = height * 0.11f;
    shackle.raycastTarget = false;
    Image& body = Panel(Node(glyph, "Body", At::Bottom, {0.f, height * 0.3f}, {height * 0.8f, height * 0.6f}),
                        color, std::nullopt, height * 0.12f);
    body.raycastTarget = false;
}

// A left-aligned line of text whose top edge is `top` below the parent's top.
Text& Line(SceneObject& parent, std::string_view name, float top, float height, float size, Color color,
           FontStyle style, float width) {
    // The label is placed by its centre, hence the halves. A row's title with top -24 and height
    // 57.2 gets its centre at -52.6. The text starts empty and is set later through the reference.
    Text& t = Label(parent, name, "", size, color, style, At::TopLeft, {width * 0.5f, top - height * 0.5f},
                    {width, height});
    t.alignment = Engine::TextAnchor::MiddleLeft;
    // A name of any length stays on its card.
    t.overflow = Engine::TextOverflow::Ellipsis;
    return t;
}

// The flag picks colours, corner radii and the extra shine; the geometry comes from look.size and
// from filling the root.
void BuildCard(SceneObject& root, Song& song, const EntryLook& look, bool featured) {
    // The preview decoration sits behind the card: a magenta halo and a rim just outside it.
    SceneObject& particle = Fill(root, "Particle");
    Glow(particle, "Halo", At::Center, {}, look.size + Vector2{70.f, 70.f}, Palette::Magenta.WithAlpha(0.5f));
    SceneObject& rim = particle.CreateChild("Rim");
    // Negative insets push the rim 4 units out on each side. Its radius of 38 is the row card's 34
    // plus those 4, so the corners of the two run parallel.
    Engine::RectTransform::Of(rim).Stretch(-4.f, -4.f, -4.f, -4.f);
    Image& rimImage = Panel(rim, Palette::Magenta, std::nullopt, 38.f);
    rimImage.outlineWidth = 4.f;
    rimImage.softness = 1.5f;
    rimImage.raycastTarget = false;
    // Halo and rim hang under one object, so a single switch through uiParticle shows or hides
    // both.
    particle.SetActive(false);
    song.uiParticle = Engine::Ref<SceneObject>(particle);

    SceneObject& card = Fill(root, "Card");
    if (featured) {
        Panel(card, Color::Hex(0x2c1f74, 0.95f), Palette::Night.WithAlpha(0.95f), 40.f);
        Glow(card, "Shine", At::TopRight, {-220.f, -100.f}, {420.f, 220.f}, Palette::Violet.WithAlpha(0.2f));
        Outline(card, Palette::Magenta.WithAlpha(0.6f), 3.f, 40.f);
    } else {
        Panel(card, Palette::NavyLight.WithAlpha(0.9f), Palette::Navy.WithAlpha(0.94f), 34.f);
        Outline(card, Palette::Violet.WithAlpha(0.45f), 2.f, 34.f);
    }
}

void BuildCover(SceneObject& root, Song& song, const EntryLook& look) {
    SceneObject& cover =
        Node(root, "Cover", At::Left, {look.pad + look.cover * 0.5f, 0.f}, {look.cover, look.cover});
    Image& picture = cover.AddComponent<Image>();
    picture.raycastTarget = false;
    song.songImage = Engine::Ref<Image>(picture);

    // The level chip sits in the cover's top-left corner, over the picture.
    const Vector2 chip{look.cover * 0.42f, look.cover * 0.2f};
    // Half the chip's size plus 4 places its outer edges 4 units inside the cover's corner. On a
    // row the chip is about 70.6 by 33.6.
    SceneObject& level = Node(cover, "Level", At::TopLeft, {chip.x * 0.5f + 4.f, -chip.y * 0.5f - 4.f}, chip);
    Image& chipFace = Panel(level, Palette::Night, std::nullopt, chip.y * 0.5f);
    chipFace.raycastTarget = false;
    song.levelChip = Engine::Ref<Image>(chipFace);
    Text& levelLabel = Label(level, "Text", "", chip.y * 0.62f, Palette::White, FontStyle::Bold, At::Center,
                             {0.f, 1.f}, chip);
    levelLabel.raycastTarget = false;
    song.levelText = Engine::Ref<Text>(levelLabel);

    const float disc = look.cover * 0.46f;
    // The button fills the whole cover, which gives a row a target of 168 units where the disc
    // alone is about 77. The clear image takes the touches, while the disc is the target graphic
    // so that a press shows on something visible.
    SceneObject& play = Fill(cover, "PlayMusic");
    Image& playHit = HitArea(play);
    (void)playHit;
    Image& playDisc = Circle(play, "Disc", {}, disc, Palette::Night.WithAlpha(0.6f));
    Outline(playDisc.gameObject(), Palette::White.WithAlpha(0.75f), 3.f, disc * 0.5f).shape =
        Engine::ImageShape::Circle;
    Label(play, "Glyph", "\u25B6", disc * 0.42f, Palette::White, FontStyle::Regular, At::Center,
          {disc * 0.05f, 0.f}, {disc, disc});
    auto& playButton = play.AddComponent<Engine::Button>();
    playButton.targetGraphic = Engine::Ref<Engine::Graphic>(playDisc);
    playButton.onClick.AddListener(Call(song, &Song::PlayMusic));
    song.playMusicButton = Engine::Ref<SceneObject>(play);

    // Covers the same area as PlayMusic and is built after it, inactive. The two must be switched
    // together: with both on they overlap, with both off the cover has no preview button.
    SceneObject& pause = Fill(cover, "PauseMusic");
    HitArea(pause);
    Glow(pause, "Halo", At::Center, {}, {disc * 1.7f, disc * 1.7f}, Palette::Magenta.WithAlpha(0.6f), true);
    Image& pauseDisc = Circle(pause, "Disc", {}, disc, Palette::Magenta.WithAlpha(0.95f));
    // Level bars: they say the preview is playing, and a tap stops it.
    SceneObject& meter = Node(pause, "Meter", At::Center, {}, {disc * 0.56f, disc * 0.46f});
    auto& bars = meter.AddComponent<EqualizerBars>();
    const int count = 4;
    const float barWidth = disc * 0.09f;
    for (int i = 0; i < count; ++i) {
        SceneObject& bar = Node(meter, "Bar", {0.f, 0.f}, {0.f, 0.f}, {barWidth, disc * 0.46f});
        // Replaces the centred placement from Node with a pivot on the bottom edge, so a change of
        // height leaves the bar's foot in place. The centres split the meter into four equal
        // parts: on a row it is about 43.3 wide, which puts them near 5.4, 16.2, 27.1 and 37.9.
        Rect(bar, {0.f, 0.f}, {0.5f, 0.f}, {disc * 0.56f * (static_cast<float>(i) + 0.5f) / count, 0.f},
             {barWidth, disc * 0.46f});
        Panel(bar, Palette::White, std::nullopt, barWidth * 0.5f).raycastTarget = false;
        bars.bars.emplace_back(Engine::RectTransform::Of(bar));
    }
    auto& pauseButton = pause.AddComponent<Engine::Button>();
    pauseButton.targetGraphic = Engine::Ref<Engine::Graphic>(pauseDisc);
    pauseButton.onClick.AddListener(Call(song, &Song::PauseMusic));
    pause.SetActive(false);
    song.pauseMusicButton = Engine::Ref<SceneObject>(pause);
}

// The three star rows, from the left edge of info; `top` is their top edge below info's top.
void BuildStars(SceneObject& info, Song& song, const EntryLook& look, float top, float width) {
    const float groupWidth = 3.f * look.starSize + 2.f * look.starGap;
    // A caption of 0.8 star sizes, a gap of 0.15 and the star itself add up to 1.95, or 54.6 on a
    // row. BuildLockBadge and the row branch of BuildEntry repeat the factor 1.95, so the three
    // have to change together.
    const float height = look.starSize + look.starSize * 0.95f;
    SceneObject& starsObj =
        Node(info, "Stars", At::TopLeft, {width * 0.5f, top - height * 0.5f}, {width, height});
    // Pointers to the Song's own arrays, so the loop fills the component directly and not a copy.
    std::array<std::array<Engine::Ref<Image>, 3>*, 3> rows{&song.normalStar, &song.hardStar,
                                                           &song.endLessStar};
    std::array<std::array<ImageLook, 2>*, 3> looks{&song.normalStarSprite, &song.hardStarSprite,
                                                   &song.endlessStarSprite};
    for (int m = 0; m < 3; ++m) {
        SceneObject& group =
            Node(starsObj, kModeName[m], At::Left,
                 {look.groupGap * static_cast<float>(m) + groupWidth * 0.5f, 0.f}, {groupWidth, height});
        // The caption may be 40 units wider than its stars, as long as it stays under groupGap:
        // 132 of 134 on a row, 154 of 172 on the top entry.
        const Vector2 captionSize{groupWidth + 40.f, look.starSize * 0.8f};
        Text& caption =
            Label(group, "Mode", kModeName[m], look.starSize * 0.68f, kModeColor[m].WithAlpha(0.9f),
                  FontStyle::Bold, At::TopLeft, {captionSize.x * 0.5f, -captionSize.y * 0.5f}, captionSize);
        caption.alignment = Engine::TextAnchor::MiddleLeft;
        for (int k = 0; k < 3; ++k) {
            // The factor k - 1 spreads the stars around the group's middle; on a row they sit at
            // -32, 0 and 32.
            Image& star =
                Icon(group, "Star", kStar, At::Bottom,
                     {(look.starSize + look.starGap) * static_cast<float>(k - 1), look.starSize * 0.5f},
                     {look.starSize, look.starSize});
            (*rows[static_cast<size_t>(m)])[static_cast<size_t>(k)] = Engine::Ref<Image>(star);
        }
        // Look 0 is a star still to earn and look 1 an earned one: the same picture in another
        // colour. Neither is applied to the images here.
        const Engine::Sprite sprite = Engine::Sprite::Load(kStar);
        (*looks[static_cast<size_t>(m)])[0] = {sprite, Palette::White.WithAlpha(0.16f)};
        (*looks[static_cast<size_t>(m)])[1] = {sprite, kModeColor[m]};
    }
    song.stars = Engine::Ref<SceneObject>(starsObj);
}

// In place of the stars: `top` is its top edge below info's top.
void BuildLockBadge(SceneObject& info, Song& song, const EntryLook& look, float top) {
    // The badge is as high as the star block and gets the same top, so exchanging the two moves
    // nothing else. The caption's left edge is at 0.8 h + 16, which is 12 units past the lock,
    // whose own left edge is at 4.
    const float h = look.starSize * 1.15f;
    const Vector2 size{360.f, look.starSize * 1.95f};
    SceneObject& badge = Node(info, "Locked", At::TopLeft, {size.x * 0.5f, top - size.y * 0.5f}, size);
    LockGlyph(badge, {4.f, 0.f}, h, Palette::Soft.WithAlpha(0.8f));
    Text& caption = Label(badge, "Caption", "LOCKED", h * 0.78f, Palette::Soft.WithAlpha(0.8f),
                          FontStyle::Bold, At::Left, {h * 0.8f + 16.f + 150.f, 0.f}, {300.f, h});
    caption.alignment = Engine::TextAnchor::MiddleLeft;
    song.lockBadge = Engine::Ref<SceneObject>(badge);
}

void BuildHeart(SceneObject& parent, Song& song, float size) {
    // Two buttons fill one square: the grey heart calls Love, the magenta one UnLove. The second
    // starts inactive, so a new entry looks unmarked until its state is applied.
    SceneObject& love = Node(parent, "Love", At::Left, {size * 0.5f, 0.f}, {size, size});

    SceneObject& mark = Fill(love, "LoveBtn");
    Image& markFace = Panel(mark, Palette::NavyLight.WithAlpha(0.8f), std::nullopt, size * 0.5f);
    markFace.shape = Engine::ImageShape::Circle;
    Outline(mark, Palette::Soft.WithAlpha(0.35f), 2.f, size * 0.5f).shape = Engine::ImageShape::Circle;
    Icon(mark, "Heart", kHeart, At::Center, {0.f, -1.f}, {size * 0.5f, size * 0.5f},
         Palette::Soft.WithAlpha(0.6f));
    auto& markButton = mark.AddComponent<Engine::Button>();
    markButton.targetGraphic = Engine::Ref<Engine::Graphic>(markFace);
    markButton.onClick.AddListener(Call(song, &Song::Love));
    song.loveBtn = Engine::Ref<SceneObject>(mark);

    SceneObject& unmark = Fill(love, "UnloveButton");
    Glow(unmark, "Halo", At::Center, {}, {size * 1.6f, size * 1.6f}, Palette::Magenta.WithAlpha(0.45f), true);
    Image& unmarkFace = Panel(unmark, Palette::Magenta.WithAlpha(0.22f), std::nullopt, size * 0.5f);
    unmarkFace.shape = Engine::ImageShape::Circle;
    Outline(unmark, Palette::Magenta, 3.f, size * 0.5f).shape = Engine::ImageShape::Circle;
    Icon(unmark, "Heart", kHeart, At::Center, {0.f, -1.f}, {size * 0.54f, size * 0.54f}, Palette::Magenta);
    auto& unmarkButton = unmark.AddComponent<Engine::Button>();
    unmarkButton.targetGraphic = Engine::Ref<Engine::Graphic>(unmarkFace);
    unmarkButton.onClick.AddListener(Call(song, &Song::UnLove));
    unmark.SetActive(false);
    song.unloveButton = Engine::Ref<SceneObject>(unmark);

    song.love = Engine::Ref<SceneObject>(love);
}

void BuildActions(SceneObject& actions, Song& song, const EntryLook& look) {
    // The handler keeps a reference and resolves it at the moment of the tap, so a tap that finds
    // no Song does nothing.
    Engine::Ref<Song> target(song);
    Engine::Button& play = PillButton(actions, "Play", "PLAY", At::Right, {-look.primary.x * 0.5f, 0.f},
                                      look.primary, Looks::Primary, [target] {
                                          if (Song* s = target.Get()) s->Play(true);
                                      });
    auto& breathe = play.gameObject().AddComponent<Engine::Animator>();
    // Unscaled time keeps the pulse running while the game's time scale is zero.
    breathe.useUnscaledTime = true;
    breathe.AddClip("Play", Engine::AnimationClip::Pulse(0.035f, 1.6f));
    song.flash.emplace_back(breathe);
    song.playButton = Engine::Ref<SceneObject>(play.gameObject());

    BuildHeart(actions, song, look.round);

    const Vector2 p = look.primary;
    // The buy pill has the play pill's place and size, and the video button further down has the
    // heart's. This function leaves both pairs active, so one of them must be hidden before the
    // entry is usable.
    SceneObject& buy = Node(actions, "BuyByCoin", At::Right, {-p.x * 0.5f, 0.f}, p);
    SceneObject& faceObj = Fill(buy, "Face");
    Image& face = Panel(faceObj, Palette::Gold, Palette::GoldDeep, p.y * 0.5f);
    Outline(faceObj, Palette::White.WithAlpha(0.35f), 2.f, p.y * 0.5f);
    Icon(buy, "Coin", kCoin, At::Left, {10.f + (p.y - 22.f) * 0.5f, 0.f}, {p.y - 22.f, p.y - 22.f});
    // The width left for the price puts its box 10 units to the right of the coin whatever the
    // pill's size: on a row the coin spans 10 to 80 and the price 90 to 188 of the 210 units.
    const Vector2 priceSize{p.x - p.y - 20.f, p.y};
    Text& price = Label(buy, "Price", "0", p.y * 0.44f, Palette::Night, FontStyle::Bold, At::Right,
                        {-22.f - priceSize.x * 0.5f, 2.f}, priceSize);
    price.alignment = Engine::TextAnchor::MiddleRight;
    auto& buyButton = buy.AddComponent<Engine::Button>();
    buyButton.targetGraphic = Engine::Ref<Engine::Graphic>(face);
    buyButton.onClick.AddListener(Call(song, &Song::BuyByCoins));
    song.buyByCoin = Engine::Ref<SceneObject>(buy);
    song.buyByCoinFace = Engine::Ref<Image>(face);
    song.coinsText = Engine::Ref<Text>(price);
    // Top colour, bottom colour and text colour. The affordable set repeats the colours the pill
    // was just built with, so a change to one belongs in the other as well.
    song.affordableLook = {Palette::Gold, Palette::GoldDeep, Palette::Night};
    song.unaffordableLook = {Palette::NavyLight, Palette::Navy, Palette::Soft};

    Engine::Button& video = RoundButton(actions, "BuyByWatchAds", At::Left, {look.round * 0.5f, 0.f},
                                        look.round, Looks::Hot, Call(song, &Song::BuyByWatchVideo));
    Label(video.gameObject(), "Glyph", "\u25B6", look.round * 0.36f, Palette::White, FontStyle::Regular,
          At::Center, {look.round * 0.04f, 0.f}, {look.round, look.round});
    SceneObject& tag =
        Node(video.gameObject(), "Tag", At::TopRight, {-4.f, -6.f}, {look.round * 0.5f, look.round * 0.3f});
    Panel(tag, Palette::Gold, Palette::GoldDeep, look.round * 0.15f).raycastTarget = false;
    Label(tag, "Text", "AD", look.round * 0.2f, Palette::Night, FontStyle::Bold, At::Center, {0.f, 1.f},
          {look.round * 0.5f, look.round * 0.3f});
    song.buyByWatchAds = Engine::Ref<SceneObject>(video.gameObject());
}

void BuildEntry(SceneObject& root, const EntryLook& look, const std::string& caption) {
    Song& song = root.AddComponent<Song>();
    const bool featured = look.actionsBelow;
    BuildCard(root, song, look, featured);
    BuildCover(root, song, look);

    const float x0 = look.pad + look.cover + 28.f;
    // Play or buy pill, 22 units of space and the round button: 316 on a row, 392 on the top
    // entry.
    const float actionsWidth = look.primary.x + 22.f + look.round;
    // A row gives up the width of its buttons and 14 more, which leaves 422 for text. The top
    // entry has its buttons lower down and keeps 600.
    const float infoWidth =
        featured ? look.size.x - x0 - look.pad : look.size.x - x0 - look.pad - actionsWidth - 14.f;
    SceneObject& info = Node(root, "Info", At::Left, {x0 + infoWidth * 0.5f, 0.f}, {infoWidth, look.size.y});

    // Running top edge of the next line, measured down from info's top and therefore negative.
    float y = featured ? -22.f : -24.f;
    if (look.captionSize > 0.f) {
        Text& cap = Line(info, "Caption", y, look.captionSize * 1.3f, look.captionSize, Palette::Magenta,
                         FontStyle::Bold, infoWidth);
        cap.text = caption;
        y -= look.captionSize * 1.3f;
    }
    Text& title = Line(info, "Name", y, look.titleSize * 1.3f, look.titleSize, Palette::White,
                       FontStyle::Bold, infoWidth);
    title.shadowOffset = {0.f, -3.f};
    title.shadowColor = Palette::Night.WithAlpha(0.7f);
    song.nameText = Engine::Ref<Text>(title);
    // The step is a little shorter than the title's line box of 1.3, which draws the author
    // closer. On a row y becomes -79 and the author's box ends at -119.3, about 6 units above the
    // stars.
    y -= look.titleSize * (featured ? 1.2f : 1.25f);
    song.authorText = Engine::Ref<Text>(Line(info, "Author", y, look.authorSize * 1.3f, look.authorSize,
                                             Palette::Soft, FontStyle::Regular, infoWidth));

    if (featured) {
        const float starsY = y - look.authorSize * 1.35f;
        BuildStars(info, song, look, starsY, infoWidth);
        BuildLockBadge(info, song, look, starsY);
        const Vector2 size{actionsWidth, std::max(look.primary.y, look.round)};
        // Anchored to the bottom right corner. With a size of 392 by 104 the centre lies 74 above
        // the card's bottom edge, so the buttons end 22 above it.
        SceneObject& actions = Node(root, "Actions", Vector2{1.f, 0.f},
                                    {-look.pad - size.x * 0.5f, look.pad - 4.f + size.y * 0.5f}, size);
        BuildActions(actions, song, look);
    } else {
        // Counted from the bottom so that the star block ends 20 units above the row's lower edge:
        // -(200 - 20 - 54.6) gives -125.4.
        const float starsTop = -(look.size.y - 20.f - look.starSize * 1.95f);
        BuildStars(info, song, look, starsTop, infoWidth);
        BuildLockBadge(info, song, look, starsTop);
        SceneObject& actions = Node(root, "Actions", At::Right, {-look.pad - actionsWidth * 0.5f, 0.f},
                                    {actionsWidth, look.size.y});
        BuildActions(actions, song, look);
    }
}

}  // namespace

// The recipe leaves the position at zero, since the list moves the row to its slot. The anchor is
// the content's top centre and the pivot the row's middle, so a slot's position means the row's
// centre. The empty caption is unused, because kRow has a captionSize of 0.
Engine::Template SongEntry() {
    return {"SongEntry",
            [](SceneObject& obj) {
                Rect(obj, {0.5f, 1.f}, {0.5f, 0.5f}, {}, kRow.size);
                BuildEntry(obj, kRow, "");
            },
            true};
}

// y goes into the anchored position unchanged, so it must be negative to lie below the content's
// top: -200 sets the 400 high card flush with it. The lookup at the end relies on BuildEntry
// having added the Song.
Song& BuildFeaturedEntry(SceneObject& obj, const std::string& caption, float y) {
    Rect(obj, {0.5f, 1.f}, {0.5f, 0.5f}, {0.f, y}, kFeatured.size);
    BuildEntry(obj, kFeatured, caption);
    return *obj.GetComponent<Song>();
}

}  // namespace MenuTemplates
