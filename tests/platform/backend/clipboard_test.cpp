#include "platform/backend/clipboard.h"

#include <gtest/gtest.h>

#include "platform/backend/display.h"
#include "platform/storage/env_guard.h"
#include "support/world_fixture.h"

namespace {

using namespace Engine;
using Engine::Testing::EnvGuard;

class ClipboardTest : public WorldTest {
protected:
    void TearDown() override {
        Display::Close();
        WorldTest::TearDown();
    }
};

// Headless there is no desktop: the text is only kept, for the run and its tests to read.
TEST_F(ClipboardTest, HeadlessTheTextIsKeptInTheRun) {
    ASSERT_TRUE(Display::Open({DisplayMode::Headless, 90, 160}));
    EXPECT_FALSE(Clipboard::Put("Download and play: https://example.org/x"));
    EXPECT_EQ(Clipboard::Text(), "Download and play: https://example.org/x");
    EXPECT_FALSE(Clipboard::SystemText().has_value());
    EXPECT_FALSE(Clipboard::Put(""));
    EXPECT_EQ(Clipboard::Text(), "");
}

// With a window the text goes through the platform's clipboard and reads back from it
// (the dummy driver keeps SDL's own clipboard; under X the server's selection holds it).
TEST_F(ClipboardTest, WithAWindowTheDesktopsClipboardHoldsTheText) {
    EnvGuard env({"SDL_VIDEODRIVER"});
    EnvGuard::Set("SDL_VIDEODRIVER", "dummy");
    ASSERT_TRUE(Display::Open({DisplayMode::Windowed, 90, 160}));
    const std::string text = "Ünïcode and quotes \"'; $(x) — https://example.org/?a=1&b=2";
    EXPECT_TRUE(Clipboard::Put(text));
    EXPECT_EQ(Clipboard::Text(), text);
    EXPECT_EQ(Clipboard::SystemText().value_or("<none>"), text);
}

}  // namespace
