/*
 * Fetches a JSON list of promoted games and shows it in two panels: a scrolling list, and a large
 * card for one randomly picked game. BuildMoreAppsPanels creates both panels, hands their parts to
 * the GetAppData component and then activates the root. The component requests the list at Start;
 * the answer passes through ParseList into listApp, from which the entries and the card are built,
 * and each picture arrives later through its own request. The flags inFlight and isLoadedData
 * decide whether a request may start and whether a panel may open. Callbacks that can outlive
 * their object hold an Engine::Ref and check it first.
 */
#include "services/get_app_data.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/reset_list.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/render/png_image.h"
#include "platform/render/texture.h"
#include "platform/ui/back_handler.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/control_name.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text.h"
#include "play_screen/hud_widgets.h"

using namespace HudWidgets;
using Engine::Color;
using Engine::Image;
using Engine::SceneObject;

namespace {

constexpr int kMoreAppsSortingOrder = 70;
// The promotion service's address; the makers' list is served on this machine.
constexpr const char* kDefaultListUrl = "http://127.0.0.1:8089/tamboro/more_apps.json";
// Added to the entry height to give the distance between entries, with half of it falling above
// and half below each one.
constexpr float kEntryGap = 30.f;
// Limits the pixel count, not each side: 4096 x 1024 passes as well as 2048 x 2048. At four bytes
// a pixel the limit is 16 MiB of decoded data.
constexpr size_t kMaxLogoPixels = 2048u * 2048u;

// Lets the service send a field in several JSON types: a missing or null field reads as empty, a
// string as itself, and other values as their JSON text, so the number 4.5 becomes "4.5".
std::string Text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

// Registered during static initialization. The callback touches only the static reference, so it
// needs no live component.
const bool GetAppData::s_reset = Engine::ResetList::Add([] { instance.Reset(); });

// ---- ObjectApp

void ObjectApp::Start() {
    // BuildEntry leaves this marker hidden, so it appears only once the entry has started.
    if (adsAndroid) adsAndroid->SetActive(true);
    // The listener keeps a reference instead of a bare this, so a click that comes after the entry
    // is destroyed does nothing.
    Engine::Ref<ObjectApp> self(*this);
    if (btnInstall) btnInstall->onClick.AddListener([self] {
        if (ObjectApp* o = self.Get()) o->ClickInstall();
    });
}

// Must run before ChangeSprite, which picks its colours from the ID stored here. Each text is
// optional, but ID and Url are set whether or not the texts exist.
void ObjectApp::LoadData(const std::string& name, const std::string& description, const std::string& url, int id) {
    if (txtName) txtName->text = name;
    if (txtDes) txtDes->text = description;
    if (txtLetter) txtLetter->text = name.empty() ? "?" : name.substr(0, 1);
    ID = id;
    Url = url;
}

void ObjectApp::ChangeSprite() {
    // The remainder wraps the ID around the list: with five colours, ID 7 takes index 2. An empty
    // list leaves the image as it is, which also avoids a division by zero.
    auto pick = [this](const std::vector<Color>& list, const Engine::Ref<Engine::Image>& img) {
        if (img && !list.empty()) img->color = list[static_cast<size_t>(ID) % list.size()];
    };
    pick(listBG, BG);
    pick(listReview, review);
    pick(listReview1, review1);
}

void ObjectApp::ClickInstall() {
    Engine::OpenUrl::Open(Url);
}

// ---- GetAppData

void GetAppData::Awake() {
    // An address set before Awake wins, then a non-empty environment variable, then the built-in
    // default.
    if (urlAndroid.empty()) {
        const char* env = std::getenv("TAMBORO_MORE_APPS_URL");
        urlAndroid = env && *env ? env : kDefaultListUrl;
    }
    instance = Engine::Ref<GetAppData>(*this);
}

void GetAppData::Start() {
    RequestList();
}

void GetAppData::OnDestroy() {
    // Only the registered component clears the reference, so destroying another copy leaves the
    // current one reachable.
    if (instance.Get() == this) instance.Reset();
}

// Does nothing once a list has been accepted. After a failure both flags are false, so the next
// call asks again.
void GetAppData::RequestList() {
    // One request at a time: a second tap while the first is under way would list every game twice.
    if (inFlight || isLoadedData) return;
    // Set before the request is made, because OnList clears it. Set afterwards, it could stay true
    // for good if the answer came back within the call.
    inFlight = true;
    Engine::Ref<GetAppData> self(*this);
    Engine::WebRequest::Get(urlAndroid, listOptions, [self](Engine::WebResponse r) {
        if (GetAppData* g = self.Get()) g->OnList(r);
    });
}

// Works on the text alone, without any component state. Invalid JSON, a missing "data" and a wrong
// type all raise exceptions, which the single catch turns into false and a message.
bool GetAppData::ParseList(std::string_view body, const std::string& ignoreName, std::vector<AppData>& out,
                           std::string& error) {
    // Entries collect here first, so an error at a late entry cannot leave a half-filled list with
    // the caller.
    std::vector<AppData> parsed;
    try {
        const nlohmann::json doc = nlohmann::json::parse(body);
        const nlohmann::json& data = doc.at("data");
        if (!data.is_array()) throw std::runtime_error("\"data\" is not a list");
        for (size_t i = 0; i < data.size(); ++i) {
            const nlohmann::json& g = data[i];
            // One malformed entry rejects the whole answer, and the message gives its index in the
            // data.
            if (!g.is_object()) throw std::runtime_error("entry " + std::to_string(i) + " is not an object");
            AppData a;
            // The id is the position in the service's answer, counted before the ignored game is
            // dropped. If entry 1 of three is ignored, the remaining ids are 0 and 2.
            a.id = static_cast<int>(i);
            a.name = Text(g, "name");
            a.description = Text(g, "description");
            a.linkDownload = Text(g, "link_download");
            a.linkLogo = Text(g, "image");
            a.linkBanner = Text(g, "image_cover");
            // A rating sent as 4.5 or as "4.5" takes the same path through Text. A missing one is
            // an empty string, which strtof reads as 0.
            a.star = std::strtof(Text(g, "star").c_str(), nullptr);
            // A rating out of five; "nan", "inf" or nonsense read as none.
            if (!(a.star >= 0.f && a.star <= 5.f)) a.star = 0.f;
            if (a.name != ignoreName) parsed.push_back(std::move(a));
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    out = std::move(parsed);
    return true;
}

void GetAppData::OnList(const Engine::WebResponse& r) {
    // Cleared before any return, so that a failed fetch or a bad answer does not block later
    // requests.
    inFlight = false;
    if (!r.ok) {
        isLoadedData = false;
        Engine::Log::Warningf("[Game_MoreApp] the list could not be fetched from {}: {}", urlAndroid, r.error);
        return;
    }
    std::vector<AppData> parsed;
    std::string error;
    if (!ParseList(r.body, ignoreName, parsed, error)) {
        // Not loaded: the next tap asks again rather than showing an empty panel for the run.
        isLoadedData = false;
        Engine::Log::Warningf("[Game_MoreApp] the list from {} is not the expected JSON: {}", urlAndroid, error);
        return;
    }
    // BuildList and PrepareFull both read listApp, so it has to be in place before they run.
    listApp = std::move(parsed);
    isLoadedData = true;
    Engine::Log::Infof("[Game_MoreApp] {} games listed", listApp.size());
    BuildList();
    PrepareFull();
}

// Rebuilds the visible entries from listApp. Without a content node or an entry factory it returns
// early, and the parsed list is kept but not drawn.
void GetAppData::BuildList() {
    if (!content || !objAppTmp) return;
    // Old entries are destroyed before their references are dropped; clearing first would leave
    // their objects in the panel with nothing to find them by.
    for (auto& e : entries)
        if (e) Engine::World::Destroy(e->gameObject());
    entries.clear();
    Engine::RectTransform& rt = Engine::RectTransform::Of(*content);
    // The content must be as tall as all its entries for scrolling to reach the last one. With a
    // height of 260 and a gap of 30, three games need 870.
    rt.sizeDelta = {0.f, (entryHeight + kEntryGap) * static_cast<float>(listApp.size())};
    for (size_t i = 0; i < listApp.size(); ++i) {
        const AppData& a = listApp[i];
        ObjectApp& entry = objAppTmp(*content);
        // The added half places each entry in the middle of its slot: with slots of 290, the first
        // three sit at -145, -435 and -725.
        Engine::RectTransform::Of(entry.gameObject()).anchoredPosition = {
            0.f, -(entryHeight + kEntryGap) * (static_cast<float>(i) + 0.5f)};
        entry.gameObject().SetActive(true);
        entry.LoadData(a.name, a.description, a.linkDownload, a.id);
        // Returns before the picture is there, so the entry shows its coloured panel and letter
        // until the download succeeds, and keeps them if it fails.
        LoadImage(a.linkLogo, entry.logo, "logo of " + a.name);
        entry.ChangeSprite();
        // Numbered by place in the shown list, which can differ from the entry's id when the
        // ignored game came earlier in the answer.
        if (entry.btnInstall) Engine::NameControl(entry.btnInstall->gameObject(), "installApp" + std::to_string(i));
        entries.emplace_back(entry);
    }
}

// Picks one game at random for the large card and sets its banner, name and install link. It runs
// when the list arrives and again whenever ShowMoreApp is asked for another game.
void GetAppData::PrepareFull() {
    if (listApp.empty()) return;
    // The result is used directly as an index, so it has to stay below the list size. The empty
    // list is turned away above because it has no valid index.
    const int k = Engine::Random::Range(0, static_cast<int>(listApp.size()));
    const AppData& a = listApp[static_cast<size_t>(k)];
    LoadImage(a.linkBanner, bannerFull, "banner of " + a.name);
    if (bannerName) bannerName->text = a.name;
    if (btnInstallAppFull) {
        // The same button serves every pick. Without this, a tap would also open the links of the
        // games picked before.
        btnInstallAppFull->onClick.RemoveAllListeners();
        // A copy of the link, so the listener does not depend on listApp, which a later answer
        // replaces.
        const std::string link = a.linkDownload;
        btnInstallAppFull->onClick.AddListener([link] { Engine::OpenUrl::Open(link); });
    }
}

bool GetAppData::DecodePicture(std::string_view body, std::vector<uint8_t>& rgba, int& width, int& height,
                               std::string& error) {
    // The decoder gets the pixel limit too, so it can refuse a large picture itself; the checks
    // below then test what it actually returned.
    if (!Engine::PngImage::ReadMemory(body.data(), body.size(), rgba, width, height, error, kMaxLogoPixels))
        return false;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The signs are tested first because a negative side turns into a huge number when converted
    // to size_t. The byte count matters because FromPixels gets only a pointer and the two sides:
    // a 100 x 50 picture must hold exactly 20,000 bytes.
    if (width <= 0 || height <= 0 || pixels > kMaxLogoPixels || rgba.size() != pixels * 4) {
        error = fmt::format("the decoded picture has the wrong size ({} x {}, {} bytes)", width, height, rgba.size());
        return false;
    }
    return true;
}

// Downloads, decodes and shows one picture. An empty address, a failed download or an unusable
// picture leaves the target's present look alone, and what only names the picture in the log.
void GetAppData::LoadImage(const std::string& url, Engine::Ref<Engine::Image> target, const std::string& what) {
    if (url.empty() || !target) return;
    // Captures the target and the label but not the component, which the callback does not need.
    // If the image is destroyed while the download runs, the answer is dropped.
    Engine::WebRequest::Get(url, imageOptions, [target, what](Engine::WebResponse r) {
        Engine::Image* image = target.Get();
        if (!image) return;
        if (!r.ok) {
            Engine::Log::Warningf("[Game_MoreApp] the {} could not be fetched: {}", what, r.error);
            return;
        }
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        std::string error;
        if (!DecodePicture(r.body, rgba, w, h, error)) {
            Engine::Log::Warningf("[Game_MoreApp] the {} is not a usable picture: {}", what, error);
            return;
        }
        auto texture = Engine::Textures::FromPixels(w, h, rgba.data());
        if (!texture) return;
        // The whole picture, scaled into the entry's rectangle whatever its own size.
        image->overrideSprite = Engine::Sprite::FromTexture(texture);
        image->preserveAspect = true;
        // White and no bottom colour replace the two panel colours that the image had while it
        // waited for its picture.
        image->color = Color::White();
        image->bottomColor.reset();
        // The stand-in's initial gives way to the picture.
        if (SceneObject* letter = image->gameObject().Find("Letter")) letter->SetActive(false);
        Engine::Log::Debugf("[Game_MoreApp] {} shown ({} x {})", what, w, h);
    });
}

// Opens the list panel if the list is loaded, and otherwise runs error. A call made before the
// list is there also starts a request, so a later call can succeed. In the error case closeMoreApp
// is discarded without being called.
void GetAppData::ShowMoreListApp(std::function<void()> error, std::function<void()> closeMoreApp) {
    if (!isLoadedData) RequestList();
    if (isLoadedData && moreApp) {
        onClose = std::move(closeMoreApp);
        moreApp->SetActive(true);
        return;
    }
    if (error) error();
    Engine::Log::Error("[Game_MoreApp] connect error");
}

// Works like ShowMoreListApp but for the large card. With moreTime true a new game is drawn before
// the card opens; with false the card keeps the game prepared earlier.
void GetAppData::ShowMoreApp(bool moreTime, std::function<void()> error, std::function<void()> closeMoreApp) {
    if (!isLoadedData) RequestList();
    if (isLoadedData && moreAppFull) {
        if (moreTime) PrepareFull();
        onClose = std::move(closeMoreApp);
        moreAppFull->SetActive(true);
        return;
    }
    if (error) error();
    Engine::Log::Error("[Game_MoreApp] connect error");
}

// Hides both panels, since they share one onClose, and then runs that callback at most once for
// each opening.
void GetAppData::CloseMoreApp() {
    if (moreApp) moreApp->SetActive(false);
    if (moreAppFull) moreAppFull->SetActive(false);
    // The callback is taken out and the member cleared before the call, so a callback that opens a
    // panel again can store a new onClose without losing it here.
    auto close = std::move(onClose);
    onClose = nullptr;
    if (close) close();
}

// ---- The panels

namespace {

// Deduces the component type, so the assignments below need not spell it out.
template <class T>
Engine::Ref<T> RefTo(T& t) {
    return Engine::Ref<T>(t);
}

// Builds one list entry with blank texts and returns it inactive. BuildList positions it,
// activates it and then fills it.
ObjectApp& BuildEntry(SceneObject& parent) {
    // The height of 260 has to agree with entryHeight, from which BuildList works out the spacing;
    // changing only one makes entries overlap or drift apart.
    SceneObject& obj = Node(parent, "App", At::Top, {}, {940.f, 260.f});
    obj.SetActive(false);
    auto& app = obj.AddComponent<ObjectApp>();
    Image& bg = Panel(obj, Palette::NavyLight.WithAlpha(0.96f), Palette::Navy.WithAlpha(0.96f), 40.f);
    Outline(obj, Palette::Violet.WithAlpha(0.5f), 2.f, 40.f);
    SceneObject& logoObj = Node(obj, "Logo", At::Left, {140.f, 0.f}, {200.f, 200.f});
    Image& logo = Panel(logoObj, Palette::Magenta, Palette::Violet, 36.f);
    // LoadImage finds this child by the name "Letter" to hide it once the logo is shown, so the
    // two names must stay the same.
    Engine::Text& letter =
        Label(logoObj, "Letter", "?", 110.f, Palette::White, Engine::FontStyle::Bold, At::Center, {}, {200.f, 200.f});
    Engine::Text& name = Label(obj, "Name", "", 46.f, Palette::White, Engine::FontStyle::Bold, At::TopLeft,
                               {500.f, -62.f}, {500.f, 60.f});
    name.alignment = Engine::TextAnchor::MiddleLeft;
    Engine::Text& des = Label(obj, "Description", "", 30.f, Palette::Soft, Engine::FontStyle::Regular, At::TopLeft,
                              {500.f, -130.f}, {500.f, 76.f});
    des.alignment = Engine::TextAnchor::UpperLeft;
    des.overflow = Engine::TextOverflow::Wrap;
    // The two rating decorations: a star and a heart, in the entry's colours.
    SceneObject& stars = Node(obj, "Stars", At::BottomLeft, {330.f, 50.f}, {140.f, 48.f});
    Image& review = Icon(stars, "Review", "images/ui_star", At::Left, {26.f, 0.f}, {48.f, 48.f}, Palette::Gold);
    Image& review1 = Icon(stars, "Review1", "images/ui_heart", At::Left, {90.f, 0.f}, {44.f, 44.f}, Palette::Cyan);
    // No click handler is given here because ObjectApp::Start adds the one that opens the entry's
    // link.
    Engine::Button& install = PillButton(obj, "Install", "INSTALL", At::BottomRight, {-150.f, 55.f}, {240.f, 80.f},
                                         Looks::Primary, nullptr);
    SceneObject& marker = Node(obj, "Ads", At::TopRight, {-50.f, -30.f}, {64.f, 32.f});
    Panel(marker, Palette::Gold, std::nullopt, 8.f);
    Label(marker, "Label", "AD", 22.f, Palette::Night, Engine::FontStyle::Bold, At::Center, {}, {60.f, 30.f});
    marker.SetActive(false);
    app.logo = RefTo(logo);
    app.BG = RefTo(bg);
    app.review = RefTo(review);
    app.review1 = RefTo(review1);
    app.txtName = RefTo(name);
    app.txtDes = RefTo(des);
    app.txtLetter = RefTo(letter);
    app.btnInstall = RefTo(install);
    app.adsAndroid = RefTo(marker);
    // The three lists have equal length, so one ID takes the same index in each: ID 1 gives the
    // second background with a cyan star and a magenta heart.
    app.listBG = {Palette::NavyLight, Color::Hex(0x2a1f6b), Color::Hex(0x1f3b6b), Color::Hex(0x3a1f5b), Color::Hex(0x1f4b5b)};
    app.listReview = {Palette::Gold, Palette::Cyan, Palette::Magenta, Palette::Violet, Palette::GoldDeep};
    app.listReview1 = {Palette::Cyan, Palette::Magenta, Palette::Gold, Palette::GoldDeep, Palette::Violet};
    return app;
}

}  // namespace

// Calling it again returns the component already registered instead of building a second set of
// panels.
GetAppData& BuildMoreAppsPanels() {
    if (GetAppData* existing = GetAppData::Instance()) return *existing;
    SceneObject& root = SceneObject::Create("MoreApps");
    // Kept inactive while the panels are built and wired, and activated only as the last step.
    root.SetActive(false);
    Engine::SceneManager::DontDestroyOnLoad(root);
    auto& canvas = root.AddComponent<Engine::Canvas>();
    canvas.referenceResolution = {1080.f, 1920.f};
    canvas.sortingOrder = kMoreAppsSortingOrder;
    auto& data = root.AddComponent<GetAppData>();
    Engine::Ref<GetAppData> self(data);
    // Shared by both close buttons and both back handlers, so each way out runs the same onClose.
    auto close = [self] {
        if (GetAppData* g = self.Get()) g->CloseMoreApp();
    };

    // The list.
    SceneObject& panel = Fill(root, "MoreAppPanel");
    Panel(panel, Palette::Night.WithAlpha(0.9f), Color::Hex(0x1a0a3a).WithAlpha(0.92f), 0.f).raycastTarget = true;
    Glow(panel, "TitleGlow", At::Top, {0.f, -170.f}, {800.f, 200.f}, Palette::Cyan.WithAlpha(0.25f));
    Engine::Text& title = Label(panel, "Title", "MORE GAMES", 80.f, Palette::White, Engine::FontStyle::Bold, At::Top,
                                {0.f, -170.f}, {800.f, 110.f});
    title.outlineWidth = 3.f;
    title.outlineColor = Palette::Magenta;
    Label(panel, "Subtitle", "From the makers of Tamboro", 36.f, Palette::Soft, Engine::FontStyle::Regular, At::Top,
          {0.f, -250.f}, {800.f, 50.f});
    SceneObject& list = Node(panel, "List", At::Top, {0.f, -1010.f}, {960.f, 1400.f});
    list.AddComponent<Engine::RectMask>();
    auto& scroll = list.AddComponent<Engine::ScrollView>();
    SceneObject& contentObj = list.CreateChild("Content");
    Engine::RectTransform& content = Engine::RectTransform::Of(contentObj);
    // Anchored along the top edge with its pivot there too, the content takes the list's full
    // width and grows downwards when BuildList sets its height.
    content.anchorMin = {0.f, 1.f};
    content.anchorMax = {1.f, 1.f};
    content.pivot = {0.5f, 1.f};
    content.sizeDelta = {0.f, 0.f};
    scroll.content = RefTo(content);
    Engine::NameControl(PillButton(panel, "Close", "CLOSE", At::Bottom, {0.f, 120.f}, {420.f, 110.f}, Looks::Quiet, close)
                            .gameObject(),
                        "moreAppsCloseBtn");
    Engine::NamePanel(panel, "moreAppsPanel");
    panel.SetActive(false);

    // One game, large.
    SceneObject& full = Fill(root, "MoreAppFull");
    Panel(full, Palette::Night.WithAlpha(0.9f), std::nullopt, 0.f).raycastTarget = true;
    SceneObject& card = Node(full, "Card", At::Center, {}, {980.f, 900.f});
    Panel(card, Palette::NavyLight.WithAlpha(0.97f), Palette::Night.WithAlpha(0.97f), 56.f);
    Outline(card, Palette::Cyan.WithAlpha(0.7f), 3.f, 56.f);
    SceneObject& bannerObj = Node(card, "Banner", At::Top, {0.f, -270.f}, {900.f, 440.f});
    Image& banner = Panel(bannerObj, Palette::Violet, Palette::Magenta, 30.f);
    Engine::Text& bannerName = Label(card, "Name", "", 56.f, Palette::White, Engine::FontStyle::Bold, At::Top,
                                     {0.f, -560.f}, {900.f, 80.f});
    // Has no handler until PrepareFull has picked a game and attached its link.
    Engine::Button& installFull =
        PillButton(card, "Install", "INSTALL", At::Bottom, {0.f, 200.f}, {480.f, 120.f}, Looks::Primary, nullptr);
    Engine::NameControl(
        PillButton(card, "Close", "CLOSE", At::Bottom, {0.f, 70.f}, {300.f, 90.f}, Looks::Quiet, close).gameObject(),
        "moreAppFullCloseBtn");
    Engine::NameControl(installFull.gameObject(), "moreAppFullInstallBtn");
    Engine::NamePanel(full, "moreAppFullPanel");
    full.SetActive(false);

    // Back closes either panel, as its close button does.
    Engine::BackHandler::On(panel, close);
    Engine::BackHandler::On(full, close);
    data.moreApp = RefTo(panel);
    data.moreAppFull = RefTo(full);
    data.content = RefTo(contentObj);
    data.bannerFull = RefTo(banner);
    data.bannerName = RefTo(bannerName);
    data.btnInstallAppFull = RefTo(installFull);
    // The factory BuildList calls for each game; while it is unset, no entries are made.
    data.objAppTmp = [](SceneObject& parent) -> ObjectApp& { return BuildEntry(parent); };
    // Comes after all the references are assigned, so the component does not start work with its
    // panels still unset.
    root.SetActive(true);
    return data;
}
