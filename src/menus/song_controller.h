#pragma once
#include <vector>

#include "data/song_info.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/template_object.h"

namespace Engine {
class RectTransform;
}  // namespace Engine

class GameManager;
class Song;
class SongData;

enum class TypeSongController {
    AllSong = 0,
    HotSong = 1,
    Favorite = 2,
};

// One song list on a vertical scroll view: every catalog song, ten hot songs drawn once per run,
// or the player's favourites. The all-songs and hot lists keep ten entry objects whatever the
// catalog's size and re-target them while the player scrolls; entry i always shows a song whose
// index k in songInfos has k mod 10 = i, standing in slot k. The favourites list makes one entry
// per favourite each time it is shown and destroys them when it is hidden.
class SongController : public Engine::Component {
public:
    static constexpr float kSlotPitch = 220.f;
    static constexpr int kEntryCount = 10;
    // How far past the screen's edge an entry goes before it jumps ten slots.
    static constexpr float kRecycleMargin = 100.f;
    // Scrolled further than this from the top, the top entry is put away.
    static constexpr float kTopSongHideOffset = 500.f;
    static constexpr float kHiddenX = 1000.f;
    static constexpr float kSlideSeconds = 0.4f;

    // Set in the scene: the recipe of one entry, which carries a Song.
    Engine::Template songTemplate;
    std::vector<Engine::Ref<Engine::SceneObject>> songBtns;
    std::vector<Engine::Ref<Song>> songs;
    // Set in the scene: the scroll view's content, parent of every entry.
    Engine::Ref<Engine::RectTransform> content;
    Engine::Ref<Engine::SceneObject> topSong;
    Engine::Ref<Song> topS;
    // Set in the scene: slot 0's vertical position in the content, and the band kept above it.
    float topPosition = 0.f;
    float topHeight = 0.f;
    float contentPosition = 0.f;
    SongData* songData = nullptr;
    TypeSongController typeSongController = TypeSongController::AllSong;
    // The list's songs in display order: the catalog's own records, never copies.
    std::vector<SongInfo*> songInfos;
    Engine::Ref<Engine::RectTransform> rect;
    Engine::Ref<GameManager> gameManager;

    // The menu's first opening in a run slides the all-songs list in.
    void OnFirstOpening();
    void RegisterListenerForSong();
    // Bound to the scroll view's change notification.
    void OnScrollMove();

    // The point of slot k in the content.
    Engine::Vector2 Slot(int k) const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void Build();
    void LoadFavourite();
    void SizeContent();
    Song* CreateEntry(int k);
    void Retarget(Song& entry, int k);
    void SlideIn();
    int IndexOf(const SongInfo* song) const;
};
