#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace DailyRewardsKit {

// A wall-clock reading in local time.
struct LocalTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    bool operator==(const LocalTime&) const = default;
};

// Days from 1970-01-01 to a civil date (proleptic Gregorian), and back.
int64_t DayNumber(int year, int month, int day);
LocalTime FromDayNumber(int64_t days);
// Seconds from 1970-01-01 00:00 of the same clock; a time and its seconds convert both ways.
int64_t ToSeconds(const LocalTime& t);
LocalTime FromSeconds(int64_t seconds);
// "2026-12-24 09:30:00"; Parse gives false for anything else.
std::string Format(const LocalTime& t);
bool Parse(std::string_view text, LocalTime& out);

// One day of the calendar and the coins it pays.
struct Reward {
    int day = 0;
    int coins = 0;
};

// The daily-reward calendar: a week of rewards from its own data asset, one claim per local
// calendar day. Its state lives in the preference store under "LastRewardTime" (the local time
// of the last claim), "LastReward" (the day claimed then, 1 to 7) and "DebugTime" (seconds a
// tester moved the calendar's clock forward).
//
// The streak: the day after a claim pays the next day of the week, and after the last day the
// week starts again at day 1. Every calendar day missed in between steps the streak back one day
// (never below day 1), so a player who skips a day repeats the last day instead of losing the
// week. A clock that reads earlier than the last claim (set backwards) makes nothing claimable
// until it reaches the day after that claim; the claim is never rewritten.
class DailyRewards {
public:
    using Clock = std::function<LocalTime()>;
    using Listener = std::function<void(int day)>;
    static constexpr const char* kDefaultAsset = "DailyRewardsData";
    static constexpr const char* kLastRewardTime = "LastRewardTime";
    static constexpr const char* kLastReward = "LastReward";
    static constexpr const char* kDebugTime = "DebugTime";

    // The one calendar of the app (cleared by the engine's reset list).
    static DailyRewards& Instance();

    // Reads the rewards from a JSON asset {"days": [{"day": 1, "coins": 20}, ...]}. An asset that
    // is missing, not JSON or without a usable day turns the calendar off, with one log line.
    bool Load(std::string_view asset = kDefaultAsset);
    // The same from JSON text (sourceName names it in the log line).
    bool LoadFromText(std::string_view json, std::string_view sourceName);
    bool IsEnabled() const { return enabled; }
    const std::vector<Reward>& Rewards() const { return rewards; }
    int DayCount() const { return static_cast<int>(rewards.size()); }
    // The reward of a day (1-based); zero coins for a day the calendar has not.
    Reward GetReward(int day) const;

    // The system's local time when unset. Tests set their own.
    void SetClock(Clock clock);
    // The clock plus "DebugTime".
    LocalTime Now() const;
    // Moves the calendar's clock forward by this many seconds from now on (stored).
    void AddDebugTime(int64_t seconds);

    // Reads the store and the clock: which day is claimable now.
    void CheckRewards();
    // The day claimable now (1-based), 0 when nothing is.
    int availableReward = 0;
    // The day of the last claim, 0 before the first.
    int lastReward = 0;
    bool IsClaimable() const { return enabled && availableReward > 0; }
    // The day the calendar shows as the current one: the claimable day, or the one claimed last.
    int CurrentDay() const;
    // The stored local time of the last claim ("" before the first).
    std::string LastClaimText() const;
    // Seconds until the next local midnight, when the next day can be claimed.
    int64_t SecondsToNextDay() const;

    // Claims the day's prize: stores the claim and then tells every subscriber the day. False,
    // and nothing happens, when nothing is claimable.
    bool ClaimPrize();
    // Subscribers of claims, in the order they subscribed; the id unsubscribes.
    int Subscribe(Listener listener);
    void Unsubscribe(int id);

    void Reset();

private:
    bool enabled = false;
    std::vector<Reward> rewards;
    Clock clock;
    std::vector<std::pair<int, Listener>> listeners;
    int nextListener = 1;
    bool warnedBackwards = false;
};

}  // namespace DailyRewardsKit
