/*
 * Keeps the daily video count in step with the calendar. LoadData compares the stored day with
 * today and fills NumInDay; from then on the count changes only in memory until SaveData writes it
 * back. A clock set through SetClock has to be in place before LoadData, which is where the day is
 * read.
 */
#include "data/check_day.h"

#include <ctime>
#include <iomanip>
#include <sstream>

#include "data/save_keys.h"
#include "data/stored_flag.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/storage/prefs.h"

namespace {

CheckDay::Clock dayClock;

[[maybe_unused]] const bool registered = Engine::ResetList::Add([] {
    CheckDay::NumInDay = 0;
    dayClock = nullptr;
});

std::chrono::system_clock::time_point Now() {
    return dayClock ? dayClock() : std::chrono::system_clock::now();
}

}  // namespace

std::string CheckDay::DayText(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    // The date at midnight: only the calendar day takes part.
    std::ostringstream out;
    out << std::put_time(&local, "%Y-%m-%d");
    return out.str();
}

void CheckDay::SetClock(Clock c) {
    dayClock = std::move(c);
}

std::string CheckDay::LastDayPlay() {
    return Engine::Prefs::GetString(lastDayPlay);
}
void CheckDay::LastDayPlay(const std::string& day) {
    Engine::Prefs::SetString(lastDayPlay, day);
}
int CheckDay::CountInday() {
    return Engine::Prefs::GetInt(numInDay);
}
void CheckDay::CountInday(int count) {
    Engine::Prefs::SetInt(numInDay, count);
}

void CheckDay::LoadData() {
    const std::string today = DayText(Now());
    // On the very first launch today is stored as the last day, so the comparison below finds them
    // equal.
    if (!StoredFlag(SaveKeys::firstCheckDay)) {
        LastDayPlay(today);
        Engine::Prefs::SetInt(SaveKeys::firstCheckDay, 1);
    }
    // Any difference restarts the count, an earlier date too. The new day is stored along with the
    // 0, so a second launch that day keeps its count.
    if (LastDayPlay() == today) {
        Engine::Log::Info("====> to day == last day");
    } else {
        LastDayPlay(today);
        CountInday(0);
    }
    NumInDay = CountInday();
}

void CheckDay::SaveData() {
    CountInday(NumInDay.load());
}
