/*
 * Keeps the coin balance in the store and the granted reward ids in memory. Credit and Spend both
 * read through ReadChecked, write the new balance and only then post the change, so a listener
 * that asks for the balance gets the new one. CreditReward passes the ledger's claim first and
 * credits after it.
 */
#include "data/wallet.h"

#include <set>

#include "foundation/event_dispatcher.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/storage/prefs.h"

namespace {

// Reward ids granted in this run. A network reports a video's end within the run that showed
// it, so the run's memory is enough; one short string per video watched.
struct Ledger {
    // The transparent comparator lets contains() look up a string_view without building a string.
    std::set<std::string, std::less<>> claimed;
    std::uint64_t nextId = 1;
};

Ledger& ledger() {
    static Ledger l;
    // Registered once, at the first use of the ledger. A reset clears the claims together with the
    // counter: ids start again at 1, and an old claim on the same id would block a new reward.
    static const bool registered = Engine::ResetList::Add([] { l = Ledger{}; });
    (void)registered;
    return l;
}

}  // namespace

// Writing the clamped value back is what keeps the warning to one: the next read finds it in
// range. A stored -5 becomes 0 and 10,000,000 becomes 9,999,999; no event is posted for it.
std::int32_t Wallet::ReadChecked() {
    const std::int32_t stored = Engine::Prefs::GetInt(kKey);
    if (stored >= 0 && stored <= kMaxCoins) return stored;
    const std::int32_t clamped = stored < 0 ? 0 : kMaxCoins;
    Engine::Log::Warningf("Wallet: stored {} {} lies outside 0..{}; set to {}", kKey, stored, kMaxCoins,
                          clamped);
    Engine::Prefs::SetInt(kKey, clamped);
    return clamped;
}

std::int32_t Wallet::Balance() {
    return ReadChecked();
}

void Wallet::Load() {
    (void)ReadChecked();
}

void Wallet::FirstLaunch() {
    Engine::Prefs::SetInt(kKey, 0);
}

void Wallet::Write(std::int32_t balance) {
    Engine::Prefs::SetInt(kKey, balance);
}

void Wallet::Changed() {
    Observer::EventDispatcher::Instance().PostEvent(Observer::EventID::OnCoinChanged);
}

std::int32_t Wallet::Credit(std::int32_t amount, std::string_view reason) {
    if (amount <= 0) {
        if (amount < 0) Engine::Log::Warningf("Wallet: credit of {} for {} refused", amount, reason);
        return 0;
    }
    const std::int32_t before = ReadChecked();
    // kMaxCoins - before cannot overflow, and neither can the sum once it is bounded by it.
    const std::int32_t room = kMaxCoins - before;
    // With 9,999,990 coins and a credit of 25, room is 9: 9 are added and 16 are logged as not
    // credited.
    const std::int32_t added = amount < room ? amount : room;
    if (added < amount)
        Engine::Log::Infof("Wallet: {} coins for {} stop at the maximum {} ({} not credited)", amount, reason,
                           kMaxCoins, amount - added);
    // A full wallet ends here, without a write or an event.
    if (added == 0) return 0;
    Write(before + added);
    Engine::Log::Debugf("Wallet: +{} for {} -> {}", added, reason, before + added);
    Changed();
    return added;
}

bool Wallet::CreditReward(std::string_view rewardId, std::int32_t amount, std::string_view reason) {
    // The claim stays even when Credit then adds nothing, as with a full wallet; the result is
    // still true.
    if (!ClaimReward(rewardId)) return false;
    Credit(amount, reason);
    return true;
}

bool Wallet::Spend(std::int32_t price, std::string_view reason) {
    if (price < 0) {
        Engine::Log::Warningf("Wallet: negative price {} for {} refused", price, reason);
        return false;
    }
    const std::int32_t before = ReadChecked();
    // Checked before subtracting, so the balance written below cannot fall under 0.
    if (before < price) return false;
    if (price == 0) return true;
    Write(before - price);
    Engine::Log::Debugf("Wallet: -{} for {} -> {}", price, reason, before - price);
    Changed();
    return true;
}

std::string Wallet::NewRewardId(std::string_view what) {
    // One counter serves every kind of offer: "a" and then "b" give "a#1" and "b#2".
    return std::string(what) + "#" + std::to_string(ledger().nextId++);
}

bool Wallet::ClaimReward(std::string_view rewardId) {
    auto& claimed = ledger().claimed;
    if (claimed.contains(rewardId)) {
        Engine::Log::Infof("Wallet: reward {} was already granted; the repeated report is ignored", rewardId);
        return false;
    }
    claimed.emplace(rewardId);
    return true;
}

bool Wallet::IsRewardClaimed(std::string_view rewardId) {
    return ledger().claimed.contains(rewardId);
}
