#pragma once
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace Engine {
class Slider;
class Text;
}  // namespace Engine

class GunInfo;
class SongInfo;
class TileInfo;

// The first scene's loader: it switches the engine's diagnostic log off for the run, loads the
// catalogs, waits three seconds and then loads the menu behind its loading bar, showing
// "Loading... N%" as the load advances.
class Intro : public Engine::Component {
public:
    static constexpr double kWaitSeconds = 3.0;

    Engine::Ref<Engine::Slider> loadingSlider;
    Engine::Ref<Engine::Text> text;
    // The catalogs' own lists; null when a catalog could not be loaded.
    std::vector<SongInfo>* songInfos = nullptr;
    std::vector<GunInfo>* gunInfos = nullptr;
    std::vector<TileInfo>* tileInfos = nullptr;

    // The bar's value and the text for a load progress: a progress of 0.9 or more is a full bar.
    static float BarValue(float progress);
    static std::string LoadingText(float progress);

protected:
    void Awake() override;
    void Start() override;

private:
    Engine::Routine LoadAsynchronously();
    void ShowProgress(float progress);
};
