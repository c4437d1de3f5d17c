/*
 * Keeps a non-owning pointer to the current reminder and forwards scheduling to it, so whoever
 * registers an object must clear the pointer before that object is destroyed.
 */
#include "services/reward_reminder.h"

#include "platform/core/log.h"
#include "platform/core/reset_list.h"

namespace {
RewardReminder* g_current = nullptr;
bool g_warned = false;
[[maybe_unused]] const bool registered = Engine::ResetList::Add([] {
    g_current = nullptr;
    g_warned = false;
});
}  // namespace

RewardReminder* RewardReminder::Current() { return g_current; }

void RewardReminder::SetCurrent(RewardReminder* reminder) { g_current = reminder; }

bool RewardReminder::Schedule() {
    if (g_current) {
        g_current->SendNotiRewardAndroid();
        return true;
    }
    if (!g_warned) Engine::Log::Warning("Daily reward: no notification manager; the daily reminder is not scheduled");
    // Stays set until the reset callback clears it, after which the warning can appear again.
    g_warned = true;
    return false;
}
