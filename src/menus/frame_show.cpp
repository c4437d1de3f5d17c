/*
 * Each show call takes the same path: CheckRefr fills in whichever shared canvas or template is
 * still absent, Raise takes a pooled copy and stretches it over the canvas, and the panel's own
 * show method sets its texts and actions and activates it. The canvas and the templates are
 * static, shared by all calls and dropped through the reset list. Topmost and OpenCount keep no
 * list of open panels but read the canvas's children afresh.
 */
#include "menus/frame_show.h"

#include "foundation/pool_manager.h"
#include "menus/frame_base.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/core/scene_object.h"
#include "platform/core/template_object.h"
#include "platform/sdk/web_request.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace GameCommon::UI {
namespace {
// The identifier the store knows the game by.
constexpr const char* kPackageId = "com.tamboro.game";

// Forgets the cached canvas and templates on a reset, so the next call fetches them again instead
// of using pointers from before it.
[[maybe_unused]] const bool registered = Engine::ResetList::Add([] {
    FrameShow::canvasFrame.Reset();
    FrameShow::panelConfirm = nullptr;
    FrameShow::panelRate = nullptr;
    FrameShow::panelNotice = nullptr;
});

const Engine::Template* LoadTemplate(const char* name) {
    const Engine::Template* t = Engine::TemplateLibrary::Load(name);
    if (!t) Engine::Log::Errorf("FrameShow: no template \"{}\" in the resources", name);
    return t;
}
}  // namespace

std::string FrameShow::StorePage() { return std::string("https://play.google.com/store/apps/details?id=") + kPackageId; }

void FrameShow::CheckRefr() {
    // Runs before every raise. What is already there is kept, and whatever failed to load earlier
    // is tried again.
    if (!canvasFrame) {
        if (const Engine::Template* t = LoadTemplate("CanvasFrame")) {
            Engine::SceneObject& obj = PoolManager::Spawn(*t);
            if (auto* canvas = obj.GetComponent<Engine::Canvas>()) {
                canvasFrame = Engine::Ref<Engine::Canvas>(*canvas);
                canvas->rectTransform().transform().localScale = {1.f, 1.f, 1.f};
            } else {
                Engine::Log::Error("FrameShow: the template \"CanvasFrame\" has no canvas");
            }
        }
    }
    if (!panelConfirm) panelConfirm = LoadTemplate("PanelConfirm");
    if (!panelRate) panelRate = LoadTemplate("PanelRate");
    if (!panelNotice) panelNotice = LoadTemplate("PanelNotice");
}

PanelConfirm* FrameShow::Raise(const Engine::Template* recipe, const char* name) {
    // Covers both a template that did not load and a canvas that could not be made.
    if (!recipe || !canvasFrame) {
        Engine::Log::Errorf("FrameShow: cannot raise {}", name);
        return nullptr;
    }
    // Pooled, so that closed dialogs are reused rather than made again.
    PoolManager::CreatePool(*recipe);
    Engine::SceneObject& obj = PoolManager::Spawn(*recipe, &canvasFrame->gameObject().transform(), {0.f, 0.f, 0.f});
    // Off, so that the show below enables it afresh and its enable-time resets run every time.
    obj.SetActive(false);
    auto& rect = Engine::RectTransform::Of(obj);
    // Anchors on opposite corners with zero offsets make the panel fill the canvas at any size.
    // This is set on every raise, because a recycled copy comes with whatever layout it last had.
    rect.SetAnchors({0.f, 0.f}, {1.f, 1.f});
    rect.SetOffsetMin({0.f, 0.f});
    rect.SetOffsetMax({0.f, 0.f});
    obj.transform().localScale = {1.f, 1.f, 1.f};
    auto* panel = obj.GetComponent<PanelConfirm>();
    if (!panel) Engine::Log::Errorf("FrameShow: the template \"{}\" has no PanelConfirm", name);
    return panel;
}

PanelConfirm* FrameShow::ShowConfirm(std::string_view title, std::string_view content, Action yesAction,
                                     Action noAction) {
    CheckRefr();
    PanelConfirm* panel = Raise(panelConfirm, "PanelConfirm");
    if (panel) panel->ShowConfirm(title, content, std::move(yesAction), std::move(noAction));
    return panel;
}

PanelConfirm* FrameShow::ShowNotice(std::string_view title, std::string_view content, Action okAction) {
    CheckRefr();
    // A notice is a PanelConfirm as well, built from a template of its own.
    PanelConfirm* panel = Raise(panelNotice, "PanelNotice");
    if (panel) panel->ShowNotice(title, content, std::move(okAction));
    return panel;
}

PanelConfirm* FrameShow::ShowRatePopup(Action rateAction, Action latterAction) {
    CheckRefr();
    PanelConfirm* panel = Raise(panelRate, "PanelRate");
    if (!panel) return nullptr;
    // The wrapper owns rateAction, so it stays valid until the panel is answered, long after this
    // call has returned. An empty rateAction is skipped and the store page still opens.
    Action rateYes = [rateAction = std::move(rateAction)] {
        Engine::OpenUrl::Open(StorePage());
        if (rateAction) rateAction();
    };
    panel->ShowConfirm("Rate us!", "You rating helps us provide updates to the game!", std::move(rateYes),
                       std::move(latterAction));
    return panel;
}

FrameBase* FrameShow::Topmost() {
    if (!canvasFrame) return nullptr;
    const auto& children = canvasFrame->gameObject().children();
    // Later children lie on top of earlier ones, so the walk starts at the last. Testing before
    // the decrement lets the unsigned index stop at 0 and copes with an empty list.
    for (size_t i = children.size(); i-- > 0;) {
        Engine::SceneObject& obj = *children[i];
        if (!obj.IsAlive() || !obj.activeInHierarchy()) continue;
        // A panel that is fading out is still active but no longer open, so it is passed over and
        // the one beneath it is found.
        if (auto* frame = obj.GetComponent<FrameBase>(); frame && frame->IsOpen()) return frame;
    }
    return nullptr;
}

int FrameShow::OpenCount() {
    if (!canvasFrame) return 0;
    int n = 0;
    // Uses the same test as Topmost, so the count is 0 exactly when Topmost would return null.
    for (const auto& child : canvasFrame->gameObject().children())
        if (child->IsAlive() && child->activeInHierarchy())
            if (auto* frame = child->GetComponent<FrameBase>(); frame && frame->IsOpen()) ++n;
    return n;
}

}  // namespace GameCommon::UI
