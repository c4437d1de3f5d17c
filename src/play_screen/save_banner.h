#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/storage/prefs.h"

namespace Engine {
class Text;
class SceneObject;
}  // namespace Engine

// "Progress can't be saved: ..." across the top of every screen while the store cannot write:
// a full disk (until a commit succeeds again) or a read-only store (for the whole run). The
// values stay in memory and the next save point tries again; the player is told, not left to
// find out at the next start that coins are gone.
class SaveBanner final : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> panel;
    Engine::Ref<Engine::Text> label;

    // The problem shown, None while hidden (tests read it).
    Engine::PrefsWriteProblem Shown() const { return shown; }

protected:
    void Update() override;

private:
    Engine::PrefsWriteProblem shown = Engine::PrefsWriteProblem::None;
};

// The banner's line for a problem ("" for None).
const char* SaveBannerText(Engine::PrefsWriteProblem problem);
// Makes the banner once; it survives scene loads.
SaveBanner& BuildSaveBanner();
