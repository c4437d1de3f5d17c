#pragma once
#include <functional>
#include <string>
#include <vector>

#include "import/auto_chart.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/template_object.h"

namespace Engine {
class Image;
class RectTransform;
class Text;
}  // namespace Engine

class MusicLibrary;
class Song;
struct ImportedTrack;

// The "My music" list: one row per song the player brought. A playable song is the menu's own
// song entry (cover, preview, favourite, stars, play) with the level of its chart under it; a
// song being analysed shows its progress and can be cancelled; one that failed says why; one
// whose file is gone is greyed out and keeps its scores. The rows follow the library as it works.
class MyMusicList : public Engine::Component {
public:
    // What a status row shows, filled by the scene's recipe.
    struct StatusRow {
        Engine::Ref<Engine::Image> progressFill;
        Engine::Ref<Engine::Text> statusText;
    };

    // Set in the scene.
    Engine::Template songTemplate;
    Engine::Ref<Engine::RectTransform> content;
    float songPitch = 300.f;
    float statusPitch = 170.f;
    float topHeight = 150.f;
    // Row recipes: a song still analysing or failed; the level chooser under a playable entry;
    // the words shown while the list is empty.
    std::function<StatusRow(Engine::SceneObject& row, MyMusicList& list, const ImportedTrack& track)> buildStatusRow;
    std::function<void(Engine::SceneObject& bar, MyMusicList& list, const ImportedTrack& track)> buildLevelBar;
    std::function<void(Engine::SceneObject& parent, const std::string& musicFolder)> buildEmptyHint;

    // Bound to the rows' buttons.
    void Cancel(const std::string& hash);
    void SetLevel(const std::string& hash, ChartLevel level);

    // Objects the list shows: an entry and its level bar, or one status row, per song.
    int RowCount() const;
    // How many song rows were made since the list was shown; a change to one song remakes its own.
    int RowsBuilt() const { return built; }
    static std::string StatusLine(const ImportedTrack& track);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // One song's rows, kept while what they show stays the same.
    struct Row {
        int serial = 0;  // the track's, which outlives a change of hash
        std::string hash;
        bool entry = false;  // a song entry with its level bar, else a status row
        int state = -1;
        int songId = -1;
        ChartLevel level = ChartLevel::Medium;
        std::string title;
        Engine::Ref<Engine::SceneObject> main;  // the entry or the status row
        Engine::Ref<Engine::SceneObject> bar;   // under an entry
        Engine::Ref<Song> song;
        StatusRow status;
    };

    void Sync();
    void Clear();
    void Drop(Row& row);
    void Make(Row& row, const ImportedTrack& track);

    MusicLibrary* library = nullptr;
    std::vector<Row> rows;  // in the order shown
    Engine::Ref<Engine::SceneObject> emptyHint;
    unsigned shown = 0;
    bool synced = false;
    int built = 0;
};
