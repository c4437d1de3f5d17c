/*
 * Checks the score formatter and the star bands as plain functions, with tables centred on the
 * values where the result changes.
 */
#include "play_screen/score_text.h"

#include <gtest/gtest.h>

#include "gameplay/round_model.h"

namespace {

TEST(ScoreText, PlainBelowTenThousandThenTenthsOfThousandsWithHalvesToEven) {
    const struct {
        int score;
        const char* shown;
    } cases[] = {
        {0, "0"},         {25, "25"},       {9999, "9999"},     {10000, "10K"},
        {10050, "10K"},   {10150, "10.2K"}, {12345, "12.3K"},   {10250, "10.2K"},
        {10350, "10.4K"}, {99999, "100K"},  {123456, "123.5K"}, {1000000, "1000K"},
    };
    // 12345 is 123.45 tenths and rounds to 12.3K; the halves 102.5 and 103.5 go to the even 102
    // and 104.
    for (const auto& c : cases) EXPECT_EQ(FormatScoreText(c.score), c.shown) << c.score;
}

TEST(StarBand, BandsAreTestedInOrderAndTheThirdNeedsAFullBar) {
    const float m = 120.f;
    const struct {
        float value;
        int band;
    } cases[] = {
        {0.f, 0},    {39.9f, 0},  {40.f, 1},    {79.9f, 1}, {80.f, 2},
        {118.8f, 2}, {119.5f, 2}, {119.99f, 2}, {120.f, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(StarBand(c.value, m), c.band) << c.value;
}

TEST(StarBand, ABarWithoutLengthEarnsNothing) {
    // Both values reach a maximum of zero, yet neither may count as a full bar.
    EXPECT_EQ(StarBand(0.f, 0.f), 0);
    EXPECT_EQ(StarBand(3.f, 0.f), 0);
}

}  // namespace
