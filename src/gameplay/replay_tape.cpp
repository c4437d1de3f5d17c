#include "gameplay/replay_tape.h"

#include <algorithm>
#include <ctime>

#include "data/play_settings.h"
#include "data/save_data.h"
#include "data/song_data.h"
#include "gameplay/game_controller.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/reset_list.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/screen.h"

namespace {
// A window that falls behind catches up at most this many of the tape's frames per pass (and
// banks at most this much time), so a long stall does not turn into a burst of frames.
constexpr int kMaxCatchUp = 8;
constexpr double kMaxBudget = 0.25;
// A tape frame is due when the clock is within this of it.
constexpr double kDueSlack = 1e-4;

struct PlaybackState {
    std::shared_ptr<const Replay> armed;
    std::shared_ptr<const Replay> current;
    std::size_t frame = 0;
    std::size_t event = 0;
    double origin = 0.0;
    double budget = 0.0;
    bool driving = false;
    int generation = 0;
};
PlaybackState& P() {
    static PlaybackState p;
    return p;
}

Engine::Ref<ReplayTape>& CurrentTape() {
    static Engine::Ref<ReplayTape> tape;
    return tape;
}

[[maybe_unused]] const bool registered = Engine::ResetList::Add([] {
    P() = PlaybackState{};
    CurrentTape() = {};
});

// Feeds the events of the tape's next frame into the input queue and runs the frame.
void FeedOne(const std::function<void(double, bool)>& step, bool drawn) {
    PlaybackState& p = P();
    const Replay& r = *p.current;
    const float sx = r.screenWidth > 0 ? static_cast<float>(Engine::Screen::width()) / r.screenWidth : 1.f;
    const float sy = r.screenHeight > 0 ? static_cast<float>(Engine::Screen::height()) / r.screenHeight : 1.f;
    for (; p.event < r.events.size() && r.events[p.event].frame <= p.frame; ++p.event) {
        Engine::InputEvent e = r.events[p.event].input;
        e.time += p.origin;
        // A screen of the recorded size (the usual case) takes the positions as they were.
        if (sx != 1.f || sy != 1.f) e.position = {e.position.x * sx, e.position.y * sy};
        Engine::Input::Play(e);
    }
    const double dt = r.frames[p.frame++];
    if (p.frame >= r.frames.size()) {
        // The last frame: what the player does from here on is theirs again.
        p.driving = false;
        Engine::Input::SetPlaybackOnly(false);
    }
    step(dt, drawn);
}
}  // namespace

// ---- The tape

void ReplayTape::Awake() {
    CurrentTape() = Engine::Ref<ReplayTape>(*this);
    origin = Engine::Time::unscaledTime();
    if (auto replay = ReplayPlayback::TakeArmed(origin)) {
        playing = true;
        generation = ReplayPlayback::Generation();
        // The engine only: the run's own seed (the one the result line names) stays as it was.
        Engine::Random::Engine().seed(replay->seed);
        PlaySettings::Apply(replay->settings);
        Engine::Input::SetPlaybackOnly(true);
        return;
    }
    recording = true;
    // Room for the whole round up front, so that the round's frames allocate nothing: a pass of
    // the song and two minutes of menus, coin run and pauses at 60 frames a second, an event each.
    // A longer round (endless, a faster display) grows the lists now and then.
    double seconds = 120.0;
    try {
        SongData& songs = SongData::Instance();
        if (const SongInfo* song = songs.Find(SaveData::CurrentSongId(songs))) seconds += song->noteLength / 1000.0;
    } catch (const std::exception&) {
        // No catalog: the round will not start either.
    }
    tape.frames.reserve(static_cast<std::size_t>(seconds * 60.0));
    tape.events.reserve(static_cast<std::size_t>(seconds * 60.0) + 256);
    tape.seed = Engine::Random::Engine()();
    Engine::Random::Engine().seed(tape.seed);
    tape.settings = PlaySettings::Snapshot();
    tape.screenWidth = Engine::Screen::width();
    tape.screenHeight = Engine::Screen::height();
    Engine::Input::SetRecorder(this);
}

void ReplayTape::OnInputEvent(const Engine::InputEvent& event) {
    if (!recording || finished) return;
    Replay::Event e;
    // The Input stage runs before this frame's Update has counted the frame.
    e.frame = static_cast<std::uint32_t>(tape.frames.size());
    e.input = event;
    e.input.time -= origin;
    tape.events.push_back(std::move(e));
}

void ReplayTape::Update() {
    if (recording && !finished) tape.frames.push_back(Engine::Time::realDeltaSeconds());
}

void ReplayTape::LateUpdate() {
    if (!recording || finished) return;
    if (!gameController) gameController = GameController::Instance();
    if (!gameController) return;
    const RoundModel& round = gameController->Round();
    if (round.GetOutcome() == RoundModel::Outcome::None) return;
    Finish(round.GetOutcome() == RoundModel::Outcome::Won ? Replay::Ending::Win : Replay::Ending::Lose,
           round.IsNewBest());
}

void ReplayTape::RoundLeft(bool newBest) {
    ReplayTape* tape = CurrentTape().Get();
    if (tape && tape->recording && !tape->finished) tape->Finish(Replay::Ending::Left, newBest);
}

void ReplayTape::Finish(Replay::Ending ending, bool newBest) {
    finished = true;
    Engine::Input::SetRecorder(nullptr);
    if (!gameController) gameController = GameController::Instance();
    const GameController* gc = gameController.Get();
    // A round that never started has nothing worth keeping.
    if (!gc || !gc->songInfo || tape.frames.empty()) return;
    const SongInfo& song = *gc->songInfo;
    tape.songId = song.id;
    tape.songKey = song.importKey;
    tape.songName = song.songName;
    tape.chartHash = song.ChartHash();
    tape.mode = SaveData::ModeOf(gc->IsLoop(), gc->IsHard());
    tape.ending = ending;
    tape.recordedAt = static_cast<std::int64_t>(std::time(nullptr));
    const RoundModel& round = gc->Round();
    tape.result = {round.Score(),
                   round.Stars(),
                   round.Coins(),
                   round.Count(RoundModel::Perfect),
                   round.Count(RoundModel::Great),
                   round.Count(RoundModel::Good),
                   round.Count(RoundModel::Miss)};
    const auto file = ReplayStore::Keep(tape, newBest);
    if (!file.empty())
        Engine::Log::Infof("Replay: round kept in {} ({} frames, {} events)", file.string(), tape.frames.size(),
                           tape.events.size());
}

void ReplayTape::OnDestroy() {
    if (recording) Engine::Input::SetRecorder(nullptr);
    if (playing) ReplayPlayback::Release(generation);
    if (CurrentTape().Get() == this) CurrentTape() = {};
}

// ---- Playback

void ReplayPlayback::Arm(std::shared_ptr<const Replay> replay) {
    P().armed = std::move(replay);
    ReplayState::SetPlaying(P().armed != nullptr || P().current != nullptr);
}

bool ReplayPlayback::Active() { return P().armed || P().current; }
bool ReplayPlayback::Driving() { return P().driving; }
bool ReplayPlayback::Done() { return P().current && !P().driving; }
std::shared_ptr<const Replay> ReplayPlayback::Current() { return P().current ? P().current : P().armed; }

void ReplayPlayback::Stop() {
    PlaybackState& p = P();
    p.armed = nullptr;
    p.driving = false;
    Engine::Input::SetPlaybackOnly(false);
}

std::shared_ptr<const Replay> ReplayPlayback::TakeArmed(double origin) {
    PlaybackState& p = P();
    if (!p.armed) return nullptr;
    p.current = std::move(p.armed);
    ++p.generation;
    p.frame = 0;
    p.event = 0;
    p.origin = origin;
    p.budget = 0.0;
    p.driving = !p.current->frames.empty();
    ReplayState::SetPlaying(true);
    return p.current;
}

int ReplayPlayback::Generation() { return P().generation; }

void ReplayPlayback::Release(int generation) {
    PlaybackState& p = P();
    // The scene that played an older replay may close after the next one's has opened.
    if (generation != p.generation) return;
    if (p.current && p.driving)
        Engine::Log::Warningf("Replay: the play scene closed {} frames before the end of its replay",
                              p.current->frames.size() - p.frame);
    p.current = nullptr;
    p.driving = false;
    ReplayState::SetPlaying(p.armed != nullptr);
    Engine::Input::SetPlaybackOnly(false);
    PlaySettings::Restore();
}

void ReplayPlayback::Run(double realDelta, bool paced, const std::function<void(double, bool)>& step,
                         const std::function<void(double)>& wait) {
    PlaybackState& p = P();
    if (!p.driving || !p.current) return;
    const std::vector<double>& frames = p.current->frames;
    int n = 1;
    if (paced) {
        p.budget = std::min(p.budget + std::max(0.0, realDelta), kMaxBudget);
        const double first = frames[p.frame];
        if (p.budget + kDueSlack < first) {
            // A display faster than the recording: wait until the tape's frame is due.
            if (wait) wait(first - p.budget);
            p.budget = first;
        }
        double sum = first;
        while (n < kMaxCatchUp && p.frame + n < frames.size() &&
               sum + frames[p.frame + n] <= p.budget + kDueSlack) {
            sum += frames[p.frame + n];
            ++n;
        }
        p.budget = std::max(0.0, p.budget - sum);
    }
    for (int i = 0; i < n && p.driving; ++i) FeedOne(step, i == n - 1);
}

void ReplayPlayback::StepHeadless(double dt) {
    if (Driving())
        Run(dt, false, [](double frame, bool) { Engine::World::Step(frame); });
    else
        Engine::World::Step(dt);
}
