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

    int RowCount() const { return static_cast<int>(rows.size()); }
    static std::string StatusLine(const ImportedTrack& track);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Rebuild();
    void Clear();
    std::string Signature() const;

    MusicLibrary* library = nullptr;
    std::vector<Engine::Ref<Engine::SceneObject>> rows;
    std::vector<Engine::Ref<Song>> entries;
    struct Live {
        std::string hash;
        StatusRow row;
    };
    std::vector<Live> live;
    std::string shown;
};
