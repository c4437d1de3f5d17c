/*
 * Keeps a strip at the top of the screen in step with the state of preference writes.
 * BuildSaveBanner assembles the object tree once, hidden, and hands the component its panel and
 * label. From then on Update polls Engine::Prefs::WriteProblem and, when the answer changes, swaps
 * the text and shows or hides the strip.
 */
#include "play_screen/save_banner.h"

#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "play_screen/hud_widgets.h"

using namespace HudWidgets;

namespace {
// Above every panel and the loading cover: a save problem must be seen whatever is open.
constexpr int kBannerSortingOrder = 1000;
}  // namespace

const char* SaveBannerText(Engine::PrefsWriteProblem problem) {
    switch (problem) {
        case Engine::PrefsWriteProblem::DiskFull: return "Progress can't be saved: the disk is full";
        case Engine::PrefsWriteProblem::ReadOnly: return "Progress can't be saved: the data folder is read-only";
        case Engine::PrefsWriteProblem::CannotWrite: return "Progress can't be saved: the data folder can't be written";
        case Engine::PrefsWriteProblem::None: break;
    }
    // Reached for None, and for a value outside the enum, since the switch has no default.
    return "";
}

void SaveBanner::Update() {
    const Engine::PrefsWriteProblem now = Engine::Prefs::WriteProblem();
    // Text and visibility change only on a transition, so a lasting problem sets them once.
    if (now == shown) return;
    shown = now;
    if (label) label->text = SaveBannerText(now);
    if (panel) panel->SetActive(now != Engine::PrefsWriteProblem::None);
}

SaveBanner& BuildSaveBanner() {
    if (auto* existing = Engine::SceneManager::FindObjectOfType<SaveBanner>(true)) return *existing;
    Engine::SceneObject& root = Engine::SceneObject::Create("SaveBanner");
    Engine::SceneManager::DontDestroyOnLoad(root);
    auto& canvas = root.AddComponent<Engine::Canvas>();
    canvas.referenceResolution = {1080.f, 1920.f};
    canvas.sortingOrder = kBannerSortingOrder;
    auto& banner = root.AddComponent<SaveBanner>();

    // A slim strip along the top edge, above the HUD's lives and score rather than over them.
    Engine::SceneObject& panel = Node(root, "Panel", At::Top, {0.f, -26.f}, {1080.f, 52.f});
    Engine::Image& face = Panel(panel, Palette::Red.WithAlpha(0.94f), Engine::Color::Hex(0x8a1238).WithAlpha(0.94f), 0.f);
    face.raycastTarget = false;
    Engine::Text& label = Label(panel, "Text", "", 30.f, Palette::White, Engine::FontStyle::Bold, At::Center,
                                {0.f, 0.f}, {1020.f, 48.f});
    label.overflow = Engine::TextOverflow::Shrink;
    label.shadowOffset = {0.f, -3.f};
    // Must match the initial None in shown: Update returns early while nothing changes, so a panel
    // left active here would stay up as an empty strip.
    panel.SetActive(false);
    // The component sits on the root and toggles only this child, so hiding the strip does not
    // deactivate the object that polls.
    banner.panel = Engine::Ref<Engine::SceneObject>(panel);
    banner.label = Engine::Ref<Engine::Text>(label);
    return banner;
}
