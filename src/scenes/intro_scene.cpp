/*
 * Builds the opening screen as a tree of UI objects under one canvas and registers its builder
 * with the scene manager. Each part is made by a helper that hangs it on the root, and the loading
 * bar's helper also stores its text and slider in the Intro component, which moves them from then
 * on. The root is switched on last, after those references are set. Prefetching the background is
 * a separate call that is useful only before the build.
 */
#include "scenes/intro_scene.h"

#include "data/scene_index.h"
#include "menus/intro.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/render/animator.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "play_screen/hud_widgets.h"

using namespace HudWidgets;
using Engine::FontStyle;
using Engine::Image;
using Engine::SceneObject;
using Engine::Text;

namespace {

// Sizes are in units of the canvas's 1080 by 1920 reference resolution, so a bar 760 wide leaves
// 160 free on each side.
constexpr float kBarWidth = 760.f;
constexpr float kBarHeight = 22.f;

// The glow and the title share the offset (0, -640), which keeps the glow centred behind the
// letters; move both together. The glow is made first so that the title draws over it.
void BuildTitle(SceneObject& screen) {
    Image& glow =
        Glow(screen, "TitleGlow", At::Top, {0.f, -640.f}, {1100.f, 420.f}, Palette::Magenta.WithAlpha(0.4f));
    auto& breathe = glow.gameObject().AddComponent<Engine::Animator>();
    // Unscaled time keeps the glow breathing even if the game's time scale is slowed or stopped.
    breathe.useUnscaledTime = true;
    breathe.AddClip("Play", Engine::AnimationClip::Pulse(0.06f, 2.4f));
    breathe.SetBool("Play", true);

    Text& title = Label(screen, "Title", "TAMBORO", 168.f, Palette::White, FontStyle::Bold, At::Top,
                        {0.f, -640.f}, {1040.f, 240.f});
    title.outlineWidth = 6.f;
    title.outlineColor = Palette::Magenta;
    title.shadowOffset = {0.f, -12.f};
    title.shadowColor = Palette::Cyan.WithAlpha(0.55f);

    // Centred 815 below the top and 70 high, the tagline spans 780 to 850, which leaves 20 under
    // the title's box, ending at 760.
    Text& tagline = Label(screen, "Tagline", "ONE FINGER.  EVERY BEAT.", 46.f, Palette::Cyan, FontStyle::Bold,
                          At::Top, {0.f, -815.f}, {1000.f, 70.f});
    tagline.shadowOffset = {0.f, -3.f};
    tagline.shadowColor = Palette::Night.WithAlpha(0.8f);
}

void BuildLoadingBar(SceneObject& screen, Intro& intro) {
    // A dark band under the bar keeps it readable over the bright grid.
    SceneObject& band = Node(screen, "Band", At::Bottom, {0.f, 280.f}, {1080.f, 560.f});
    // (An image whose top colour is fully transparent is skipped, hence the faint top.)
    Panel(band, Palette::Night.WithAlpha(0.f), Palette::Night.WithAlpha(0.92f), 0.f).raycastTarget = false;

    Text& text = Label(screen, "LoadingText", "Loading... 0%", 40.f, Palette::Soft, FontStyle::Bold,
                       At::Bottom, {0.f, 360.f}, {800.f, 60.f});
    intro.text = Engine::Ref<Text>(text);

    // The bar's centre is at 291 and its height is 22, so it spans 280 to 302 above the bottom
    // edge; the text box above it starts at 330.
    SceneObject& bar = Node(screen, "LoadingSlider", At::Bottom, {0.f, 291.f}, {kBarWidth, kBarHeight});
    Glow(bar, "Halo", At::Center, {}, {kBarWidth + 80.f, kBarHeight + 70.f}, Palette::Cyan.WithAlpha(0.16f));
    Panel(bar, Palette::Navy, std::nullopt, kBarHeight * 0.5f);
    Outline(bar, Palette::Violet.WithAlpha(0.7f), 2.f, kBarHeight * 0.5f);

    SceneObject& fillObj = Fill(bar, "Fill");
    Panel(fillObj, Palette::Cyan, Palette::CyanDeep, kBarHeight * 0.5f).raycastTarget = false;

    SceneObject& handle = Node(bar, "Handle", At::Left, {0.f, 0.f}, {70.f, 70.f});
    Glow(handle, "Glow", At::Center, {}, {70.f, 70.f}, Palette::Cyan.WithAlpha(0.9f), true);
    Image& dot = Panel(Node(handle, "Dot", At::Center, {}, {20.f, 20.f}), Palette::White, std::nullopt, 10.f);
    dot.shape = Engine::ImageShape::Circle;
    dot.raycastTarget = false;

    auto& slider = bar.AddComponent<Engine::Slider>();
    // The slider only displays progress, so the player must not be able to drag it.
    slider.interactable = false;
    slider.fillRect = Engine::Ref<Engine::RectTransform>(Engine::RectTransform::Of(fillObj));
    slider.handleRect = Engine::Ref<Engine::RectTransform>(Engine::RectTransform::Of(handle));
    slider.SetValueWithoutNotify(0.f);
    intro.loadingSlider = Engine::Ref<Engine::Slider>(slider);
}

}  // namespace

namespace {
// The prefetch and the background share this path, so the picture decoded early is the one the
// scene asks for.
constexpr const char* kIntroBackground = "images/background_menu";
}  // namespace

void PrefetchIntroScene() {
    Engine::Textures::Prefetch(kIntroBackground);
}

void BuildIntroScene() {
    SceneObject& root = SceneObject::Create("Intro");
    // Built inactive so that the loader wakes with its bar and text in place.
    root.SetActive(false);
    auto& canvas = root.AddComponent<Engine::Canvas>();
    canvas.referenceResolution = {1080.f, 1920.f};
    auto& intro = root.AddComponent<Intro>();

    SceneObject& bg = Fill(root, "Background");
    Image& picture = bg.AddComponent<Image>();
    picture.sprite = Engine::Sprite::Load(kIntroBackground);
    picture.raycastTarget = false;
    Panel(Fill(root, "Shade"), Palette::Night.WithAlpha(0.25f), Palette::Night.WithAlpha(0.1f), 0.f)
        .raycastTarget = false;

    BuildTitle(root);
    BuildLoadingBar(root, intro);
    root.SetActive(true);
}

void RegisterIntroScene() {
    // The empty last field means this scene has no preparation steps, unlike the menu's
    // definition.
    Engine::SceneManager::Register(static_cast<int>(SceneIndex::Intro), {"Intro", BuildIntroScene, {}});
}
