#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/sdk/web_request.h"

namespace Engine {
class Button;
class Image;
class Text;
}  // namespace Engine

// One promoted game.
struct AppData {
    int id = 0;
    float star = 0.f;
    std::string name;
    std::string description;
    std::string linkDownload;
    std::string linkLogo;
    std::string linkBanner;
};

// One entry of the more-apps list.
class ObjectApp final : public Engine::Component {
public:
    Engine::Ref<Engine::Image> logo, BG, review, review1;
    Engine::Ref<Engine::Text> txtName, txtDes, txtLetter;
    Engine::Ref<Engine::Button> btnInstall;
    Engine::Ref<Engine::SceneObject> adsAndroid;
    int ID = 0;
    std::string Url;
    // At least five looks each, chosen by ID.
    std::vector<Engine::Color> listBG, listReview, listReview1;

    void LoadData(const std::string& name, const std::string& description, const std::string& url, int id);
    void ChangeSprite();
    void ClickInstall();

protected:
    void Start() override;
};

// The makers' other games: the list is fetched from the promotion service on a web thread,
// parsed, and shown in the more-apps panel with each game's logo and install button.
class GetAppData final : public Engine::Component {
public:
    static GetAppData* Instance() { return instance.Get(); }
    // The service's answer: {"data": [{"name", "description", "link_download", "image",
    // "image_cover", "star"}, ...]}; the entry named ignoreName (this game) is left out. False
    // with the reason when the answer is not that shape; `out` is then untouched.
    static bool ParseList(std::string_view body, const std::string& ignoreName, std::vector<AppData>& out,
                          std::string& error);
    // A logo or banner as downloaded: a PNG of at most 2048 × 2048 pixels, decoded to RGBA rows.
    static bool DecodePicture(std::string_view body, std::vector<uint8_t>& rgba, int& width, int& height,
                              std::string& error);

    std::string urlAndroid;
    std::string urlIOS;
    std::vector<AppData> listApp;
    std::string ignoreName = "Tamboro";
    bool isLoadedData = false;
    // The list's request; its timeouts and size cap are settings so that tests can shorten them.
    Engine::WebOptions listOptions{5000, 10000, 1u << 20};
    Engine::WebOptions imageOptions{5000, 10000, 2u << 20};

    // Set by the layout.
    Engine::Ref<Engine::SceneObject> moreApp, moreAppFull, content;
    Engine::Ref<Engine::Button> btnInstallAppFull;
    Engine::Ref<Engine::Image> bannerFull;
    Engine::Ref<Engine::Text> bannerName;
    std::function<ObjectApp&(Engine::SceneObject& parent)> objAppTmp;
    float entryHeight = 260.f;

    void ShowMoreListApp(std::function<void()> error, std::function<void()> closeMoreApp);
    void ShowMoreApp(bool moreTime, std::function<void()> error, std::function<void()> closeMoreApp);
    void CloseMoreApp();
    // Starts the request unless one is already under way.
    void RequestList();
    bool RequestInFlight() const { return inFlight; }
    std::vector<Engine::Ref<ObjectApp>> entries;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnList(const Engine::WebResponse& r);
    void BuildList();
    void PrepareFull();
    void LoadImage(const std::string& url, Engine::Ref<Engine::Image> target, const std::string& what);

    bool inFlight = false;
    std::function<void()> onClose;
    static inline Engine::Ref<GetAppData> instance;
    static const bool s_reset;
};

// Builds the more-apps panels on a persistent canvas and the component that fills them.
GetAppData& BuildMoreAppsPanels();
