#include "menus/my_music_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "data/song_data.h"
#include "foundation/event_dispatcher.h"
#include "import/music_library.h"
#include "menus/song.h"
#include "menus/song_controller.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {

using State = ImportedTrack::State;

// Songs at work first, then the playable ones, then those that need the player's attention.
int Order(State s) {
    switch (s) {
        case State::Analysing: return 0;
        case State::Queued: return 1;
        case State::Ready: return 2;
        case State::Failed: return 3;
        case State::Missing: return 4;
    }
    return 5;
}

}  // namespace

std::string MyMusicList::StatusLine(const ImportedTrack& t) {
    switch (t.state) {
        case State::Queued: return "Waiting to be analysed";
        case State::Analysing: return fmt::format("Analysing... {}%", static_cast<int>(std::floor(t.progress * 100.f)));
        case State::Ready: return "";
        case State::Failed: {
            if (t.problem == "cancelled") return "Cancelled";
            // The entry gives the reason; the log keeps the decoder's own words.
            const std::string reason = t.problem.substr(0, t.problem.find(" ("));
            return "Can't be played: " + reason;
        }
        case State::Missing: return "File not found: " + t.path.filename().string();
    }
    return "";
}

void MyMusicList::OnEnable() {
    library = MusicLibrary::Instance();
    shown.clear();
    Rebuild();
}

void MyMusicList::OnDisable() { Clear(); }

void MyMusicList::Cancel(const std::string& hash) {
    if (library) library->Cancel(hash);
}

void MyMusicList::SetLevel(const std::string& hash, ChartLevel level) {
    if (!library) return;
    library->SetLevel(hash, level);
    shown.clear();  // the level bar shows the new choice
}

// What the rows depend on, but for progress, which is updated in place.
std::string MyMusicList::Signature() const {
    std::string s;
    if (!library) return s;
    for (const ImportedTrack& t : library->Tracks())
        s += t.hash + static_cast<char>('0' + static_cast<int>(t.state)) +
             static_cast<char>('0' + static_cast<int>(library->Level(t.hash)));
    return s;
}

void MyMusicList::Update() {
    if (!library) library = MusicLibrary::Instance();
    if (!library) return;
    if (Signature() != shown) {
        Rebuild();
        return;
    }
    for (const Live& l : live) {
        const ImportedTrack* t = library->Find(l.hash);
        if (!t) continue;
        if (Engine::Image* fill = l.row.progressFill.Get()) fill->fillAmount = t->progress;
        if (Engine::Text* text = l.row.statusText.Get()) text->text = StatusLine(*t);
    }
}

void MyMusicList::Clear() {
    if (Observer::EventDispatcher::HasInstance())
        for (const auto& e : entries)
            if (Song* s = e.Get()) s->RemoveListener();
    for (const auto& r : rows)
        if (Engine::SceneObject* obj = r.Get()) Engine::World::Destroy(*obj);
    rows.clear();
    entries.clear();
    live.clear();
}

void MyMusicList::Rebuild() {
    Clear();
    shown = Signature();
    Engine::RectTransform* c = content.Get();
    if (!c) return;
    std::vector<const ImportedTrack*> order;
    if (library)
        for (const ImportedTrack& t : library->Tracks()) order.push_back(&t);
    std::stable_sort(order.begin(), order.end(),
                     [](const ImportedTrack* a, const ImportedTrack* b) { return Order(a->state) < Order(b->state); });

    float y = -topHeight;
    if (order.empty()) {
        Engine::SceneObject& hint = c->gameObject().CreateChild("EmptyHint");
        rows.emplace_back(hint);
        if (buildEmptyHint) buildEmptyHint(hint, library ? library->MusicFolder().string() : std::string());
        c->sizeDelta = {0.f, topHeight + 600.f};
        return;
    }
    SongData* songs = nullptr;
    try {
        songs = &SongData::Instance();
    } catch (const std::exception&) {
        songs = nullptr;
    }
    for (const ImportedTrack* t : order) {
        SongInfo* info = songs && t->songId >= 0 ? songs->Find(t->songId) : nullptr;
        const bool entry = info && (t->state == State::Ready || t->state == State::Missing);
        if (entry) {
            Engine::SceneObject& obj = Engine::Instantiate(songTemplate, &c->transform());
            Song* song = obj.GetComponent<Song>();
            if (!song) {
                Engine::World::Destroy(obj);
                continue;
            }
            Engine::RectTransform::Of(obj).anchoredPosition = {0.f, y - SongController::kSlotPitch * 0.5f};
            song->songInfo = info;
            song->Initiate();
            rows.emplace_back(obj);
            entries.emplace_back(*song);
            if (t->state == State::Missing) {
                // A song whose file is gone stays in view, quiet, with its scores, and plays nothing.
                obj.AddComponent<Engine::CanvasGroup>().alpha = 0.45f;
                if (Engine::SceneObject* play = song->playButton.Get()) play->SetActive(false);
            }
            Engine::SceneObject& bar = c->gameObject().CreateChild("LevelBar");
            Engine::RectTransform& rt = Engine::RectTransform::Of(bar);
            rt.anchorMin = rt.anchorMax = {0.5f, 1.f};
            rt.sizeDelta = {940.f, songPitch - 220.f};
            rt.anchoredPosition = {0.f, y - 220.f - (songPitch - 220.f) * 0.5f};
            rows.emplace_back(bar);
            if (buildLevelBar) buildLevelBar(bar, *this, *t);
            y -= songPitch;
        } else {
            Engine::SceneObject& row = c->gameObject().CreateChild("StatusRow");
            Engine::RectTransform& rt = Engine::RectTransform::Of(row);
            rt.anchorMin = rt.anchorMax = {0.5f, 1.f};
            rt.sizeDelta = {940.f, statusPitch - 20.f};
            rt.anchoredPosition = {0.f, y - statusPitch * 0.5f};
            rows.emplace_back(row);
            if (buildStatusRow) live.push_back({t->hash, buildStatusRow(row, *this, *t)});
            y -= statusPitch;
        }
    }
    c->sizeDelta = {0.f, -y + 40.f};
}
