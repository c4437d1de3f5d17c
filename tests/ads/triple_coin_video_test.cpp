#include <atomic>
#include <thread>

#include "ads/ad_network_fixture.h"
#include "foundation/event_dispatcher.h"
#include "platform/ui/button.h"

namespace {

using namespace GameCommon::GameAdvertisment;
using Observer::EventID;

class TripleCoinVideoTest : public AdNetworkTest {};

// The network reports "finished" twice, from its own thread, while the main thread goes on
// drawing frames: the coins change in the queued main-thread job only, and only once.
TEST_F(TripleCoinVideoTest, CoinsChangeOnceAndOnlyInTheMainThreadJob) {
    Configure([](Engine::AdSimSettings& s) { s.reportsPerShow = 2; });
    Run(0.5);
    ui->LoadWin(300, 10);
    const int paid = Coins();
    std::atomic<int> changes{0};
    std::atomic<bool> offMainThread{false};
    const auto main = mainThread;
    Observer::EventDispatcher::Instance().RegisterListener(
        EventID::OnCoinChanged, Observer::Callback([&, main](Observer::EventParam) {
            ++changes;
            if (std::this_thread::get_id() != main) offMainThread = true;
        }));

    Press(ui->winTrippleBtn.Get());
    ASSERT_NE(Overlay(), nullptr);
    Run(kVideoSeconds + 0.1);
    EXPECT_EQ(Coins(), paid) << "nothing is paid while the video plays";

    // Closing hands the result to the network's thread; the main thread has not drained yet.
    Engine::SceneObject* close = OverlayPart("adClose");
    ASSERT_TRUE(close && close->activeInHierarchy());
    close->GetComponent<Engine::Button>()->Press();
    Settle();
    EXPECT_EQ(Coins(), paid) << "the network's thread only queues the reward";
    EXPECT_EQ(CorvoMainThread::PendingJobs(), 1u) << "the second report queues nothing";

    Step(1);
    EXPECT_EQ(Coins(), paid + 20);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(offMainThread);
    EXPECT_FALSE(ui->winTrippleBtn->activeSelf());
    Run(1.0);
    EXPECT_EQ(Coins(), paid + 20);
    EXPECT_EQ(changes, 1);
}

}  // namespace
