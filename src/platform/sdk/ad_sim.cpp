/*
 * Plays made-up adverts inside the game's own UI: a full-screen video with a countdown, skip and
 * close, and a banner strip at the top or bottom. The video overlay is built inactive, its player
 * component is filled in, and activating it starts the clock. Skip and close both lead to one
 * ending, which resumes the sound, destroys the overlay and then reports the result. The banner is
 * built once, then moved, shown or hidden. The settings and the random generator behind the fill
 * decision share one mutex, and a reset hook puts all of this state back to its defaults.
 */
#include "platform/sdk/ad_sim.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/control_name.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace Engine {
namespace {

// Above every screen of the game, the loading cover included: a real SDK's activity covers the app.
constexpr int kVideoSortingOrder = 1000;
// Over the menu and the HUD, under the game's dialogs and the loading cover.
constexpr int kBannerSortingOrder = 40;
// A phone banner of 320 x 50 points on a 360-point wide screen, a small margin from the edge (in
// the 1080 x 1920 reference units of the canvases).
constexpr float kBannerHeight = 150.f;
// Half the banner's height, 75, plus a margin of 9.
constexpr float kBannerEdgeToCentre = 84.f;

// The lock covers the settings and the generator together, because RollFill reads one and advances
// the other. The fixed seed makes the same series of rolls repeat from run to run until SetSeed
// changes it.
struct SimState {
    std::mutex lock;
    AdSimSettings settings;
    std::mt19937_64 rng{0x5eedad5ULL};
};
SimState& Sim() {
    static SimState s;
    return s;
}

// ---- Small layout helpers (the SDK draws its own views, as a real one does)

SceneObject& Node(SceneObject& parent, std::string_view name, Vector2 anchor, Vector2 pos, Vector2 size) {
    SceneObject& obj = parent.CreateChild(name);
    RectTransform& rt = RectTransform::Of(obj);
    // Both anchors sit on one point and the pivot is the middle, so pos is the offset from that
    // point to the node's centre and size is its full size.
    rt.SetAnchors(anchor, anchor);
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return obj;
}

Image& Shape(SceneObject& obj, Color top, std::optional<Color> bottom, float radius,
             ImageShape shape = ImageShape::RoundedRect) {
    auto& image = obj.AddComponent<Image>();
    // A radius of 0 gives a plain rectangle unless a circle was asked for. Touches are off for
    // shapes made here; callers that need a touchable face turn raycastTarget back on through the
    // returned image.
    image.shape = radius > 0.f || shape == ImageShape::Circle ? shape : ImageShape::Rectangle;
    image.cornerRadius = radius;
    image.color = top;
    image.bottomColor = bottom;
    image.raycastTarget = false;
    return image;
}

Image& Glow(SceneObject& parent, std::string_view name, Vector2 anchor, Vector2 pos, Vector2 size, Color c,
            bool round) {
    SceneObject& obj = Node(parent, name, anchor, pos, size);
    // The radius is half the shorter side, which rounds the ends fully, and the soft edge is 35%
    // of that side: a glow of 1400 x 520 gets a radius of 260 and a softness of 182.
    Image& image = Shape(obj, c, std::nullopt, std::min(size.x, size.y) * 0.5f,
                         round ? ImageShape::Circle : ImageShape::RoundedRect);
    image.softness = std::min(size.x, size.y) * 0.35f;
    image.blendMode = BlendMode::Additive;
    return image;
}

Text& Label(SceneObject& parent, std::string_view name, std::string_view text, float size, Color color,
            FontStyle style, Vector2 anchor, Vector2 pos, Vector2 box) {
    SceneObject& obj = Node(parent, name, anchor, pos, box);
    auto& label = obj.AddComponent<Text>();
    label.text = std::string(text);
    label.fontSize = size;
    label.color = color;
    label.fontStyle = style;
    label.overflow = TextOverflow::Shrink;
    return label;
}

Canvas& MakeCanvas(SceneObject& obj, int order) {
    auto& canvas = obj.AddComponent<Canvas>();
    canvas.referenceResolution = {1080.f, 1920.f};
    canvas.sortingOrder = order;
    return canvas;
}

// Anchors are fractions of the parent with y upwards, so an offset from a top anchor into the
// screen has a negative y, and one from a right anchor a negative x.
constexpr Vector2 kCenter{0.5f, 0.5f};
constexpr Vector2 kTop{0.5f, 1.f};
constexpr Vector2 kBottom{0.5f, 0.f};
constexpr Vector2 kTopLeft{0.f, 1.f};
constexpr Vector2 kTopRight{1.f, 1.f};
constexpr Vector2 kLeft{0.f, 0.5f};
constexpr Vector2 kRight{1.f, 0.5f};

const Color kInk = Color::Hex(0x0b0a1f);
const Color kWhite = Color::White();
const Color kMist = Color::Hex(0xd8dcff);

// The placeholder advert: a made-up puzzle game about growing a tiny planet, drawn with shapes
// so that it reads as an advert without any borrowed art.
struct AdvertArt {
    // The parts that AdVideoPlayer animates. They are held as Refs, and Update tests each before
    // it moves it.
    Ref<SceneObject> planet, moon, sparkle;
};

// Builds the picture from back to front, since children made later are drawn over earlier ones:
// the sky, the planet, the moon and sparkle, then the texts and the button shape. The accent
// colours the aurora, the ring, the title's outline and the button's halo.
AdvertArt BuildAdvert(SceneObject& root, Color accent) {
    AdvertArt art;
    SceneObject& sky = Node(root, "Sky", kCenter, {}, {1080.f, 1920.f});
    // Stretched over the parent, so that the sky also covers a screen whose shape differs from
    // 1080 x 1920.
    RectTransform::Of(sky).Stretch();
    Shape(sky, Color::Hex(0x1b1457), Color::Hex(0x06131f), 0.f);
    Glow(sky, "Aurora", kTop, {0.f, -520.f}, {1300.f, 700.f}, accent.WithAlpha(0.35f), false);
    Glow(sky, "Horizon", kBottom, {0.f, 520.f}, {1400.f, 520.f}, Color::Hex(0x2de2a6).WithAlpha(0.25f), false);
    const Vector2 stars[] = {{-420.f, 700.f}, {-250.f, 820.f}, {330.f, 760.f}, {440.f, 560.f},
                             {-470.f, 380.f}, {150.f, 880.f}, {-120.f, 620.f}, {470.f, 240.f}};
    int k = 0;
    for (Vector2 p : stars) {
        // Sizes cycle through 10, 16 and 22, so that stars next to each other in the list differ.
        const float s = 10.f + static_cast<float>(k++ % 3) * 6.f;
        SceneObject& star = Node(sky, "Star", kCenter, p, {s, s});
        Shape(star, kWhite.WithAlpha(0.85f), std::nullopt, s * 0.5f, ImageShape::Circle);
    }

    SceneObject& planetObj = Node(root, "Planet", kCenter, {0.f, 170.f}, {560.f, 560.f});
    Glow(planetObj, "Halo", kCenter, {}, {820.f, 820.f}, Color::Hex(0x2de2a6).WithAlpha(0.35f), true);
    // The ring goes round the planet: drawn whole behind it, and its near half again in front.
    auto ring = [&](SceneObject& parent, const char* name, Vector2 at) {
        Image& image = Shape(Node(parent, name, kCenter, at, {760.f, 200.f}), accent.WithAlpha(0.9f), std::nullopt, 100.f);
        image.outlineWidth = 14.f;
        image.softness = 2.f;
    };
    ring(planetObj, "RingBack", {});
    SceneObject& body = Node(planetObj, "Body", kCenter, {}, {560.f, 560.f});
    Shape(body, Color::Hex(0x46f0b4), Color::Hex(0x1b7a8c), 280.f, ImageShape::Circle);
    SceneObject& sea = Node(body, "Sea", kCenter, {90.f, -70.f}, {300.f, 230.f});
    Shape(sea, Color::Hex(0x3aa0ff).WithAlpha(0.9f), Color::Hex(0x2255c8).WithAlpha(0.9f), 115.f,
          ImageShape::Circle);
    const Vector2 trees[] = {{-120.f, 150.f}, {-40.f, 200.f}, {60.f, 175.f}, {-170.f, 40.f}};
    for (Vector2 p : trees) {
        SceneObject& tree = Node(body, "Tree", kCenter, p, {70.f, 90.f});
        Shape(tree, Color::Hex(0xfff07a), Color::Hex(0x3fbf4f), 35.f);
    }
    // This mask is centred at -56 and is 112 high, so it spans 0 down to -112: the half below the
    // planet's centre line. The ring inside is raised by 56 to cancel the mask's offset, which
    // makes it coincide with RingBack. Change one of these numbers and the front half no longer
    // meets the back.
    SceneObject& nearHalf = Node(planetObj, "RingFront", kCenter, {0.f, -56.f}, {800.f, 112.f});
    nearHalf.AddComponent<RectMask>();
    ring(nearHalf, "Ring", {0.f, 56.f});
    art.planet = Ref<SceneObject>(planetObj);

    SceneObject& moonObj = Node(root, "Moon", kCenter, {330.f, 520.f}, {120.f, 120.f});
    Shape(moonObj, Color::Hex(0xfff3c4), Color::Hex(0xf0b45a), 60.f, ImageShape::Circle);
    art.moon = Ref<SceneObject>(moonObj);
    Image& sparkle = Glow(root, "Sparkle", kCenter, {-300.f, 420.f}, {160.f, 160.f}, kWhite.WithAlpha(0.6f), true);
    art.sparkle = Ref<SceneObject>(sparkle.gameObject());

    Text& title = Label(root, "Title", "ORBIT GARDEN", 108.f, kWhite, FontStyle::Bold, kCenter, {0.f, -250.f},
                        {980.f, 140.f});
    title.outlineWidth = 5.f;
    title.outlineColor = accent;
    title.shadowOffset = {0.f, -8.f};
    title.shadowColor = kInk.WithAlpha(0.6f);
    Label(root, "Tagline", "Grow a whole world, one seed at a time.", 44.f, kMist, FontStyle::Regular, kCenter,
          {0.f, -360.f}, {940.f, 70.f});
    SceneObject& cta = Node(root, "PlayFree", kCenter, {0.f, -500.f}, {560.f, 130.f});
    Glow(cta, "Halo", kCenter, {0.f, -6.f}, {660.f, 210.f}, accent.WithAlpha(0.45f), false);
    Shape(cta, Color::Hex(0xffffff), Color::Hex(0xe3e6ff), 65.f);
    Label(cta, "Label", "PLAY FREE", 54.f, kInk, FontStyle::Bold, kCenter, {0.f, 2.f}, {520.f, 120.f});
    Label(root, "Rating", "\u2605\u2605\u2605\u2605\u2605  4.8   \u00B7   Puzzle   \u00B7   Free", 36.f,
          Color::Hex(0xffd86b), FontStyle::Regular, kCenter, {0.f, -620.f}, {900.f, 60.f});
    return art;
}

// ---- The game's sound, paused while an advert plays

std::vector<Ref<AudioSource>> PausePlayingSources() {
    std::vector<Ref<AudioSource>> paused;
    std::vector<AudioSource*> found;
    for (Scene* scene : {&SceneManager::GetActiveScene(), &SceneManager::PersistentScene()})
        for (const auto& root : scene->roots())
            if (root->IsAlive()) root->GetComponentsInChildren<AudioSource>(found, true);
    for (AudioSource* s : found) {
        // Sources that are not playing are left out of the list, so one the game had paused itself
        // stays paused when the video ends. The Refs let the resume step pass over a source
        // destroyed in the meantime.
        if (!s->isPlaying()) continue;
        s->Pause();
        paused.emplace_back(*s);
    }
    return paused;
}

// ---- The video overlay

class AdVideoPlayer final : public Component {
public:
    // Both times are in real seconds. Open overwrites them before it activates the overlay.
    double length = 15.0;
    double skipAfter = 5.0;
    // Called at most once, from End. An overlay torn down without an ending does not call it.
    std::function<void(AdShowResult)> onEnd;
    Ref<Text> countdown, hint;
    Ref<Image> progress;
    Ref<SceneObject> countdownBadge, skipButton, closeButton;
    AdvertArt art;
    std::vector<Ref<AudioSource>> pausedSources;
    // The overlay now showing, if there is one. Open refuses a second while this is set, and
    // IsOpen and Back go through it.
    static inline Ref<AdVideoPlayer> current;

    void End(AdShowResult result) {
        if (ended) return;
        // Set before anything else, so that a call coming back in while the ending runs is turned
        // away.
        ended = true;
        for (auto& s : pausedSources)
            if (AudioSource* src = s.Get()) src->UnPause();
        // Emptied so that OnDestroy does not resume the same sources again, which could restart
        // one the game has paused since.
        pausedSources.clear();
        // Moved to a local first, so that the call no longer depends on this player once Destroy
        // has been asked for. It runs last, when the sound has been resumed, so the game may react
        // to the result at once.
        auto callback = std::move(onEnd);
        onEnd = nullptr;
        World::Destroy(gameObject());
        if (callback) callback(result);
    }
    void Skip() {
        // Tied to the skip button being active, so that the back action obeys the same delay as a
        // press on the button. From the full length on, Skip does nothing and Close takes over.
        if (!ended && elapsed < length && skipButton && skipButton->activeSelf()) End(AdShowResult::Skipped);
    }
    void Close() {
        // The elapsed time is checked here as well as deciding the button's visibility, so
        // Finished is not reported before the full length has played.
        if (!ended && elapsed >= length) End(AdShowResult::Finished);
    }

protected:
    // The sound stops as the player wakes; End or OnDestroy brings it back.
    void Awake() override { pausedSources = PausePlayingSources(); }
    void Update() override {
        if (ended) return;
        // Real time: the video plays on whatever the game's time scale is.
        elapsed += Time::unscaledDeltaTime();
        const double left = std::max(0.0, length - elapsed);
        // Rounded up, so 4.2 seconds left reads 5, and 0 appears only when the video is over.
        if (countdown) countdown->text = std::to_string(static_cast<int>(std::ceil(left)));
        // The small floor avoids dividing by zero: a video of length 0 shows a full bar as soon as
        // some time has passed.
        if (progress) progress->fillAmount = static_cast<float>(std::clamp(elapsed / std::max(length, 1e-6), 0.0, 1.0));
        const bool done = left <= 0.0;
        if (hint)
            hint->text = done ? "Reward earned! Close the video to collect it."
                              : "Watch to the end for your reward";
        // The countdown and the close button occupy the same spot in the corner, so they are
        // switched in opposite ways.
        if (countdownBadge) countdownBadge->SetActive(!done);
        if (closeButton) closeButton->SetActive(done);
        // With a length of 15 and a delay of 5, skip is offered from second 5 until second 15. A
        // delay as long as the video means it is not offered.
        if (skipButton) skipButton->SetActive(!done && elapsed >= skipAfter);
        const float t = static_cast<float>(elapsed);
        // Positions are computed from the elapsed time rather than added up per update, so the
        // motion does not depend on the frame rate. The planet bobs 18 units either side of the
        // height it was built at.
        if (art.planet) RectTransform::Of(*art.planet).anchoredPosition = {0.f, 170.f + 18.f * std::sin(t * 1.6f)};
        // The moon follows an ellipse of 330 by 60 around (0, 520). At time 0 this gives (330,
        // 520), where BuildAdvert put it, so it does not jump on the first update.
        if (art.moon)
            RectTransform::Of(*art.moon).anchoredPosition = {330.f * std::cos(t * 0.7f), 520.f - 60.f * std::sin(t * 0.7f)};
        if (art.sparkle) {
            // The sparkle pulses between 120 and 180 units.
            const float s = 120.f + 60.f * std::abs(std::sin(t * 2.3f));
            RectTransform::Of(*art.sparkle).sizeDelta = {s, s};
        }
    }
    void OnDestroy() override {
        // Cleared only by the player it refers to, so a late teardown cannot wipe out a newer
        // video's entry.
        if (current.Get() == this) current.Reset();
        // Torn down without an ending (the world shut down): the sound comes back all the same.
        for (auto& s : pausedSources)
            if (AudioSource* src = s.Get()) src->UnPause();
    }

private:
    double elapsed = 0.0;
    // Once set, Update, Skip and Close do nothing, even if the object lingers after Destroy.
    bool ended = false;
};

// The root is what gets shown and hidden; the strip is what moves between the edges. The position
// outlives a Hide, which is why CoveredHeight asks IsShowing first.
struct BannerState {
    Ref<SceneObject> root;
    Ref<SceneObject> strip;
    AdBannerView::Position position = AdBannerView::Position::BottomCenter;
};
BannerState& Banner() {
    static BannerState b;
    return b;
}

// Drops the handles to the banner and the video, and seeds the generator with the value it starts
// with, so that the rolls after a reset repeat those of a fresh start.
const bool s_reset = ResetList::Add([] {
    Banner() = BannerState{};
    AdVideoPlayer::current.Reset();
    std::lock_guard guard(Sim().lock);
    Sim().settings = AdSimSettings{};
    Sim().rng.seed(0x5eedad5ULL);
});

}  // namespace

AdSimSettings AdSim::Settings() {
    std::lock_guard guard(Sim().lock);
    // Returned by value, so the caller can read the settings without holding the lock.
    return Sim().settings;
}

void AdSim::Configure(const AdSimSettings& settings) {
    // Clamped on a copy before the lock is taken, so other threads see either the old settings or
    // the complete new ones. A fill of 1.4 is stored as 1, and 900 seconds as 600.
    AdSimSettings s = settings;
    s.fill = std::clamp(s.fill, 0.0, 1.0);
    s.videoSeconds = std::clamp(s.videoSeconds, 0.0, 600.0);
    std::lock_guard guard(Sim().lock);
    Sim().settings = s;
}

void AdSim::SetSeed(unsigned long long seed) {
    std::lock_guard guard(Sim().lock);
    // Restarts the series: the same seed with the same settings gives the same fills in the same
    // order.
    Sim().rng.seed(seed);
}

bool AdSim::RollFill() {
    std::lock_guard guard(Sim().lock);
    // Offline wins over any fill. A fill of 0 or 1 is answered without a draw, so the generator
    // does not advance. In between, a draw below the fill succeeds: at 0.3, a draw of 0.2 fills
    // and one of 0.3 does not.
    if (Sim().settings.offline) return false;
    if (Sim().settings.fill >= 1.0) return true;
    if (Sim().settings.fill <= 0.0) return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(Sim().rng) < Sim().settings.fill;
}

void AdVideoOverlay::Open(const Look& look, double seconds, double skipAfter,
                          std::function<void(AdShowResult)> onEnd) {
    if (AdVideoPlayer::current) {
        // One video at a time; a second show fails, as the real networks' do.
        Log::Warning("an advert is already showing");
        // The refused caller hears of it before Open returns, and the video already playing is
        // left alone.
        if (onEnd) onEnd(AdShowResult::Failed);
        return;
    }
    const Color accent = Color::Hex(look.accent);
    SceneObject& root = SceneObject::Create("adVideo");
    // Kept inactive until the last line, so that the player does not start its clock before its
    // times, callback and controls are in place.
    root.SetActive(false);
    // Moved out of the active scene, so that a scene change does not cut the advert short.
    SceneManager::DontDestroyOnLoad(root);
    MakeCanvas(root, kVideoSortingOrder);
    NamePanel(root, "adVideo");
    // Takes every touch: nothing of the game beneath can be pressed while the video plays.
    SceneObject& blocker = root.CreateChild("Blocker");
    RectTransform::Of(blocker).Stretch();
    // Made before the advert and the buttons, so it lies beneath them and skip and close still
    // receive their touches.
    Shape(blocker, kInk, std::nullopt, 0.f).raycastTarget = true;
    AdvertArt art = BuildAdvert(root, accent);

    // The network's chrome: the ad marker, the countdown, skip and close.
    SceneObject& badge = Node(root, "AdBadge", kTopLeft, {150.f, -90.f}, {220.f, 72.f});
    Shape(badge, kInk.WithAlpha(0.6f), std::nullopt, 36.f);
    Label(badge, "Label", "Ad \u00B7 " + look.network, 30.f, kWhite, FontStyle::Bold, kCenter, {}, {200.f, 60.f});

    SceneObject& countObj = Node(root, "Countdown", kTopRight, {-110.f, -95.f}, {130.f, 130.f});
    Shape(countObj, kInk.WithAlpha(0.7f), std::nullopt, 65.f, ImageShape::Circle);
    Image& ring = Shape(Node(countObj, "Ring", kCenter, {}, {130.f, 130.f}), accent, std::nullopt, 65.f,
                        ImageShape::Circle);
    ring.outlineWidth = 7.f;
    ring.softness = 1.5f;
    Text& count = Label(countObj, "Seconds", std::to_string(static_cast<int>(std::ceil(seconds))), 58.f, kWhite,
                        FontStyle::Bold, kCenter, {0.f, 2.f}, {120.f, 100.f});

    auto& player = root.AddComponent<AdVideoPlayer>();
    // The click listeners hold this Ref rather than a pointer, so a click that arrives after the
    // player is gone does nothing.
    Ref<AdVideoPlayer> self(player);

    SceneObject& skipObj = Node(root, "adSkip", kTopRight, {-320.f, -95.f}, {250.f, 90.f});
    Image& skipFace = Shape(skipObj, kInk.WithAlpha(0.7f), std::nullopt, 45.f);
    skipFace.raycastTarget = true;
    Label(skipObj, "Label", "Skip  \u25B8", 36.f, kMist, FontStyle::Bold, kCenter, {}, {230.f, 80.f});
    auto& skip = skipObj.AddComponent<Button>();
    NameControl(skipObj, "adSkip");
    skip.targetGraphic = Ref<Graphic>(skipFace);
    skip.onClick.AddListener([self] {
        if (AdVideoPlayer* p = self.Get()) p->Skip();
    });
    // Skip and close both start hidden; Update shows each when its time comes.
    skipObj.SetActive(false);

    SceneObject& closeObj = Node(root, "adClose", kTopRight, {-110.f, -95.f}, {130.f, 130.f});
    Glow(closeObj, "Halo", kCenter, {}, {200.f, 200.f}, accent.WithAlpha(0.5f), true);
    Image& closeFace = Shape(closeObj, kWhite, kMist, 65.f, ImageShape::Circle);
    closeFace.raycastTarget = true;
    Label(closeObj, "Cross", "\u2715", 64.f, kInk, FontStyle::Bold, kCenter, {0.f, 2.f}, {110.f, 110.f});
    auto& close = closeObj.AddComponent<Button>();
    NameControl(closeObj, "adClose");
    close.targetGraphic = Ref<Graphic>(closeFace);
    close.onClick.AddListener([self] {
        if (AdVideoPlayer* p = self.Get()) p->Close();
    });
    closeObj.SetActive(false);

    SceneObject& bar = Node(root, "Progress", kBottom, {0.f, 120.f}, {940.f, 16.f});
    Shape(bar, kWhite.WithAlpha(0.2f), std::nullopt, 8.f);
    SceneObject& fillObj = bar.CreateChild("Fill");
    RectTransform::Of(fillObj).Stretch();
    Image& fill = Shape(fillObj, accent, std::nullopt, 8.f);
    fill.type = ImageType::Filled;
    fill.fillMethod = FillMethod::Horizontal;
    // Starts empty; Update then writes the share of the length that has played.
    fill.fillAmount = 0.f;
    Text& hint = Label(root, "Hint", "Watch to the end for your reward", 36.f, kMist, FontStyle::Regular, kBottom,
                       {0.f, 190.f}, {940.f, 60.f});

    // Negative times count as 0. A zero length can be closed after the first update, and a zero
    // delay offers skip from the first update of a longer video.
    player.length = std::max(0.0, seconds);
    player.skipAfter = std::max(0.0, skipAfter);
    player.onEnd = std::move(onEnd);
    player.countdown = Ref<Text>(count);
    player.hint = Ref<Text>(hint);
    player.progress = Ref<Image>(fill);
    player.countdownBadge = Ref<SceneObject>(countObj);
    player.skipButton = Ref<SceneObject>(skipObj);
    player.closeButton = Ref<SceneObject>(closeObj);
    player.art = art;
    // Set before the activation, so that code running as the overlay wakes already finds it open.
    AdVideoPlayer::current = self;
    root.SetActive(true);
}

bool AdVideoOverlay::IsOpen() {
    return static_cast<bool>(AdVideoPlayer::current);
}

void AdVideoOverlay::Back() {
    // Back acts as a press on skip and not on close: before the delay and after the end it does
    // nothing, and a finished video waits for its close button.
    if (AdVideoPlayer* p = AdVideoPlayer::current.Get()) p->Skip();
}

void AdBannerView::Show(Position position, const std::string& network, unsigned int accentHex) {
    BannerState& b = Banner();
    const Color accent = Color::Hex(accentHex);
    // Built on the first Show and reused afterwards. The network and accent go into the build, so
    // a later Show on the same banner changes its position and visibility only.
    if (!b.root) {
        SceneObject& root = SceneObject::Create("adBanner");
        SceneManager::DontDestroyOnLoad(root);
        MakeCanvas(root, kBannerSortingOrder);
        SceneObject& strip = Node(root, "Strip", kTop, {0.f, -kBannerEdgeToCentre}, {960.f, kBannerHeight});
        NameControl(strip, "adBanner");
        // The shadow lies under the strip's face, so it is drawn first, as the strip's first child
        // covering nothing but the margin around it.
        SceneObject& shadow = Node(strip, "Shadow", kCenter, {0.f, -6.f}, {1000.f, 180.f});
        Image& shade = Shape(shadow, kInk.WithAlpha(0.45f), std::nullopt, 40.f);
        shade.softness = 24.f;
        SceneObject& faceObj = strip.CreateChild("Face");
        RectTransform::Of(faceObj).Stretch();
        Image& face = Shape(faceObj, Color::Hex(0xfdfcff), Color::Hex(0xe6e8ff), 22.f);
        // Takes the touches on the strip, so that they do not fall through to the game beneath.
        face.raycastTarget = true;
        SceneObject& icon = Node(strip, "Icon", kLeft, {85.f, 0.f}, {110.f, 110.f});
        Shape(icon, Color::Hex(0x1b1457), Color::Hex(0x06131f), 26.f);
        Shape(Node(icon, "Planet", kCenter, {0.f, 0.f}, {70.f, 70.f}), Color::Hex(0x46f0b4), Color::Hex(0x1b7a8c),
              35.f, ImageShape::Circle);
        Image& ring = Shape(Node(icon, "Ring", kCenter, {}, {100.f, 30.f}), accent, std::nullopt, 15.f);
        ring.outlineWidth = 5.f;
        // The box is centred 380 from the left edge and is 420 wide, so the text starts at 170,
        // clear of the icon that ends at 140.
        Text& name = Label(strip, "Name", "Orbit Garden", 42.f, kInk, FontStyle::Bold, kLeft, {380.f, 22.f},
                           {420.f, 56.f});
        name.alignment = TextAnchor::MiddleLeft;
        Text& line = Label(strip, "Line", "\u2605 4.8  \u00B7  Grow a world", 30.f, Color::Hex(0x5a5f8a),
                           FontStyle::Regular, kLeft, {380.f, -30.f}, {420.f, 44.f});
        line.alignment = TextAnchor::MiddleLeft;
        SceneObject& install = Node(strip, "Install", kRight, {-130.f, 0.f}, {210.f, 84.f});
        Shape(install, accent, accent.WithAlpha(0.85f), 42.f);
        Label(install, "Label", "INSTALL", 34.f, kWhite, FontStyle::Bold, kCenter, {0.f, 1.f}, {190.f, 70.f});
        SceneObject& mark = Node(strip, "AdMark", kTopLeft, {40.f, -20.f}, {60.f, 30.f});
        Shape(mark, Color::Hex(0xffc23d), std::nullopt, 6.f);
        Label(mark, "Label", "Ad", 22.f, kInk, FontStyle::Bold, kCenter, {}, {56.f, 28.f});
        Label(strip, "Network", network, 20.f, Color::Hex(0x8a8fb8), FontStyle::Regular, kTopRight, {-70.f, -18.f},
              {120.f, 26.f});
        b.root = Ref<SceneObject>(root);
        b.strip = Ref<SceneObject>(strip);
    }
    b.position = position;
    RectTransform& rt = RectTransform::Of(*b.strip);
    const bool top = position == Position::TopCenter;
    // Done on each Show, so a banner built at the top can move to the bottom and back. The offset
    // changes sign with the edge, because it has to point into the screen.
    rt.SetAnchors(top ? kTop : kBottom, top ? kTop : kBottom);
    rt.anchoredPosition = {0.f, top ? -kBannerEdgeToCentre : kBannerEdgeToCentre};
    b.root->SetActive(true);
}

void AdBannerView::Hide() {
    // Deactivated rather than destroyed, ready for the next Show. Before the first Show there is
    // nothing to hide.
    if (Banner().root) Banner().root->SetActive(false);
}

bool AdBannerView::IsShowing() {
    return Banner().root && Banner().root->activeSelf();
}

AdBannerView::Position AdBannerView::CurrentPosition() {
    return Banner().position;
}

float AdBannerView::CoveredHeight(Position edge) {
    if (!IsShowing() || Banner().position != edge) return 0.f;
    // The space to keep free at that edge, in reference units: 84 to the strip's centre plus half
    // its height, 75, makes 159. A hidden banner, or one at the other edge, covers 0.
    return kBannerEdgeToCentre + kBannerHeight * 0.5f;
}

}  // namespace Engine
