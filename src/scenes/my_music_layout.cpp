/*
 * Builds the player's own music page: a masked scroll view with a header, and the functions that
 * draw its changing parts. Build creates the fixed objects and hands MyMusicList the row template,
 * the spacing and the three functions StatusRow, LevelBar and EmptyHint. These only draw the state
 * they are given. Their buttons pass the track's hash back to the list's Cancel or SetLevel, so
 * the list stays in charge of what happens.
 */
#include "scenes/my_music_layout.h"

#include <array>
#include <string>

#include "import/music_library.h"
#include "menus/my_music_list.h"
#include "menus/song_controller.h"
#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/control_name.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "play_screen/hud_widgets.h"
#include "scenes/menu_templates.h"

using namespace HudWidgets;
using Engine::Color;
using Engine::FontStyle;
using Engine::Image;
using Engine::SceneObject;
using Engine::Text;
using Engine::Vector2;

namespace MyMusicLayout {
namespace {

constexpr float kHeader = 150.f;
// A song entry is 200 high, so this step leaves 100 units under it for the chart level bar.
constexpr float kSongPitch = 300.f;
constexpr float kStatusPitch = 170.f;

// Deduces the type, so a caller need not spell it out.
template <class T>
Engine::Ref<T> RefTo(T& t) {
    return Engine::Ref<T>(t);
}

// A song still on its way in: a disc for its cover, its name, what is happening and a bar.
MyMusicList::StatusRow StatusRow(SceneObject& row, MyMusicList& list, const ImportedTrack& t) {
    // Decides more than the colours: a failed track gets no progress bar and no cancel button, and
    // progressFill in the result stays empty. Code that updates the row has to allow for that.
    const bool failed = t.state == ImportedTrack::State::Failed;
    Panel(row, Palette::NavyLight.WithAlpha(0.9f), Palette::Navy.WithAlpha(0.9f), 36.f);
    Outline(row, (failed ? Palette::Red : Palette::Violet).WithAlpha(0.55f), 2.f, 36.f);
    SceneObject& disc = Node(row, "Disc", At::Left, {85.f, 0.f}, {110.f, 110.f});
    Image& face = Panel(disc, failed ? Palette::Red.WithAlpha(0.35f) : Palette::Violet.WithAlpha(0.5f),
                        Palette::Night, 55.f);
    face.shape = Engine::ImageShape::Circle;
    Label(disc, "Note", failed ? "!" : "~", 56.f, Palette::White, FontStyle::Bold, At::Center, {0.f, 2.f},
          {110.f, 110.f});
    Text& title = Label(row, "Title", t.title, 40.f, Palette::White, FontStyle::Bold, At::TopLeft, {420.f, -40.f},
                        {560.f, 56.f});
    title.alignment = Engine::TextAnchor::MiddleLeft;
    Text& status = Label(row, "Status", MyMusicList::StatusLine(t), 28.f, failed ? Palette::Red : Palette::Soft,
                         FontStyle::Regular, At::TopLeft, {420.f, -88.f}, {560.f, 40.f});
    status.alignment = Engine::TextAnchor::MiddleLeft;
    MyMusicList::StatusRow out;
    out.statusText = RefTo(status);
    if (!failed) {
        SceneObject& track = Node(row, "Progress", At::BottomLeft, {420.f, 30.f}, {560.f, 16.f});
        Panel(track, Palette::Night, std::nullopt, 8.f).raycastTarget = false;
        SceneObject& fillObj = Fill(track, "Fill");
        Image& fill = Panel(fillObj, Palette::Cyan, Palette::CyanDeep, 8.f);
        fill.type = Engine::ImageType::Filled;
        fill.fillMethod = Engine::FillMethod::Horizontal;
        // The fill has the track's full width and shows this share of it: 0.25 lights 140 of the
        // 560 units. Later progress can be set through progressFill without building the row
        // again.
        fill.fillAmount = t.progress;
        fill.raycastTarget = false;
        out.progressFill = RefTo(fill);
        // The handler outlives this call and t is only a reference, so it captures its own copy of
        // the hash. The list is held by a reference that is checked at the tap.
        const std::string hash = t.hash;
        Engine::Ref<MyMusicList> target(list);
        Engine::Button& cancel =
            PillButton(row, "CancelBtn", "CANCEL", At::Right, {-105.f, 0.f}, {170.f, 72.f}, Looks::Quiet, [target, hash] {
                if (MyMusicList* l = target.Get()) l->Cancel(hash);
            });
        // A song has no id before its analysis ends: the topmost analysing row answers.
        Engine::NameControl(cancel.gameObject(), "cancelImportBtn");
    }
    return out;
}

// Easy, medium and hard under a playable entry; the chosen one is lit.
void LevelBar(SceneObject& bar, MyMusicList& list, const ImportedTrack& t) {
    // Without a library the bar still appears, with medium lit. The lit pill is chosen once,
    // during the build; a tap tells the list the new level but does not restyle the pills here.
    const ChartLevel chosen = MusicLibrary::Instance() ? MusicLibrary::Instance()->Level(t.hash) : ChartLevel::Medium;
    Text& caption = Label(bar, "Caption", "CHART", 26.f, Palette::Soft, FontStyle::Bold, At::Left, {80.f, 0.f},
                          {160.f, 50.f});
    caption.alignment = Engine::TextAnchor::MiddleLeft;
    // A track whose state is Missing gets the status line where the pills would be, and the early
    // return leaves out the level buttons.
    if (t.state == ImportedTrack::State::Missing) {
        Text& gone = Label(bar, "Missing", MyMusicList::StatusLine(t), 28.f, Palette::Red, FontStyle::Regular,
                           At::Center, {80.f, 0.f}, {700.f, 50.f});
        gone.alignment = Engine::TextAnchor::MiddleLeft;
        return;
    }
    static constexpr std::array<const char*, 3> kLabels{"EASY", "MEDIUM", "HARD"};
    static constexpr std::array<const char*, 3> kNames{"levelEasyBtn", "levelMediumBtn", "levelHardBtn"};
    // Named for a script by the song's id, as its entry's own controls are (playSong21, hardSong21).
    static constexpr std::array<const char*, 3> kControls{"easySong", "mediumSong", "hardSong"};
    for (int k = 0; k < 3; ++k) {
        // The index becomes the enum value, so the three arrays must follow the order of
        // ChartLevel, with values 0 to 2.
        const ChartLevel level = static_cast<ChartLevel>(k);
        const std::string hash = t.hash;
        Engine::Ref<MyMusicList> target(list);
        Engine::Button& button = PillButton(bar, kNames[static_cast<size_t>(k)], kLabels[static_cast<size_t>(k)], At::Center,
                   {-60.f + 200.f * static_cast<float>(k), 0.f}, {184.f, 58.f},
                   level == chosen ? Looks::Primary : Looks::Quiet, [target, hash, level] {
                       if (MyMusicList* l = target.Get()) l->SetLevel(hash, level);
                   });
        Engine::NameControl(button.gameObject(), kControls[static_cast<size_t>(k)] + std::to_string(t.songId));
    }
}

void EmptyHint(SceneObject& hint, const std::string& folder) {
    Engine::RectTransform& rt = Engine::RectTransform::Of(hint);
    rt.anchorMin = rt.anchorMax = {0.5f, 1.f};
    rt.sizeDelta = {900.f, 520.f};
    // With a centred pivot the middle lies 430 below the content's top, so the 520 high panel
    // begins at 170, 20 units under the header's band.
    rt.anchoredPosition = {0.f, -kHeader - 280.f};
    Panel(hint, Palette::Navy.WithAlpha(0.7f), Palette::Night.WithAlpha(0.7f), 40.f);
    Outline(hint, Palette::Cyan.WithAlpha(0.35f), 2.f, 40.f);
    Title(hint, "BRING YOUR MUSIC", Palette::Cyan, 80.f, 54.f);
    Text& how = Label(hint, "How", "Drop audio files or a folder on this window,\nor put them in the music folder:", 32.f,
                      Palette::White, FontStyle::Regular, At::Top, {0.f, -210.f}, {840.f, 120.f});
    how.alignment = Engine::TextAnchor::MiddleCenter;
    Text& where = Label(hint, "Folder", folder, 26.f, Palette::Gold, FontStyle::Bold, At::Top, {0.f, -320.f},
                        {840.f, 60.f});
    where.alignment = Engine::TextAnchor::MiddleCenter;
    Label(hint, "Formats", "OGG, Opus, FLAC, WAV or MP3, 30 s to 20 min", 26.f, Palette::Soft, FontStyle::Regular,
          At::Top, {0.f, -420.f}, {840.f, 50.f});
}

}  // namespace

MyMusicList& Build(SceneObject& listArea) {
    SceneObject& list = Fill(listArea, "MyMusicSong");
    Engine::RectTransform::Of(list).anchoredPosition = {0.f, 0.f};
    Panel(list, Palette::Night.WithAlpha(0.35f), std::nullopt, 40.f);
    // Clips the rows to the list's area while they scroll.
    list.AddComponent<Engine::RectMask>();
    auto& scroll = list.AddComponent<Engine::ScrollView>();
    SceneObject& contentObj = list.CreateChild("Content");
    Engine::RectTransform& content = Engine::RectTransform::Of(contentObj);
    // Stretched across the width and pinned at the top: with the pivot on the top edge, added
    // height extends the content downwards and the header stays put. The height starts at 0 and is
    // not set here.
    content.anchorMin = {0.f, 1.f};
    content.anchorMax = {1.f, 1.f};
    content.pivot = {0.5f, 1.f};
    content.sizeDelta = {0.f, 0.f};
    scroll.content = RefTo(content);

    // The header is 110 high and centred in its band of 150, which leaves 20 above and below. The
    // same kHeader goes to the list as topHeight, so both have to agree on where the rows begin.
    SceneObject& head = Node(contentObj, "Header", At::Top, {0.f, -kHeader * 0.5f}, {940.f, kHeader - 40.f});
    Label(head, "Title", "MY MUSIC", 44.f, Palette::Cyan, FontStyle::Bold, At::Top, {0.f, -30.f}, {900.f, 60.f});
    Label(head, "Hint", "Your own songs, charted from their sound", 30.f, Palette::Soft, FontStyle::Regular,
          At::Bottom, {0.f, 22.f}, {900.f, 44.f});

    // The component is added first and configured afterwards, so it must not lay out rows before
    // these assignments are done. It uses the same row template as SongEntry provides for the
    // other lists, with its own wider pitch.
    auto& my = list.AddComponent<MyMusicList>();
    my.songTemplate = MenuTemplates::SongEntry();
    my.content = RefTo(content);
    my.topHeight = kHeader;
    my.songPitch = kSongPitch;
    my.statusPitch = kStatusPitch;
    my.buildStatusRow = StatusRow;
    my.buildLevelBar = LevelBar;
    my.buildEmptyHint = EmptyHint;
    return my;
}

}  // namespace MyMusicLayout
