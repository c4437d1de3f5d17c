#pragma once
#include <array>
#include <functional>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "play_screen/image_look.h"

namespace Engine {
class Button;
class CanvasGroup;
class Image;
class RectTransform;
class Text;
}  // namespace Engine

class AudioManager;

namespace GameCommon::UI {

// A closable panel. Its buttons are wired once, before its first frame; showing it plays a short
// entrance (the backdrop fades in, the card settles from a little small), in real time so a
// paused round's panels move too.
class FrameBase : public Engine::Component {
public:
    using Action = std::function<void()>;

    // The close button, when the panel has one.
    Engine::Ref<Engine::Button> btnClose;
    // Run when the panel is hidden; set by Show.
    Action actionHide;
    // The entrance's parts, when the layout has them.
    Engine::Ref<Engine::CanvasGroup> fade;
    Engine::Ref<Engine::RectTransform> card;

    virtual void OnButtonClose();
    virtual void Hide();
    virtual void Show(Action actionClose);

    // Open and not yet answered or closed.
    bool IsOpen() const;

protected:
    void Start() override;
    void OnEnable() override;
    // Wires the buttons; runs once, before the first frame.
    virtual void WireButtons();
    // The exit has ended: the panel's object goes off.
    virtual void Gone();

    // Set when an answer or a close has begun: until the panel has gone, taps on it do nothing.
    bool closing = false;
    // The exit has begun.
    bool exiting = false;
};

// A confirmation with two answers, or a notice with one. Once hidden it goes back to the pool.
class PanelConfirm : public FrameBase {
public:
    Engine::Ref<Engine::Button> btnYes;
    Engine::Ref<Engine::Button> btnNo;
    Engine::Ref<Engine::Text> txtContent;
    Engine::Ref<Engine::Text> txtTitle;
    Action actionYes;
    Action actionNo;

    void ShowConfirm(std::string_view title, std::string_view content, Action yesAction, Action noAction);
    void ShowNotice(std::string_view title, std::string_view content, Action okAction);
    void OnButtonYes();
    void OnButtonNo();
    void Hide() override;

protected:
    void WireButtons() override;
    // Back to the pool.
    void Gone() override;

private:
    void Answer(bool yes);
    void ClickSound();
    void SetTexts(std::string_view title, std::string_view content);
};

// The rate panel's five stars and its confirm button, beside the panel's PanelConfirm: five
// stars confirm as "yes" (the store page), fewer as "no" (later).
class PanelRate : public Engine::Component {
public:
    static constexpr int kStars = 5;

    Engine::Ref<PanelConfirm> panelConfirm;
    std::array<Engine::Ref<Engine::Image>, kStars> starBtnImg;
    ImageLook goldStar;
    ImageLook grayStar;
    Engine::Ref<Engine::SceneObject> okBtn;
    int stars = 0;
    Engine::Ref<AudioManager> audioManager;

    // 1 to 5, from the star buttons left to right.
    void ChooseStar(int i);
    void OK();

protected:
    void OnEnable() override;
};

}  // namespace GameCommon::UI
