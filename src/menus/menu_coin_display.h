#pragma once
#include "foundation/callback.h"
#include "foundation/event_param.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/tween/tween.h"

namespace Engine {
class Animator;
class Text;
}  // namespace Engine

// The coin balance on the menu. It shows the wallet's balance whenever it is shown, and on OnCoinChanged it
// counts from the number it shows to the new balance while its coin gives a little punch.
class MenuCoinDisplay : public Engine::Component {
public:
    static constexpr float kCountSeconds = 0.6f;

    Engine::Ref<Engine::Text> coinText;
    // Triggered with "Gain" when the balance grows.
    Engine::Ref<Engine::Animator> punch;

    // Listens to OnCoinChanged on the current scene's bus; the menu calls it each time it opens.
    void Register();
    // The balance as shown right now (mid-count it lies between the old and the new one).
    int Shown() const { return shown; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnCoinChanged(Observer::EventParam);
    void Show(int value);

    int shown = 0;
    Engine::Tween count;
};
