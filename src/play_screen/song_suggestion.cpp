#include "play_screen/song_suggestion.h"

#include "platform/core/random.h"

SongSuggestion SongSuggestion::Choose(std::vector<SongInfo>& songs, SongSuggestion current) {
    const int n = static_cast<int>(songs.size());
    auto randomSong = [&]() -> SongInfo* { return &songs[static_cast<size_t>(Engine::Random::Range(0, n))]; };
    SongSuggestion chosen = current;
    int remaining = 2;
    for (int i = 0; i < n && remaining >= 2; ++i) {
        SongInfo& song = songs[static_cast<size_t>(i)];
        if (!song.isBought) {
            chosen.first = &song;
            if (i + 1 < n) {
                SongInfo& next = songs[static_cast<size_t>(i + 1)];
                chosen.second = next.isBought ? randomSong() : &next;
                remaining = 0;
            } else {
                remaining = 1;
            }
        } else {
            // Draws are made for every bought song before the first free one; they only show when
            // that song turns out to be the last of the catalog.
            chosen.first = randomSong();
            chosen.second = randomSong();
        }
    }
    return chosen;
}
