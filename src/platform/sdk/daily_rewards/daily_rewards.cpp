/*
 * Decides which day of a reward calendar can be claimed, from the last claim in the preference
 * store and a local clock. LoadFromText replaces the rewards and then runs CheckRewards, which
 * derives availableReward and lastReward from the store; ClaimPrize runs it again before it writes
 * the claim and tells the listeners. Times are plain local readings, turned into day numbers or
 * seconds for arithmetic and into fixed-width text for storage.
 */
#include "platform/sdk/daily_rewards/daily_rewards.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"

namespace DailyRewardsKit {

namespace {
constexpr int64_t kDaySeconds = 86400;

// C++ division rounds towards zero; this rounds down, so moments before 1970 fall on the right
// day: -1 / 86400 gives -1 here, not 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

LocalTime SystemLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

[[maybe_unused]] const bool registered = Engine::ResetList::Add([] { DailyRewards::Instance().Reset(); });
}  // namespace

// Howard Hinnant's civil-date algorithms.
int64_t DayNumber(int year, int month, int day) {
    // Counts years from March, so a leap day is the last day of its year and the month lengths
    // need no special case. For 1970-01-01: y is 1969, era 4, yoe 369, doy 306 and doe 135080, and
    // 4 * 146097 + 135080 - 719468 is 0.
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t mp = (month + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

LocalTime FromDayNumber(int64_t days) {
    const int64_t z = days + 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    LocalTime t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts from March as 0, so 10 and 11 are January and February, which belong to the next
    // civil year; the line below adds it.
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
    return t;
}

int64_t ToSeconds(const LocalTime& t) {
    return DayNumber(t.year, t.month, t.day) * kDaySeconds + t.hour * 3600 + t.minute * 60 + t.second;
}

LocalTime FromSeconds(int64_t seconds) {
    const int64_t days = FloorDiv(seconds, kDaySeconds);
    // Always 0 to 86399 because days is rounded down: -1 second becomes day -1 with 86399 left, or
    // 1969-12-31 23:59:59.
    const int64_t rest = seconds - days * kDaySeconds;
    LocalTime t = FromDayNumber(days);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

std::string Format(const LocalTime& t) {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

bool Parse(std::string_view text, LocalTime& out) {
    if (text.size() != 19) return false;
    const std::string s(text);
    LocalTime t;
    char tail = 0;
    // The seventh field must stay unread. It catches text of the right length with something left
    // over, such as "2026-1-24 09:30:00x".
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second,
                    &tail) != 6)
        return false;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 || t.minute > 59 || t.second > 59 || t.hour < 0 ||
        t.minute < 0 || t.second < 0)
        return false;
    // A day past the month's end would come back as another date.
    if (FromDayNumber(DayNumber(t.year, t.month, t.day)).day != t.day) return false;
    out = t;
    return true;
}

DailyRewards& DailyRewards::Instance() {
    static DailyRewards calendar;
    return calendar;
}

// nextListener runs on, so an id from before the reset cannot remove a later subscriber.
void DailyRewards::Reset() {
    enabled = false;
    rewards.clear();
    clock = nullptr;
    listeners.clear();
    availableReward = 0;
    lastReward = 0;
    warnedBackwards = false;
}

bool DailyRewards::Load(std::string_view asset) {
    const auto path = Engine::Resources::Find(asset, {".json"});
    if (!path) {
        enabled = false;
        rewards.clear();
        Engine::Log::Warningf("Daily rewards: no calendar data \"{}\"; the daily reward is off", asset);
        return false;
    }
    std::ifstream in(*path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return LoadFromText(text.str(), path->string());
}

bool DailyRewards::LoadFromText(std::string_view json, std::string_view sourceName) {
    enabled = false;
    rewards.clear();
    // With exceptions off, bad JSON comes back as a discarded value instead of a throw.
    const nlohmann::json data = nlohmann::json::parse(json, nullptr, false);
    std::string problem;
    std::vector<Reward> read;
    if (data.is_discarded()) {
        problem = "is not JSON";
    } else if (!data.is_object() || !data.contains("days") || !data["days"].is_array() || data["days"].empty()) {
        problem = "has no days";
    } else {
        // The first bad day rejects the whole calendar; read replaces rewards only when every
        // entry passed. A day's number is its place in the array, and a "day" field is not looked
        // at.
        for (size_t i = 0; i < data["days"].size() && problem.empty(); ++i) {
            const auto& d = data["days"][i];
            const auto coins = d.is_object() ? d.find("coins") : d.end();
            if (!d.is_object() || coins == d.end() || !coins->is_number_integer() || coins->get<int64_t>() < 0 ||
                coins->get<int64_t>() > 1000000)
                problem = fmt::format("day {} has no coin amount from 0 to 1000000", i + 1);
            else
                read.push_back({static_cast<int>(i) + 1, coins->get<int>()});
        }
    }
    if (!problem.empty()) {
        Engine::Log::Warningf("Daily rewards: calendar data {} {}; the daily reward is off", sourceName, problem);
        return false;
    }
    rewards = std::move(read);
    enabled = true;
    CheckRewards();
    return true;
}

Reward DailyRewards::GetReward(int day) const {
    if (day < 1 || day > DayCount()) return {day, 0};
    return rewards[static_cast<size_t>(day - 1)];
}

void DailyRewards::SetClock(Clock c) {
    clock = std::move(c);
}

LocalTime DailyRewards::Now() const {
    const LocalTime base = clock ? clock() : SystemLocalTime();
    const int64_t debug = Engine::Prefs::GetInt(kDebugTime);
    return debug == 0 ? base : FromSeconds(ToSeconds(base) + debug);
}

void DailyRewards::AddDebugTime(int64_t seconds) {
    // The offset stays from 0 to the largest 32-bit value, so a negative amount can take back
    // earlier steps but not put the calendar behind its clock.
    const int64_t total = std::clamp<int64_t>(Engine::Prefs::GetInt(kDebugTime) + seconds, 0, INT32_MAX);
    Engine::Prefs::SetInt(kDebugTime, static_cast<int32_t>(total));
    CheckRewards();
}

void DailyRewards::CheckRewards() {
    availableReward = 0;
    lastReward = 0;
    if (!enabled) return;
    const int days = DayCount();
    const std::string stored = Engine::Prefs::GetString(kLastRewardTime);
    LocalTime last;
    if (stored.empty()) {
        availableReward = 1;
        return;
    }
    if (!Parse(stored, last)) {
        // Unreadable: start the week again rather than lock the player out.
        Engine::Log::Warningf("Daily rewards: stored claim time \"{}\" is not a time; the week starts again", stored);
        Engine::Prefs::DeleteKey(kLastRewardTime);
        Engine::Prefs::DeleteKey(kLastReward);
        availableReward = 1;
        return;
    }
    // Keeps a stored day within the calendar, which may now have fewer days than when it was
    // claimed.
    lastReward = std::clamp(Engine::Prefs::GetInt(kLastReward), 0, days);
    const LocalTime now = Now();
    // Counts calendar dates, not 24-hour spans: a claim at 23:59 and a check at 00:01 are one day
    // apart.
    const int64_t gap = DayNumber(now.year, now.month, now.day) - DayNumber(last.year, last.month, last.day);
    if (gap == 0) return;
    if (gap < 0) {
        if (!warnedBackwards)
            Engine::Log::Warningf("Daily rewards: the clock reads {}, before the last claim at {}; the next reward "
                                  "waits for the day after that claim",
                                  Format(now), stored);
        warnedBackwards = true;
        return;
    }
    const int64_t missed = gap - 1;
    // After day 5, a gap of 1 gives day 6, a gap of 2 gives 5 again and a gap of 3 gives 4. Only
    // an unbroken streak wraps: after day 7 of 7, a gap of 1 gives day 1, but a gap of 2 gives 7.
    // Long absences stop at day 1.
    int64_t next = lastReward + 1 - missed;
    if (missed == 0 && next > days) next = 1;
    availableReward = static_cast<int>(std::clamp<int64_t>(next, 1, days));
}

int DailyRewards::CurrentDay() const {
    if (availableReward > 0) return availableReward;
    return lastReward;
}

std::string DailyRewards::LastClaimText() const {
    return Engine::Prefs::GetString(kLastRewardTime);
}

int64_t DailyRewards::SecondsToNextDay() const {
    const LocalTime now = Now();
    // Runs from 86400 at midnight down to 1 at 23:59:59 and is never 0; the panel takes a jump
    // upwards as the turn of the day.
    return kDaySeconds - (now.hour * 3600 + now.minute * 60 + now.second);
}

bool DailyRewards::ClaimPrize() {
    CheckRewards();
    if (!IsClaimable()) return false;
    const int day = availableReward;
    // The claim is stored and the fields updated before any listener runs, so a listener that asks
    // the calendar finds the day already taken.
    Engine::Prefs::SetString(kLastRewardTime, Format(Now()));
    Engine::Prefs::SetInt(kLastReward, day);
    availableReward = 0;
    lastReward = day;
    // A snapshot: a subscriber may unsubscribe while it is told.
    const auto told = listeners;
    for (const auto& [id, listener] : told)
        if (listener) listener(day);
    return true;
}

int DailyRewards::Subscribe(Listener listener) {
    const int id = nextListener++;
    listeners.emplace_back(id, std::move(listener));
    return id;
}

void DailyRewards::Unsubscribe(int id) {
    std::erase_if(listeners, [id](const auto& l) { return l.first == id; });
}

}  // namespace DailyRewardsKit
