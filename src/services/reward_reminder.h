#pragma once

// What the daily reward asks of the notifications after a claim: schedule the daily reminder
// (NotifyManager.SendNotiRewardAndroid). The notification manager registers itself as the current
// one while it lives; with none registered a claim schedules nothing and says so once.
class RewardReminder {
public:
    virtual ~RewardReminder() = default;
    virtual void SendNotiRewardAndroid() = 0;

    static RewardReminder* Current();
    static void SetCurrent(RewardReminder* reminder);
    // Schedules through the current one; false when there is none.
    static bool Schedule();
};
