#pragma once
#include <vector>

#include "data/song_info.h"

// The two songs the win and lose panels suggest, chosen from the catalog in index order: the
// first song not bought yet, beside the song after it when that one is not bought either (a
// random song otherwise). With every song bought, two independent random songs, possibly the
// same. Random indices come from Engine::Random.
struct SongSuggestion {
    SongInfo* first = nullptr;
    SongInfo* second = nullptr;

    // current: what the two entries show now. The second entry keeps what it holds when the first
    // not-bought song is the last of the catalog and no random draw happened before it; an empty
    // catalog keeps both.
    static SongSuggestion Choose(std::vector<SongInfo>& songs, SongSuggestion current);
};
