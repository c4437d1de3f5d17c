/*
 * Runs the "more apps" panel, its install buttons and the connectivity test against a real local
 * HTTP server started as a child process. Each panel test builds the panel with a path that
 * selects the server's answer, lets the web requests settle, then checks entries, log lines,
 * notices and opened addresses. The tests of a suite share one server, while the world, display
 * and recorded addresses are set up afresh for each test.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/display.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/input/screen.h"
#include "platform/sdk/web_request.h"
#include "platform/storage/resources.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_pixels.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "services/get_app_data.h"
#include "services/share_game.h"
#include "support/world_fixture.h"

// Handed to posix_spawnp so the child gets this process's environment.
extern char** environ;

namespace {

using namespace Engine;

// The promotion service: a Python HTTP server on 127.0.0.1 with the answers the game must survive.
class PromoServer {
public:
    // The child reports its port as the first line on its standard output, which is piped back
    // here, so the constructor blocks until that line or the end of the pipe. If a step fails,
    // port stays 0 and SetUp stops the test.
    PromoServer() {
        const std::string script = (std::filesystem::path(__FILE__).parent_path() / "promo_server.py").string();
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child the pipe's write end becomes standard output, and the read end, which it
        // has no use for, is closed.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        char* argv[] = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()), nullptr};
        // A failed spawn resets pid to 0, which keeps the destructor from signalling: kill with
        // pid 0 would reach this process's own group.
        if (posix_spawnp(&pid, "python3", &actions, nullptr, argv, environ) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        char buf[32] = {};
        size_t n = 0;
        while (n < sizeof buf - 1) {
            // Reads one byte at a time up to the newline, so "8123" and a newline give port 8123.
            // The parent has closed its own write end, so a child that exits without printing
            // yields 0 here instead of a read that never returns; atoi of the empty buffer is then
            // 0.
            const ssize_t r = ::read(fds[0], buf + n, 1);
            if (r <= 0 || buf[n] == '\n') break;
            ++n;
        }
        ::close(fds[0]);
        port = std::atoi(buf);
    }
    ~PromoServer() {
        // waitpid reaps the child after the signal, so no zombie process is left behind.
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    pid_t pid = 0;
    int port = 0;
};

class CrossPromotionTest : public WorldTest {
protected:
    // Called once per suite: the parameterised suite derived from this class starts and stops a
    // server of its own through the same pointer.
    static void SetUpTestSuite() { server = new PromoServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_GT(server->port, 0) << "the test server did not start";
        WorldTest::SetUp();
        Resources::UseDefaultRoots();
        Screen::SetSimulatedSize(1080, 1920);
        ASSERT_TRUE(Display::Open({DisplayMode::Headless, 540, 960}));
        // Addresses that pass the check land in `opened` instead of starting a browser.
        OpenUrl::SetOpener([this](const std::string& url) { opened.push_back(url); });
    }
    void TearDown() override {
        Display::Close();
        WorldTest::TearDown();
    }
    // The panels, asking `path` of the server, with timeouts short enough for a test.
    GetAppData& Build(const std::string& path) {
        // The address and limits are set before a frame is stepped, and the request is under way
        // after the first one. The list limit, 1u << 20, is the 1048576 bytes named in the log
        // line for the oversized answer.
        GetAppData& g = BuildMoreAppsPanels();
        g.urlAndroid = server->Url(path);
        g.listOptions = {1000, 1500, 1u << 20};
        g.imageOptions = {1000, 1500, 2u << 20};
        return g;
    }
    // Frames until the web thread is done with everything asked and its answers have landed.
    static void Settle() {
        // One pass is not enough, because the logos can be asked for only once the list has
        // landed. Each pass steps a frame, then waits for the web thread; the two frames after the
        // loop deliver the last answers.
        for (int i = 0; i < 3; ++i) {
            Frames(1);
            EXPECT_TRUE(WebRequest::WaitIdle(10.0));
        }
        Frames(2);
    }
    static std::vector<std::string> Names(const GetAppData& g) {
        std::vector<std::string> out;
        // A destroyed entry shows up as "<gone>" in the comparison instead of being dereferenced.
        for (const auto& e : g.entries) out.push_back(e ? e->txtName->text : "<gone>");
        return out;
    }
    int Notices() const { return notices; }
    std::function<void()> Notice() {
        return [this] { ++notices; };
    }

    static inline PromoServer* server = nullptr;
    std::vector<std::string> opened;
    int notices = 0;
};

TEST_F(CrossPromotionTest, AGoodListFillsThePanelWithEntriesAndTheirLogos) {
    LogCapture log;
    GetAppData& g = Build("/list.json");
    Settle();
    ASSERT_TRUE(g.isLoadedData);
    EXPECT_EQ(Names(g), (std::vector<std::string>{"Orbit Garden", "Paper Harbor"})) << "the game itself is left out";
    EXPECT_EQ(g.entries[0]->ID, 0);
    EXPECT_EQ(g.entries[1]->ID, 2) << "ids count every game of the answer";
    // The colour follows the ID, not the place in the list: the second entry has ID 2 because the
    // game itself used up ID 1.
    EXPECT_EQ(g.entries[1]->BG->color, g.entries[1]->listBG[2]);
    EXPECT_TRUE(log.Contains("[Game_MoreApp] 2 games listed"));
    // Each entry takes its height plus 30, so two entries of height 200 would give 460.
    EXPECT_FLOAT_EQ(RectTransform::Of(*g.content).sizeDelta.y, 2 * (g.entryHeight + 30.f));
    for (const auto& e : g.entries) {
        ASSERT_TRUE(e->logo->overrideSprite.IsSet()) << e->txtName->text;
        EXPECT_EQ(RectTransform::Of(e->logo->gameObject()).sizeDelta, (Vector2{200.f, 200.f}))
            << "a 48-pixel logo is scaled into the rectangle, not read past its edge";
    }
    g.ShowMoreListApp(Notice(), nullptr);
    EXPECT_TRUE(g.moreApp->activeInHierarchy());
    EXPECT_EQ(Notices(), 0);

    // The panel as the player sees it: kept for review, and its entries where the layout puts them.
    Frames(2);
    const char* dir = std::getenv("TB_LOOK_DIR");
    const auto out = std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) /
                     "more_apps_panel.png";
    ASSERT_TRUE(Display::SaveScreenshot(out));
    FramePixels f;
    ASSERT_TRUE(f.Read());
    // Brings the rectangles up to date before pixels are looked up by them.
    UiSystem::RefreshLayout();
    for (const auto& e : g.entries) {
        const Rect logo = RectTransform::Of(e->logo->gameObject()).GetScreenRect();
        // The rectangle's y and the picture's rows run in opposite directions, hence the
        // subtraction: in a picture 960 high, y 700 is row 260.
        const uint8_t* p = f.At(static_cast<int>(logo.center().x), f.height - static_cast<int>(logo.center().y));
        const Rect install = RectTransform::Of(e->btnInstall->gameObject()).GetScreenRect();
        // Sampled 12 pixels in from the left edge, where the pill's own colour is found rather
        // than its centred label.
        const uint8_t* q = f.At(static_cast<int>(install.x + 12), f.height - static_cast<int>(install.center().y));
        EXPECT_GT(q[2], 180) << "the cyan install pill of " << e->txtName->text;
        EXPECT_LT(q[0], 140);
        if (e->ID == 0) {
            EXPECT_GT(p[1], 150) << "the downloaded green logo";
        } else {
            EXPECT_GT(p[0], 180) << "the downloaded orange logo, scaled up";
        }
    }
    g.entries[1]->ClickInstall();
    EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=com.example.paper"}));
}

// The server path to ask for, and a piece of the log line that its failure must leave.
struct BadAnswer {
    const char* path;
    const char* logged;
};

class BadAnswerTest : public CrossPromotionTest, public ::testing::WithParamInterface<BadAnswer> {};

TEST_P(BadAnswerTest, EndsInALogLineAndTheNoticeAndTheNextTapAsksAgain) {
    LogCapture log;
    GetAppData& g = Build(GetParam().path);
    Settle();
    EXPECT_FALSE(g.isLoadedData);
    EXPECT_FALSE(g.RequestInFlight()) << "the request ended within its timeouts";
    EXPECT_TRUE(log.Contains(GetParam().logged)) << GetParam().path;

    // The service mends: the tap that finds nothing shows the notice and asks again, and the
    // next tap shows the list.
    g.urlAndroid = server->Url("/list.json");
    g.ShowMoreListApp(Notice(), nullptr);
    EXPECT_EQ(Notices(), 1);
    EXPECT_TRUE(log.Contains("[Game_MoreApp] connect error"));
    EXPECT_FALSE(g.moreApp->activeInHierarchy());
    Settle();
    g.ShowMoreListApp(Notice(), nullptr);
    EXPECT_TRUE(g.moreApp->activeInHierarchy());
    // Exactly two: the retry must not add to leftovers of the failed attempt.
    EXPECT_EQ(g.entries.size(), 2u);
}

// Four ways to fail: an unreadable body, an error status, an answer slower than the timeouts and
// one over the size limit.
INSTANTIATE_TEST_SUITE_P(Answers, BadAnswerTest,
                         ::testing::Values(BadAnswer{"/bad.json", "is not the expected JSON"},
                                           BadAnswer{"/500", "HTTP 500"},
                                           BadAnswer{"/slow.json", "Timeout"},
                                           BadAnswer{"/huge.json", "larger than 1048576 bytes"}),
                         [](const auto& info) {
                             // gtest accepts only letters, digits and underscores in these names,
                             // so "/bad.json" loses its slash and becomes "bad_json".
                             std::string n = info.param.path + 1;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST_F(CrossPromotionTest, ALogoThatIsNotAPictureKeepsItsStandInAndThePanelWorks) {
    LogCapture log;
    GetAppData& g = Build("/notimage.json");
    Settle();
    // The list counts as loaded although one logo failed: pictures are judged entry by entry, and
    // the other entry still gets its own.
    ASSERT_TRUE(g.isLoadedData);
    EXPECT_TRUE(log.Contains("the logo of Orbit Garden is not a usable picture"));
    EXPECT_FALSE(g.entries[0]->logo->overrideSprite.IsSet());
    EXPECT_EQ(g.entries[0]->txtLetter->text, "O") << "the designed stand-in stays";
    EXPECT_TRUE(g.entries[1]->logo->overrideSprite.IsSet());
    g.ShowMoreListApp(Notice(), nullptr);
    EXPECT_TRUE(g.moreApp->activeInHierarchy());
}

TEST_F(CrossPromotionTest, InstallButtonsOpenOnlyHttpsAndStoreAddresses) {
    LogCapture log;
    GetAppData& g = Build("/js.json");
    Settle();
    ASSERT_EQ(g.entries.size(), 2u);
    g.entries[0]->ClickInstall();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.Contains("refused to open \"javascript:alert(1)\""));
    // Covers other schemes, a missing host, user details before the host, and spaces, quotes or
    // line breaks within the address. Strings that begin with dashes are refused too, as a program
    // given one could read it as an option.
    for (const char* bad : {"http://example.com", "file:///etc/passwd", "https://", "javascript:x", "",
                            "https:///path", "https://user:pw@example.com/", "https://example.com/a b",
                            "https://example.com/\"q\"", "https://example.com/\n--help", "market://", "--version"})
        EXPECT_FALSE(OpenUrl::IsAllowed(bad)) << bad;
    // The upper-case scheme shows that case is ignored when schemes are compared.
    for (const char* good : {"https://example.com/a", "HTTPS://example.com", "market://details?id=x", "itms-apps://x",
                             "https://play.google.com/store/apps/details?id=com.tamboro.game"})
        EXPECT_TRUE(OpenUrl::IsAllowed(good)) << good;
}

TEST_F(CrossPromotionTest, TapsWhileARequestIsUnderWayStartNoSecondOne) {
    GetAppData& g = Build("/list_later.json");
    // One frame starts the request, and the delayed answer keeps it in flight during both taps.
    Frames(1);
    ASSERT_TRUE(g.RequestInFlight());
    g.ShowMoreListApp(Notice(), nullptr);
    g.ShowMoreListApp(Notice(), nullptr);
    EXPECT_EQ(Notices(), 2) << "not loaded yet: the notice";
    Settle();
    // A second request would have listed the games again, giving four entries instead of two.
    EXPECT_EQ(g.entries.size(), 2u) << "every game listed once";
    EXPECT_EQ(g.listApp.size(), 2u);
}

TEST_F(CrossPromotionTest, TheConnectivityTestRemembersASuccess) {
    auto& net = SceneObject::Create("GameNetwork").AddComponent<GameCommon::GameNetwork>();
    net.linkTest = server->Url("/500");
    net.timeoutMs = 1500;
    // The failing address comes first, because after a success CheckInternet starts no further
    // test.
    net.CheckInternet();
    Settle();
    EXPECT_FALSE(GameCommon::GameNetwork::isConnected);
    net.linkTest = server->Url("/generate_204");
    net.CheckInternet();
    Settle();
    EXPECT_TRUE(GameCommon::GameNetwork::isConnected);
    net.linkTest = server->Url("/500");
    net.CheckInternet();
    // Read straight after the call, with no frame between, so a test that had started would still
    // be seen as running.
    EXPECT_FALSE(net.Checking()) << "once connected, no more tests";
}

}  // namespace
