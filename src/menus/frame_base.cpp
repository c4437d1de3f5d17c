/*
 * Runs the life of a modal panel: Show activates the object, OnEnable resets its flags and plays
 * the entrance, Hide runs the stored action and fades out, and Gone switches the object off.
 * PanelConfirm adds answers to this: an answer marks the panel as closing, runs its action and
 * then takes the same way out through Hide, after which Gone also hands the object to the pool.
 * PanelRate turns a star count into one of those two answers.
 */
#include "menus/frame_base.h"

#include <algorithm>
#include <string>

#include "audio/audio_manager.h"
#include "foundation/pool_manager.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace GameCommon::UI {
namespace {
constexpr float kFadeSeconds = 0.16f;
// The exit: short, and the panel keeps taking touches (without acting on them) until it has gone,
// so the second tap of a double tap lands on nothing.
constexpr float kExitSeconds = 0.12f;
constexpr float kSettleSeconds = 0.28f;
constexpr float kStartScale = 0.88f;

// Replaces whatever was listening to the button with one operation of the panel.
template <class P>
void Wire(const Engine::Ref<Engine::Button>& button, P& panel, void (P::*operation)()) {
    if (!button) return;
    button->onClick.RemoveAllListeners();
    // The listener holds a Ref and looks the panel up at click time, so a click that comes after
    // the panel is gone does nothing.
    Engine::Ref<P> target(panel);
    button->onClick.AddListener([target, operation] {
        if (P* p = target.Get()) (p->*operation)();
    });
}
}  // namespace

// ---- FrameBase

void FrameBase::Start() { WireButtons(); }

void FrameBase::WireButtons() { Wire(btnClose, *this, &FrameBase::OnButtonClose); }

void FrameBase::OnEnable() {
    // A recycled panel still carries the flags of its last exit; left set, they would make it
    // ignore every tap.
    closing = exiting = false;
    if (fade) {
        // An exit fade still running would pull the alpha back down against the entrance, and the
        // exit also left interactable off.
        Engine::TweenManager::Kill(*fade);
        fade->interactable = true;
        fade->alpha = 0.f;
        Engine::UiTweens::Fade(*fade, 1.f, kFadeSeconds).SetEase(Engine::Ease::OutQuad).SetUpdate(true);
    }
    if (card) {
        Engine::TweenManager::Kill(*card);
        card->transform().localScale = {kStartScale, kStartScale, 1.f};
        Engine::UiTweens::Scale(*card, {1.f, 1.f, 1.f}, kSettleSeconds).SetEase(Engine::Ease::OutBack).SetUpdate(true);
    }
}

// False as soon as an answer or a close begins, although the object stays active until its fade
// ends.
bool FrameBase::IsOpen() const { return IsAlive() && gameObject().activeInHierarchy() && !closing; }

void FrameBase::OnButtonClose() {
    if (!IsOpen()) return;
    Hide();
}

void FrameBase::Hide() {
    // Tests exiting and not closing, because Answer sets closing before it calls Hide; a test of
    // closing would leave an answered panel on screen.
    if (exiting || !IsAlive() || !gameObject().activeInHierarchy()) return;
    exiting = closing = true;
    // Taken first: the action may raise another panel, even this one's next copy.
    Action hide = std::move(actionHide);
    actionHide = nullptr;
    if (hide) hide();
    if (!IsAlive()) return;
    // Without a fade, or if the action has already switched the object off, there is nothing to
    // animate and the exit ends at once.
    if (!fade || !gameObject().activeInHierarchy()) {
        Gone();
        return;
    }
    Engine::TweenManager::Kill(*fade);
    fade->interactable = false;
    Engine::Ref<FrameBase> self(*this);
    Engine::UiTweens::Fade(*fade, 0.f, kExitSeconds)
        .SetEase(Engine::Ease::OutQuad)
        .SetUpdate(true)
        .OnComplete([self] {
            // OnEnable clears exiting, so a panel enabled again during the fade is not switched
            // off by the exit it has left behind.
            if (FrameBase* f = self.Get(); f && f->exiting) f->Gone();
        });
}

void FrameBase::Gone() { gameObject().SetActive(false); }

void FrameBase::Show(Action actionClose) {
    actionHide = std::move(actionClose);
    gameObject().SetActive(true);
}

// ---- PanelConfirm

void PanelConfirm::WireButtons() {
    FrameBase::WireButtons();
    Wire(btnYes, *this, &PanelConfirm::OnButtonYes);
    Wire(btnNo, *this, &PanelConfirm::OnButtonNo);
}

void PanelConfirm::SetTexts(std::string_view title, std::string_view content) {
    if (txtContent) txtContent->text = std::string(content);
    if (txtTitle) txtTitle->text = std::string(title);
}

void PanelConfirm::ShowConfirm(std::string_view title, std::string_view content, Action yesAction,
                               Action noAction) {
    actionYes = std::move(yesAction);
    actionNo = std::move(noAction);
    SetTexts(title, content);
    Show(nullptr);
}

void PanelConfirm::ShowNotice(std::string_view title, std::string_view content, Action okAction) {
    actionYes = std::move(okAction);
    SetTexts(title, content);
    Show(nullptr);
}

void PanelConfirm::ClickSound() {
    if (AudioManager* audio = AudioManager::Instance()) audio->SoundPlayOneShot(0);
}

void PanelConfirm::OnButtonYes() { Answer(true); }

void PanelConfirm::OnButtonNo() { Answer(false); }

void PanelConfirm::Answer(bool yes) {
    if (!IsOpen()) return;
    // Answered: from here on taps on the panel do nothing, and the answer is taken off the panel
    // before it runs, so it runs once and a copy raised by it starts clean.
    closing = true;
    ClickSound();
    Action answer = std::move(yes ? actionYes : actionNo);
    actionYes = nullptr;
    actionNo = nullptr;
    Engine::Ref<PanelConfirm> self(*this);
    if (answer) answer();
    // The answer may have destroyed this panel, so the Ref is tested before the panel is touched
    // again.
    if (self) Hide();
}

// Closing without an answer drops both actions, so neither runs, and the pooled copy does not keep
// alive what they captured.
void PanelConfirm::Hide() {
    actionYes = nullptr;
    actionNo = nullptr;
    FrameBase::Hide();
}

// Recycling waits for the end of the exit, so the pool cannot hand the object out again while it
// is still fading.
void PanelConfirm::Gone() {
    FrameBase::Gone();
    PoolManager::Recycle(&gameObject());
}

// ---- PanelRate

void PanelRate::OnEnable() {
    audioManager = AudioManager::Instance();
    stars = 0;
    // The button stays hidden until ChooseStar has set a count.
    if (okBtn) okBtn->SetActive(false);
    for (const auto& img : starBtnImg)
        if (img) grayStar.ApplyTo(*img);
}

void PanelRate::ChooseStar(int i) {
    if (audioManager) audioManager->SoundPlayOneShot(0);
    // Out-of-range values are pulled in, so 7 counts as 5. With 3 stars, images 0 to 2 turn gold
    // and images 3 and 4 turn gray.
    stars = std::clamp(i, 0, kStars);
    for (int j = 0; j < kStars; ++j) {
        const auto& img = starBtnImg[static_cast<size_t>(j)];
        if (!img) continue;
        (j < stars ? goldStar : grayStar).ApplyTo(*img);
    }
    if (okBtn) okBtn->SetActive(true);
}

void PanelRate::OK() {
    if (!panelConfirm) return;
    // With no star chosen neither branch runs, and the panel stays open.
    if (stars == kStars)
        panelConfirm->OnButtonYes();
    else if (stars >= 1)
        panelConfirm->OnButtonNo();
}

}  // namespace GameCommon::UI
