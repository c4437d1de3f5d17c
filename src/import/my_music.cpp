/*
 * Owns the run's one music library and feeds it from three sources: its music folder, paths handed
 * over before the component wakes, and files dropped on the window. Awake publishes the library
 * and loads it before it scans or imports anything. Update passes on new drops and then pumps the
 * library, and OnDestroy withdraws the published pointer before the library is freed.
 */
#include "import/my_music.h"

#include <algorithm>
#include <limits>

#include "data/song_data.h"
#include "import/music_library.h"
#include "platform/core/reset_list.h"
#include "platform/core/world.h"
#include "platform/input/dropped_files.h"
#include "platform/storage/data_paths.h"
#include "platform/storage/resources.h"

namespace {

// A local static is built on first use, so the registration below and ImportAtStart can reach the
// list whatever the order of static initialisation.
std::vector<std::filesystem::path>& AtStart() {
    static std::vector<std::filesystem::path> paths;
    return paths;
}
[[maybe_unused]] const bool registered = Engine::ResetList::Add([] { AtStart().clear(); });

}  // namespace

MyMusic::MyMusic() = default;
MyMusic::~MyMusic() = default;

void MyMusic::ImportAtStart(std::vector<std::filesystem::path> paths) { AtStart() = std::move(paths); }

void MyMusic::Awake() {
    const std::filesystem::path dir = Engine::DataPaths::Dir();
    library = std::make_unique<MusicLibrary>(dir, SongData::Instance());
    MusicLibrary::SetInstance(library.get());
    // Imported covers are pictures like any other, named "mymusic/<hash>", after every built-in root.
    std::vector<std::filesystem::path> roots = Engine::Resources::Roots();
    const std::filesystem::path own = dir / "library";
    // The roots may already hold this folder from an earlier Awake, and it must not be listed
    // twice.
    if (std::find(roots.begin(), roots.end(), own) == roots.end()) {
        roots.push_back(own);
        Engine::Resources::SetRoots(roots);
    }
    // A window that sleeps while nothing moves wakes for the worker's progress and results.
    Engine::World::AddWakeSource([] {
        // Looks the library up on each call instead of capturing it, since this source may outlast
        // the component; infinity means there is no change to wake for.
        const MusicLibrary* l = MusicLibrary::Instance();
        return l ? l->SecondsToNextChange() : std::numeric_limits<double>::infinity();
    });
    library->Load();
    library->ScanMusicFolder();
    if (!AtStart().empty()) library->Import(AtStart());
    AtStart().clear();
}

void MyMusic::Update() {
    if (!library) return;
    std::vector<std::filesystem::path> dropped = Engine::DroppedFiles::Take();
    if (!dropped.empty()) library->Import(dropped);
    library->Pump();
}

void MyMusic::OnDestroy() {
    // Withdraws the pointer only if it is still this component's library, so one published later
    // by another instance stays in place.
    if (MusicLibrary::Instance() == library.get()) MusicLibrary::SetInstance(nullptr);
    library.reset();
}
