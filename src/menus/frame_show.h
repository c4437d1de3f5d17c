#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/ref.h"

namespace Engine {
class Canvas;
struct Template;
}  // namespace Engine

namespace GameCommon::UI {

class FrameBase;
class PanelConfirm;

// Raises the library's modal panels from anywhere with one call: a confirmation, a notice and
// the rate panel. Each call takes a fresh (or recycled) copy of its template from the pool, on a
// canvas of its own above the game's canvases, on top of the panels already open: two notices
// raised in a row are two notices, and answering one leaves the other.
class FrameShow {
public:
    using Action = std::function<void()>;

    // Sorting order of the dialogs' canvas: above the game's own canvases and the loading cover.
    static constexpr int kSortingOrder = 200;

    static inline Engine::Ref<Engine::Canvas> canvasFrame;
    static inline const Engine::Template* panelConfirm = nullptr;
    static inline const Engine::Template* panelRate = nullptr;
    static inline const Engine::Template* panelNotice = nullptr;

    // Each returns the raised panel, or null (after a log line) when its template is missing.
    static PanelConfirm* ShowConfirm(std::string_view title, std::string_view content, Action yesAction,
                                     Action noAction);
    static PanelConfirm* ShowNotice(std::string_view title, std::string_view content, Action okAction);
    // "Rate us!": five stars open the game's store page, then rateAction runs; fewer run latterAction.
    static PanelConfirm* ShowRatePopup(Action rateAction, Action latterAction);

    // The open panel on top, or null: the back key closes it.
    static FrameBase* Topmost();
    static int OpenCount();
    // The game's page in the app store, built from its package identifier.
    static std::string StorePage();

private:
    static void CheckRefr();
    static PanelConfirm* Raise(const Engine::Template* recipe, const char* name);
};

}  // namespace GameCommon::UI
