#pragma once
#include <array>
#include <cstddef>

// One round's state, in one place: lives, the lane's speed and why it stands, score, combo,
// star marks, coins, the judgement counts, the aim of every tile and the outcome. It is plain
// data with operations and knows no component or screen: the chart player owns it, the check box
// records what it judged, and the HUD and the outcome panels only show it. A round can therefore
// be played, and tested, without any HUD at all.
class RoundModel {
public:
    enum class Outcome { None, Won, Lost };
    // Why the lane stands. A pause may come on top of a wait for the hand button; resuming from
    // the pause goes back to that wait, not to a moving lane.
    enum class Halt { None, Paused, NearDeath, WaitingHand };
    enum Judgement { Perfect = 0, Great = 1, Good = 2, Miss = 3 };

    // Aim histogram: the first and last bins hold the misses left and right of the gun's range,
    // the ones between split the range from left (-range) to right (+range) evenly.
    static constexpr int kAimBins = 17;

    // Points per judgement (perfect, great, good).
    std::array<int, 3> points{100, 50, 25};

    // Lane speed in units per second; 0 while the lane stands.
    float speed = 1.f;

    // ---- Set-up

    // Mode choice: the running speed and the lives of the mode.
    void SelectMode(float modeSpeed, int lives);
    // The round is laid out: full lives, length of the song, everything counted from zero.
    void Begin(float songLength);

    // ---- Lives

    // A miss that costs a life unless one was counted less than a second ago (the grace
    // routine is the chart player's). True when it counted; the combo breaks only then.
    bool CountMiss();
    void SetMissGrace(bool on) { missGrace = on; }
    bool InMissGrace() const { return missGrace; }
    // A revive: one life, and the lane waits for the hand button.
    void Revive();
    int Lives() const { return lives; }
    int MaxLives() const { return maxLives; }

    // ---- Lane

    // Stops the lane for a reason; the speed to go back to is kept from the first stop.
    void Stop(Halt why);
    // A resume: from a pause back to whatever held the lane before it; otherwise the lane runs
    // again at the kept speed.
    void Resume();
    // A pause is refused while the continue offer is up and once the round has an outcome.
    bool CanPause() const;
    Halt HaltReason() const { return halt; }
    bool IsHalted() const { return halt != Halt::None; }
    // The speed the lane runs at when it moves: `speed`, or the kept one while it stands.
    float RunningSpeed() const { return speed > 0.f ? speed : keptSpeed; }
    float KeptSpeed() const { return keptSpeed; }
    // A new running speed (a loop marker, the coin run) that the lane takes at once.
    void SetRunningSpeed(float value);

    // ---- Judgements

    // A shot: points and counts by judgement (0 perfect, 1 great, 2 good), and the combo.
    void Shoot(int judgement);
    // A tile that passed outside the gun's range, counted whether or not it cost a life.
    void RecordMiss() { counts[Miss] += 1; }
    // Where a judged tile met the cross-hair: its signed sideways distance over the gun's range
    // (negative: the tile was left of the cross-hair).
    void RecordAim(float aim) { this->aim[static_cast<std::size_t>(AimBin(aim))] += 1; }
    void AddCoins(int amount) { coins += amount; }

    int Score() const { return score; }
    int Combo() const { return combo; }
    int BestCombo() const { return bestCombo; }
    int Coins() const { return coins; }
    int Count(Judgement j) const { return counts[static_cast<std::size_t>(j)]; }
    const std::array<int, kAimBins>& AimHistogram() const { return aim; }
    static int AimBin(float aim);

    // ---- Progress and stars

    // The lane's progress in song seconds; returns the star mark (1 to 3) reached for the first
    // time with this value, or 0.
    int Progress(float value);
    float ProgressValue() const { return progress; }
    float SongLength() const { return songLength; }
    int Stars() const { return stars; }

    // ---- Outcome

    void End(Outcome how, bool newBest);
    Outcome GetOutcome() const { return outcome; }
    bool IsNewBest() const { return newBest; }

    // Test and tool hooks: set a value without the rules around it.
    void SetScoreForTest(int value) { score = value; }

private:
    int maxLives = 3;
    int lives = 3;
    bool missGrace = false;
    float keptSpeed = 0.f;
    Halt halt = Halt::None;
    Halt haltUnderPause = Halt::None;
    int score = 0;
    int combo = 0;
    int bestCombo = 0;
    int coins = 0;
    std::array<int, 4> counts{};
    std::array<int, kAimBins> aim{};
    float progress = 0.f;
    float songLength = 0.f;
    int stars = 0;
    Outcome outcome = Outcome::None;
    bool newBest = false;
};

// Which star band a progress value falls in, for a bar of this maximum: 0 below a third, 1 from
// a third, 2 from two thirds, 3 for a full bar. The bands are tested in this order with
// single-precision bounds, so the last percent before the end still counts as the second band
// and the third mark comes only with a full bar. A bar without length (a song whose audio could
// not be read) earns nothing, where the bounds alone would hand it all three marks at once.
inline int StarBand(float value, float maximum) {
    if (!(maximum > 0.f)) return 0;
    const float third = maximum / 3.f;
    const float twoThirds = (maximum + maximum) / 3.f;
    const float almostFull = maximum * 99.f / 100.f;
    if (value >= third && value < twoThirds) return 1;
    if (value >= twoThirds && value < maximum) return 2;
    if (value >= almostFull) return 3;
    return 0;
}

// What the chart player tells the HUD (the play HUD implements it): the round was laid out, and
// a miss was counted with these lives left.
class RoundView {
public:
    virtual void AfterStart(int maxLife, float songTime) = 0;
    virtual void OnPlayerMiss(int currentLife) = 0;

protected:
    ~RoundView() = default;
};
