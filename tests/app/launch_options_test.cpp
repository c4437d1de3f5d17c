/*
 * Passes argument lists to ParseLaunchOptions and checks what comes back: an error text, empty on
 * success, beside the options filled from the flags. One full valid line is read back field by
 * field. The refusals are tried one option at a time and need only a non-empty error, so the
 * wording of the messages can change freely.
 */
#include <gtest/gtest.h>

#include "app/launch_options.h"

TEST(LaunchOptionsTest, ParsesTheFlagsAndRejectsNonsense) {
    auto ok = ParseLaunchOptions({"--headless", "--screen", "1080x2340", "--fps", "144", "--frames", "10",
                                  "--seed", "7", "--mode", "endless", "--loops", "2", "--play-song", "3",
                                  "--autoplay", "--result-json", "--screenshot", "a.png", "--at", "2.5",
                                  "--script", "flow.tbs", "--list-controls", "--from-menu"});
    ASSERT_TRUE(ok.error.empty()) << ok.error;
    const auto& o = ok.options;
    EXPECT_TRUE(o.headless && o.autoplay && o.resultJson);
    EXPECT_EQ(o.screenWidth, 1080);
    EXPECT_EQ(o.screenHeight, 2340);
    EXPECT_EQ(o.fps, 144);
    EXPECT_EQ(o.frames, 10);
    EXPECT_EQ(o.seed.value(), 7u);
    EXPECT_EQ(o.mode, "endless");
    EXPECT_EQ(o.loops, 2);
    EXPECT_EQ(o.playSong, 3);
    EXPECT_EQ(o.screenshotPath, "a.png");
    EXPECT_DOUBLE_EQ(o.screenshotAt, 2.5);
    EXPECT_EQ(o.scriptPath, "flow.tbs");
    EXPECT_TRUE(o.listControls && o.fromMenu);

    // Each row is parsed alone, so one refusal can't cover for another. "--fps" and "--script" at
    // the end of a row lack their value, and "1080" lacks its height.
    const std::vector<std::vector<std::string>> bad = {
        {"--screen", "1080"}, {"--screen", "10x10"}, {"--fps", "0"}, {"--fps"},       {"--mode", "easy"},
        {"--pitch", "4"},     {"--seed", "-1"},      {"--frames", "x"}, {"--what"}, {"--seconds", "-2"}, {"--script"},
    };
    for (const auto& args : bad) EXPECT_FALSE(ParseLaunchOptions(args).error.empty()) << args[0];
}

// from_chars reads "nan" and "inf"; a limit of infinity would never end a run.
TEST(LaunchOptionsTest, EveryNumberOptionRefusesNanAndInfinity) {
    // 1e999 spells no infinity but is too large for a double, so an out-of-range number must be
    // refused too.
    for (const char* option : {"--seconds", "--fps", "--at", "--pitch"})
        for (const char* value : {"nan", "NaN", "inf", "-inf", "infinity", "1e999"})
            EXPECT_FALSE(ParseLaunchOptions({option, value}).error.empty()) << option << " " << value;
    for (const char* option : {"--frames", "--seed", "--play-song", "--loops"})
        for (const char* value : {"nan", "inf"})
            EXPECT_FALSE(ParseLaunchOptions({option, value}).error.empty()) << option << " " << value;
}

