/*
 * Keeps a number on the menu in step with the wallet. Showing or hiding the display writes the
 * balance outright, while a coin change runs a tween from the number on view; both go through
 * Show, which records the value the next count starts from.
 */
#include "menus/menu_coin_display.h"

#include <cmath>
#include <string>

#include "data/wallet.h"
#include "foundation/event_dispatcher_extension.h"
#include "platform/render/animator.h"
#include "platform/ui/text.h"

void MenuCoinDisplay::Register() {
    Observer::EventDispatcherExtension::RegisterListener(
        *this, Observer::EventID::OnCoinChanged, Observer::Callback(this, &MenuCoinDisplay::OnCoinChanged));
}

void MenuCoinDisplay::OnEnable() {
    Show(Wallet::Balance());
}

void MenuCoinDisplay::OnDisable() {
    // A count cut short by hiding the menu ends on the real balance.
    count.Kill();
    Show(Wallet::Balance());
}

void MenuCoinDisplay::OnCoinChanged(Observer::EventParam) {
    const int target = Wallet::Balance();
    // The running tween must stop first, or its later steps would overwrite the new count.
    // Interrupted at 130 on the way from 100 to 160, a change to 190 carries on from 130.
    count.Kill();
    if (target > shown && punch) punch->SetTrigger("Gain");
    if (!isActiveAndEnabled() || target == shown) {
        Show(target);
        return;
    }
    const float from = static_cast<float>(shown);
    count = Engine::TweenManager::Float(*this, from, static_cast<float>(target), kCountSeconds,
                                        [this, target](float v) { Show(static_cast<int>(std::lround(v))); })
                .SetEase(Engine::Ease::OutCubic)
                .OnComplete([this, target] { Show(target); });
}

void MenuCoinDisplay::Show(int value) {
    shown = value;
    if (coinText) coinText->text = std::to_string(value);
}
