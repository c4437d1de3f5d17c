#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <string>

// Counts the rewarded videos watched to the end on the current calendar day. The count lives
// in NumInDay during a run and in the preference store between runs; the first launch on a new
// day starts it again from 0. Only static members.
class CheckDay {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr const char* lastDayPlay = "LastDayPlay";
    static constexpr const char* numInDay = "countInDay";

    // Raised from the ad networks' callbacks, which may run on other threads.
    static inline std::atomic<int> NumInDay{0};

    // Brings the count up to date at the start of a run.
    static void LoadData();
    // Stores the count (when the app quits).
    static void SaveData();

    // The text of the local calendar day containing `when`: the same in every run on one
    // device, different for different days.
    static std::string DayText(std::chrono::system_clock::time_point when);
    // Where "now" comes from; tests set their own days. Null restores the system clock.
    static void SetClock(Clock clock);

private:
    CheckDay() = delete;

    static std::string LastDayPlay();
    static void LastDayPlay(const std::string& day);
    static int CountInday();
    static void CountInday(int count);
};
