#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace Engine {
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace Engine

namespace DailyRewardsKit {

class DailyRewards;

// How the calendar's panel looks; the app fills it from its own palette so the panel reads as
// part of the app.
struct PanelTheme {
    Engine::Color veil = Engine::Color::Hex(0x070b24, 0.85f);
    Engine::Color cardTop = Engine::Color::Hex(0x1f2a6b);
    Engine::Color cardBottom = Engine::Color::Hex(0x070b24);
    Engine::Color rim = Engine::Color::Hex(0xffd23f);
    Engine::Color cellTop = Engine::Color::Hex(0x121a4a);
    Engine::Color cellBottom = Engine::Color::Hex(0x070b24);
    Engine::Color cellEdge = Engine::Color::Hex(0x8a5cff);
    // The claimable day.
    Engine::Color today = Engine::Color::Hex(0x38f6ff);
    // Days already claimed this week.
    Engine::Color claimed = Engine::Color::Hex(0xff4fd8);
    Engine::Color text = Engine::Color::White();
    Engine::Color softText = Engine::Color::Hex(0xb9c2ff);
    Engine::Color amount = Engine::Color::Hex(0xffd23f);
    Engine::Color buttonTop = Engine::Color::Hex(0xffd23f);
    Engine::Color buttonBottom = Engine::Color::Hex(0xff9a1f);
    Engine::Color buttonLabel = Engine::Color::Hex(0x070b24);
    Engine::Color waitingButton = Engine::Color::Hex(0x1f2a6b);
    // The picture of a coin ("" draws a gold disc).
    std::string coinPicture;
    float cornerRadius = 56.f;
};

// The calendar's own panel: the week as seven cells (claimed, today, to come), the claim button
// and, while nothing is claimable, the time until the next reward. The app decides what the
// claim button does (onClaim); the panel only shows the calendar's state, again on Redraw.
class DailyRewardsPanel : public Engine::Component {
public:
    // Builds the panel, hidden, as a full-screen child of a canvas object.
    static DailyRewardsPanel& Build(Engine::SceneObject& parent, DailyRewards& calendar, const PanelTheme& theme);

    std::function<void()> onClaim;
    // Each button of the panel plays this first (the app's click sound).
    std::function<void()> onButtonSound;

    void Show();
    void Hide();
    bool IsShown() const;
    // Shows the calendar's state: cells, button, countdown.
    void Redraw();

    // What Redraw showed, for whoever checks the panel.
    enum class CellState { Claimed, Today, Waiting, Future };
    CellState StateOf(int day) const;
    Engine::Button* ClaimButton() const;
    Engine::Button* CloseButton() const;
    std::string ButtonText() const;

protected:
    void Update() override;

private:
    struct Cell {
        Engine::Ref<Engine::Image> face, edge, glow, check;
        Engine::Ref<Engine::Text> title, amount;
        Engine::Ref<Engine::SceneObject> tag;
        CellState state = CellState::Future;
    };
    void PressClaim();
    void PressClose();
    void ShowCountdown();

    DailyRewards* calendar = nullptr;
    PanelTheme theme;
    Engine::Ref<Engine::SceneObject> root;
    std::vector<Cell> cells;
    Engine::Ref<Engine::Button> claimButton, closeButton;
    Engine::Ref<Engine::Image> claimFace, claimHalo;
    Engine::Ref<Engine::Text> claimLabel, subtitle;
    int64_t shownSeconds = -1;
};

}  // namespace DailyRewardsKit
