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
// "Loading... N%". The wait fills the first part of the bar, so the bar moves from the first
// frame instead of standing at 0 % for three seconds.
class Intro : public Engine::Component {
public:
    static constexpr double kWaitSeconds = 3.0;

    Engine::Ref<Engine::Slider> loadingSlider;
    Engine::Ref<Engine::Text> text;
    // The catalogs' own lists; null when a catalog could not be loaded.
    std::vector<SongInfo>* songInfos = nullptr;
    std::vector<GunInfo>* gunInfos = nullptr;
    std::vector<TileInfo>* tileInfos = nullptr;

    // The share of the bar the wait fills.
    static constexpr float kWaitShare = 0.4f;

    // The load's part for a load progress: a progress of 0.9 or more is a full load.
    static float BarValue(float progress);
    // The whole bar: the wait's share by how much of the wait has passed, then the load's.
    static float Overall(double waited, float progress);
    // "Loading... N%" for a whole-bar value.
    static std::string LoadingText(float overall);

protected:
    void Awake() override;
    void Start() override;

private:
    Engine::Routine LoadAsynchronously();
    void Show(float overall);
};
