/*
 * Fills a scroll view with song entries and keeps them matched to the scroll position. Build runs
 * on Awake and picks the records for songInfos according to the list's type; CreateEntry then
 * clones the template and Retarget places each clone and gives it its record. While the player
 * scrolls, OnScrollMove moves entries that have left the screen by ten slots through the same
 * Retarget. The favourites list skips those steps and is filled on enable and emptied on disable.
 * The panel itself rests off to the side at kHiddenX and is tweened to x = 0 by SlideIn.
 */
#include "menus/song_controller.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "data/game_manager.h"
#include "data/song_data.h"
#include "foundation/event_dispatcher.h"
#include "menus/song.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/input/screen.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tweens.h"

void SongController::Awake() {
    Build();
}

void SongController::Start() {
    contentPosition = 0.f;
}

// Slots run downwards, so y falls as k grows: slot 3 stands 660 units below topPosition.
Engine::Vector2 SongController::Slot(int k) const {
    return {0.f, topPosition - kSlotPitch * static_cast<float>(k)};
}

// Also sets gameManager, rect and songData, which OnEnable and LoadFavourite depend on. With no
// catalog it stops early and leaves the list without entries.
void SongController::Build() {
    gameManager = GameManager::Instance();
    rect = Engine::RectTransform::Of(gameObject());
    try {
        songData = &SongData::Instance();
    } catch (const std::exception&) {
        // The catalog has logged what is broken; the list stays empty.
        songData = nullptr;
    }
    songBtns.clear();
    songs.clear();
    if (!songData) return;

    switch (typeSongController) {
        case TypeSongController::HotSong: {
            std::vector<SongInfo*> shuffled;
            // songInfos keeps addresses of the catalog's own records, so they stay valid only
            // while the catalog leaves those records in place.
            for (SongInfo& s : songData->songInfos)
                if (!s.IsImported()) shuffled.push_back(&s);
            // Sattolo's shuffle: one cycle through every position, so no song keeps its place.
            for (int k = static_cast<int>(shuffled.size()) - 1; k >= 1; --k) {
                // Sattolo's method needs j strictly below k; drawing k itself would let a song
                // keep its place.
                const int j = Engine::Random::Range(0, k);
                std::swap(shuffled[static_cast<size_t>(k)], shuffled[static_cast<size_t>(j)]);
            }
            // The cut comes after the shuffle, so the ten kept songs come from the whole catalog
            // and not just from its start.
            shuffled.resize(std::min<size_t>(shuffled.size(), kEntryCount));
            songInfos = std::move(shuffled);
            break;
        }
        case TypeSongController::AllSong:
            songInfos.clear();
            // The player's own music has a list of its own.
            for (SongInfo& s : songData->songInfos)
                if (!s.IsImported()) songInfos.push_back(&s);
            break;
        case TypeSongController::Favorite:
            break;
    }

    if (typeSongController != TypeSongController::Favorite) {
        SizeContent();
        // The catalog promises ten songs; a shorter one gets one entry per song rather than a crash.
        const int count = std::min(kEntryCount, static_cast<int>(songInfos.size()));
        for (int i = 0; i < count; ++i) CreateEntry(i);
    }
    if (topS && !songInfos.empty()) {
        // The top entry draws from this list's own songs, so it can show a song that also stands
        // in a slot below.
        const int r = Engine::Random::Range(0, static_cast<int>(songInfos.size()));
        topS->songInfo = songInfos[static_cast<size_t>(r)];
        topS->Initiate();
    }
}

// The height covers every song, not just the ten live entries, so the scroll range fits the full
// list: 30 songs give topHeight + 6600.
void SongController::SizeContent() {
    if (Engine::RectTransform* c = content.Get())
        c->sizeDelta = {0.f, topHeight + kSlotPitch * static_cast<float>(songInfos.size())};
}

// Returns null when there is no content or the template carries no Song; in the second case the
// clone is destroyed so that no dead entry stays in the content. k must be a valid index into
// songInfos, as Retarget reads it unchecked.
Song* SongController::CreateEntry(int k) {
    Engine::RectTransform* c = content.Get();
    if (!c) return nullptr;
    Engine::SceneObject& obj = Engine::Instantiate(songTemplate, &c->transform());
    Song* entry = obj.GetComponent<Song>();
    if (!entry) {
        Engine::Log::Errorf("Song list '{}': the entry template '{}' has no Song", name(), songTemplate.name);
        Engine::World::Destroy(obj);
        return nullptr;
    }
    songBtns.emplace_back(obj);
    songs.emplace_back(*entry);
    Retarget(*entry, k);
    return entry;
}

// The record is assigned before Initiate because Initiate draws whatever songInfo points to.
void SongController::Retarget(Song& entry, int k) {
    Engine::RectTransform::Of(entry.gameObject()).anchoredPosition = Slot(k);
    entry.songInfo = songInfos[static_cast<size_t>(k)];
    entry.Initiate();
}

// Appends to songInfos without clearing it first, relying on OnDisable to have emptied it;
// otherwise favourites would appear twice. Favourites marked as missing are left out.
void SongController::LoadFavourite() {
    if (!songData) return;
    for (SongInfo& s : songData->songInfos)
        if (s.isFavourite && !s.isMissing) songInfos.push_back(&s);
    if (songInfos.empty()) return;
    SizeContent();
    for (int k = 0; k < static_cast<int>(songInfos.size()); ++k)
        if (Song* entry = CreateEntry(k)) entry->isInFavourite = true;
}

void SongController::OnEnable() {
    if (typeSongController == TypeSongController::Favorite) LoadFavourite();
    // While isOpen is false the list stays where it is; the all-songs list then comes in through
    // OnFirstOpening.
    if (gameManager && gameManager->isOpen) SlideIn();
}

void SongController::OnDisable() {
    if (typeSongController == TypeSongController::Favorite) {
        // Removing must not create a bus in a scene that has none (the scene is being left).
        if (Observer::EventDispatcher::HasInstance())
            for (const auto& entry : songs)
                if (Song* s = entry.Get()) s->RemoveListener();
        if (Engine::RectTransform* c = content.Get()) {
            const auto& children = c->gameObject().children();
            std::vector<Engine::SceneObject*> doomed;
            // Starts at 1 because the content's first child is kept. The children are gathered
            // first so that the loop does not walk the child list while Destroy works on it.
            for (size_t i = 1; i < children.size(); ++i)
                if (children[i]->IsAlive()) doomed.push_back(children[i].get());
            for (Engine::SceneObject* child : doomed) Engine::World::Destroy(*child);
        }
        songInfos.clear();
        songBtns.clear();
        songs.clear();
    }
    if (Engine::RectTransform* r = rect.Get()) {
        // A slide still running would carry the hidden list back into view.
        Engine::TweenManager::Kill(*r);
        r->anchoredPosition = {kHiddenX, 0.f};
    }
}

void SongController::OnFirstOpening() {
    if (typeSongController == TypeSongController::AllSong) SlideIn();
}

void SongController::SlideIn() {
    Engine::RectTransform* r = rect.Get();
    if (!r) return;
    Engine::TweenManager::Kill(*r);
    Engine::UiTweens::AnchorPos(*r, {0.f, 0.f}, kSlideSeconds).SetEase(Engine::Ease::OutBack);
}

// Reaches just the entries that exist now. Favourites made by a later OnEnable need another call,
// while calling twice for the same entries registers them twice.
void SongController::RegisterListenerForSong() {
    for (const auto& entry : songs)
        if (Song* s = entry.Get()) s->Register();
    if (Song* top = topS.Get()) top->Register();
}

// Compares addresses, which works because entries and songInfos point to the same catalog records.
// Gives -1 for a song outside the list.
int SongController::IndexOf(const SongInfo* song) const {
    const auto it = std::find(songInfos.begin(), songInfos.end(), song);
    return it == songInfos.end() ? -1 : static_cast<int>(it - songInfos.begin());
}

// The content's screen height against contentPosition gives the scroll direction, and an unchanged
// height does nothing. An entry jumps at most once per call.
void SongController::OnScrollMove() {
    if (typeSongController == TypeSongController::Favorite) return;
    Engine::RectTransform* c = content.Get();
    if (!c) return;
    const float y = c->ScreenPosition().y;
    const float offset = c->anchoredPosition.y;
    const int count = static_cast<int>(songInfos.size());
    if (contentPosition < y) {
        // Towards later songs: entries gone off the top jump ten slots down.
        if (topSong && offset > kTopSongHideOffset) topSong->SetActive(false);
        contentPosition = y;
        const float top = static_cast<float>(Engine::Screen::height()) + kRecycleMargin;
        for (const auto& ref : songs) {
            Song* entry = ref.Get();
            if (!entry) continue;
            const int k = IndexOf(entry->songInfo);
            // Skips entries with no song ten places further on. With 25 songs, k = 14 may move to
            // 24 but k = 15 stays; with ten songs or fewer nothing moves.
            if (k < 0 || k >= count - kEntryCount) continue;
            if (Engine::RectTransform::Of(entry->gameObject()).ScreenPosition().y > top)
                Retarget(*entry, k + kEntryCount);
        }
    } else if (contentPosition > y) {
        // Back towards the first songs: entries gone off the bottom jump ten slots up.
        if (topSong && offset < kTopSongHideOffset) topSong->SetActive(true);
        contentPosition = y;
        for (const auto& ref : songs) {
            Song* entry = ref.Get();
            if (!entry) continue;
            const int k = IndexOf(entry->songInfo);
            // Covers both the first ten songs, which have nothing ten places before them, and the
            // -1 of a song not found.
            if (k < kEntryCount) continue;
            if (Engine::RectTransform::Of(entry->gameObject()).ScreenPosition().y < -kRecycleMargin)
                Retarget(*entry, k - kEntryCount);
        }
    }
}
