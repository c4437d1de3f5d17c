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
    built = 0;
    Sync();
}

void MyMusicList::OnDisable() { Clear(); }

void MyMusicList::Cancel(const std::string& hash) {
    if (library) library->Cancel(hash);
}

void MyMusicList::SetLevel(const std::string& hash, ChartLevel level) {
    // The library counts the change; the next frame remakes that song's level bar.
    if (library) library->SetLevel(hash, level);
}

int MyMusicList::RowCount() const {
    int n = emptyHint ? 1 : 0;
    for (const Row& r : rows) n += (r.main ? 1 : 0) + (r.bar ? 1 : 0);
    return n;
}

void MyMusicList::Update() {
    if (!library) library = MusicLibrary::Instance();
    if (!library) return;
    if (!synced || library->Revision() != shown) {
        Sync();
        return;
    }
    for (const Row& r : rows) {
        if (r.entry) continue;
        const ImportedTrack* t = library->Find(r.hash);
        if (!t) continue;
        if (Engine::Image* fill = r.status.progressFill.Get()) fill->fillAmount = t->progress;
        if (Engine::Text* text = r.status.statusText.Get()) text->text = StatusLine(*t);
    }
}

void MyMusicList::Drop(Row& r) {
    if (Observer::EventDispatcher::HasInstance())
        if (Song* s = r.song.Get()) s->RemoveListener();
    for (Engine::Ref<Engine::SceneObject>* o : {&r.main, &r.bar})
        if (Engine::SceneObject* obj = o->Get()) Engine::World::Destroy(*obj);
    r.main = {};
    r.bar = {};
    r.song = {};
    r.status = {};
}

void MyMusicList::Clear() {
    for (Row& r : rows) Drop(r);
    rows.clear();
    if (Engine::SceneObject* hint = emptyHint.Get()) Engine::World::Destroy(*hint);
    emptyHint = {};
    synced = false;
}

void MyMusicList::Make(Row& r, const ImportedTrack& t) {
    Engine::RectTransform* c = content.Get();
    SongInfo* info = nullptr;
    try {
        info = t.songId >= 0 ? SongData::Instance().Find(t.songId) : nullptr;
    } catch (const std::exception&) {
        info = nullptr;
    }
    ++built;
    if (!info) r.entry = false;
    if (r.entry) {
        Engine::SceneObject& obj = Engine::Instantiate(songTemplate, &c->transform());
        Song* song = obj.GetComponent<Song>();
        if (!song) {
            Engine::World::Destroy(obj);
            return;
        }
        song->songInfo = info;
        song->Initiate();
        r.main = Engine::Ref<Engine::SceneObject>(obj);
        r.song = Engine::Ref<Song>(*song);
        if (t.state == State::Missing) {
            // A song whose file is gone stays in view, quiet, with its scores, and plays nothing.
            obj.AddComponent<Engine::CanvasGroup>().alpha = 0.45f;
            if (Engine::SceneObject* play = song->playButton.Get()) play->SetActive(false);
        }
        Engine::SceneObject& bar = c->gameObject().CreateChild("LevelBar");
        Engine::RectTransform& rt = Engine::RectTransform::Of(bar);
        rt.anchorMin = rt.anchorMax = {0.5f, 1.f};
        rt.sizeDelta = {940.f, songPitch - 220.f};
        r.bar = Engine::Ref<Engine::SceneObject>(bar);
        if (buildLevelBar) buildLevelBar(bar, *this, t);
        return;
    }
    Engine::SceneObject& row = c->gameObject().CreateChild("StatusRow");
    Engine::RectTransform& rt = Engine::RectTransform::Of(row);
    rt.anchorMin = rt.anchorMax = {0.5f, 1.f};
    rt.sizeDelta = {940.f, statusPitch - 20.f};
    r.main = Engine::Ref<Engine::SceneObject>(row);
    if (buildStatusRow) r.status = buildStatusRow(row, *this, t);
}

// Brings the rows in line with the library: a song whose rows show what it is now keeps them,
// only a changed song's rows are made again, and the rest only move. A finished analysis then
// costs one entry, not the whole list.
void MyMusicList::Sync() {
    synced = true;
    shown = library ? library->Revision() : 0;
    Engine::RectTransform* c = content.Get();
    if (!c) return;
    std::vector<const ImportedTrack*> order;
    if (library)
        for (const ImportedTrack& t : library->Tracks()) order.push_back(&t);
    std::stable_sort(order.begin(), order.end(),
                     [](const ImportedTrack* a, const ImportedTrack* b) { return Order(a->state) < Order(b->state); });

    if (order.empty()) {
        for (Row& r : rows) Drop(r);
        rows.clear();
        if (!emptyHint) {
            Engine::SceneObject& hint = c->gameObject().CreateChild("EmptyHint");
            emptyHint = Engine::Ref<Engine::SceneObject>(hint);
            if (buildEmptyHint) buildEmptyHint(hint, library ? library->MusicFolder().string() : std::string());
        }
        c->sizeDelta = {0.f, topHeight + 600.f};
        return;
    }
    if (Engine::SceneObject* hint = emptyHint.Get()) Engine::World::Destroy(*hint);
    emptyHint = {};

    std::vector<Row> next;
    next.reserve(order.size());
    for (const ImportedTrack* t : order) {
        auto old = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.serial == t->serial; });
        Row r;
        if (old != rows.end()) {
            r = *old;
            *old = Row{};  // taken: what is left in the old order is dropped below
        }
        r.serial = t->serial;
        r.hash = t->hash;
        const bool entry = t->songId >= 0 && (t->state == State::Ready || t->state == State::Missing);
        const ChartLevel level = entry && library ? library->Level(t->hash) : ChartLevel::Medium;
        // A status row looks one way while waiting or at work (its words and bar follow the song
        // every frame) and another once failed; an entry, one way playable and another missing.
        const int state = entry || t->state == State::Failed ? static_cast<int>(t->state) : -2;
        if (!r.main || r.entry != entry || r.state != state || r.songId != t->songId || r.title != t->title) {
            Drop(r);
            r.entry = entry;
            r.state = state;
            r.songId = t->songId;
            r.title = t->title;
            r.level = level;
            Make(r, *t);
        } else if (entry && r.level != level) {
            // Only the chosen level changed: the bar, not the entry.
            if (Engine::SceneObject* bar = r.bar.Get()) {
                Engine::World::Destroy(*bar);
                Engine::SceneObject& fresh = c->gameObject().CreateChild("LevelBar");
                Engine::RectTransform& rt = Engine::RectTransform::Of(fresh);
                rt.anchorMin = rt.anchorMax = {0.5f, 1.f};
                rt.sizeDelta = {940.f, songPitch - 220.f};
                r.bar = Engine::Ref<Engine::SceneObject>(fresh);
                if (buildLevelBar) buildLevelBar(fresh, *this, *t);
            }
            r.level = level;
        }
        next.push_back(std::move(r));
    }
    // Songs the library no longer has (none today; the list must not keep their rows either way).
    for (Row& r : rows)
        if (r.main || r.bar) Drop(r);
    rows = std::move(next);

    float y = -topHeight;
    for (const Row& r : rows) {
        if (r.entry) {
            if (Engine::SceneObject* obj = r.main.Get())
                Engine::RectTransform::Of(*obj).anchoredPosition = {0.f, y - SongController::kSlotPitch * 0.5f};
            if (Engine::SceneObject* bar = r.bar.Get())
                Engine::RectTransform::Of(*bar).anchoredPosition = {0.f, y - 220.f - (songPitch - 220.f) * 0.5f};
            y -= songPitch;
        } else if (Engine::SceneObject* row = r.main.Get()) {
            Engine::RectTransform::Of(*row).anchoredPosition = {0.f, y - statusPitch * 0.5f};
            y -= statusPitch;
        }
    }
    c->sizeDelta = {0.f, -y + 40.f};
}
