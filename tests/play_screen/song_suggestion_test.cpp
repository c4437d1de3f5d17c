/*
 * Checks which two songs are suggested for a given pattern of bought and free ones. Choose gets
 * the catalog and the previous pair, and the random generator is seeded beforehand wherever a draw
 * may happen, so each run repeats exactly.
 */
#include "play_screen/song_suggestion.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/core/random.h"

namespace {

// A catalog whose songs are bought where the pattern says 'b' ("b.b" = bought, free, bought).
std::vector<SongInfo> Catalog(const std::string& pattern) {
    std::vector<SongInfo> songs(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Ids equal positions, so an expected id can be read straight off the pattern.
        songs[i].id = static_cast<int>(i);
        songs[i].isBought = pattern[i] == 'b';
    }
    return songs;
}

int Id(const SongInfo* s) {
    // A missing song becomes -1, so it fails a comparison instead of being dereferenced.
    return s ? s->id : -1;
}

TEST(SongSuggestion, FirstNotBoughtSongComesFirstWithTheNextOneWhenItIsFreeToo) {
    // A second of -2 asks only for some song. In "b.b." song 1 is the first free one, but song 2
    // after it is bought, so the second is drawn at random.
    const struct {
        const char* pattern;
        int first, second;
    } cases[] = {
        {"..bbb", 0, 1}, {"bb..b", 2, 3}, {"bbbb..", 4, 5}, {"b.b.", 1, -2},  // second random
    };
    for (const auto& c : cases) {
        // The suggestion points into this vector, which therefore has to live until the checks are
        // done.
        auto songs = Catalog(c.pattern);
        Engine::Random::InitState(7);
        const SongSuggestion s = SongSuggestion::Choose(songs, {});
        EXPECT_EQ(Id(s.first), c.first) << c.pattern;
        if (c.second >= 0)
            EXPECT_EQ(Id(s.second), c.second) << c.pattern;
        else
            EXPECT_NE(s.second, nullptr) << c.pattern;
    }
}

TEST(SongSuggestion, ABoughtSongAfterTheFirstFreeOneGivesARandomSecondThatMayRepeatTheFirst) {
    // Catalog "b.bb": the second suggestion is a random draw over all four songs.
    std::set<int> seconds;
    // With four songs to draw from, 200 seeds are ample for every index to turn up.
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        auto songs = Catalog("b.bb");
        Engine::Random::InitState(seed);
        const SongSuggestion s = SongSuggestion::Choose(songs, {});
        ASSERT_EQ(Id(s.first), 1);
        seconds.insert(Id(s.second));
    }
    EXPECT_EQ(seconds, (std::set<int>{0, 1, 2, 3})) << "every index is drawn, the first song included";
}

TEST(SongSuggestion, AllBoughtGivesTwoIndependentRandomSongsSometimesTheSame) {
    bool sawSame = false, sawDifferent = false;
    std::set<int> firsts;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        auto songs = Catalog("bbbb");
        Engine::Random::InitState(seed);
        const SongSuggestion s = SongSuggestion::Choose(songs, {});
        ASSERT_NE(s.first, nullptr);
        ASSERT_NE(s.second, nullptr);
        firsts.insert(Id(s.first));
        (s.first == s.second ? sawSame : sawDifferent) = true;
    }
    EXPECT_TRUE(sawSame);
    EXPECT_TRUE(sawDifferent);
    EXPECT_EQ(firsts.size(), 4u);
}

TEST(SongSuggestion, LastSongFreeKeepsTheSecondFromTheDrawsBeforeItOrWhatItHeld) {
    SongInfo held;
    // Lies outside the ids of the catalogs below, so the range checks would catch it.
    held.id = 99;
    {
        auto songs = Catalog("bb.");
        Engine::Random::InitState(3);
        // The pair passed in is what the result starts from. Songs 0 and 1 are bought and cause
        // draws that replace the held second; song 2 is free but has no successor to take its
        // place.
        const SongSuggestion s = SongSuggestion::Choose(songs, {nullptr, &held});
        EXPECT_EQ(Id(s.first), 2);
        EXPECT_NE(s.second, &held) << "the draws for the bought songs replaced it";
        EXPECT_GE(Id(s.second), 0);
        EXPECT_LE(Id(s.second), 2);
    }
    {
        // The only song is free, so nothing is drawn and nothing follows it: the held second
        // stays.
        auto songs = Catalog(".");
        const SongSuggestion s = SongSuggestion::Choose(songs, {nullptr, &held});
        EXPECT_EQ(Id(s.first), 0);
        EXPECT_EQ(s.second, &held);
    }
    {
        // An empty catalog hands the previous pair back unchanged.
        std::vector<SongInfo> none;
        const SongSuggestion s = SongSuggestion::Choose(none, {&held, &held});
        EXPECT_EQ(s.first, &held);
        EXPECT_EQ(s.second, &held);
    }
}

}  // namespace
