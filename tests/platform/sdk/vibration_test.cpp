#include "platform/sdk/vibration.h"

#include <gtest/gtest.h>

#include "platform/core/reset_list.h"

namespace Engine {
namespace {

class VibrationTest : public ::testing::Test {
protected:
    void TearDown() override { ResetList::ResetAll(); }
};

TEST_F(VibrationTest, EveryPulseIsCountedWithOrWithoutAGamepad) {
    Vibration::Vibrate();  // before Init: counted, nothing else happens
    Vibration::Init();
    Vibration::Init();
    EXPECT_TRUE(Vibration::IsInitialized());
    Vibration::Vibrate();
    Vibration::Vibrate();
    EXPECT_EQ(Vibration::PulseCount(), 3);
    // The test machine has no gamepad: nothing rumbles.
    EXPECT_EQ(Vibration::RumbleCount(), 0);
}

TEST_F(VibrationTest, ResetStartsAFreshRun) {
    Vibration::Init();
    Vibration::Vibrate();
    ResetList::ResetAll();
    EXPECT_FALSE(Vibration::IsInitialized());
    EXPECT_EQ(Vibration::PulseCount(), 0);
}

}  // namespace
}  // namespace Engine
