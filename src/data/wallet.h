#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The player's coins. This is the only code that reads or writes "Coins": every payout,
// reward and purchase goes through it, and every change of the balance posts OnCoinChanged on
// the current scene's bus. Main thread only (rewards from a network's thread queue a job on the
// main-thread job queue first).
//
// The balance lies in 0..kMaxCoins. A credit that would pass the maximum stops at it; a stored
// value outside the range (an edited or damaged store) reads clamped, is written back clamped,
// and is logged once.
class Wallet {
public:
    // Far above anything a player earns (a round pays tens of coins, the dearest item costs
    // thousands), and seven digits still fit every coin counter of the game.
    static constexpr std::int32_t kMaxCoins = 9'999'999;

    // The balance, always within 0..kMaxCoins.
    static std::int32_t Balance();
    static bool CanAfford(std::int32_t price) { return price >= 0 && Balance() >= price; }

    // Adds amount (> 0) and returns what was actually added: less than amount when the balance
    // reaches kMaxCoins, 0 for an amount of 0 or below (which is refused and logged). reason names
    // the source in the log ("round win", "coin video").
    static std::int32_t Credit(std::int32_t amount, std::string_view reason);

    // A reward credits once per rewardId: the same id reported again adds nothing and returns
    // false. Ids come from NewRewardId (one per video offer) or name a one-off grant
    // ("daily:2026-12-24").
    static bool CreditReward(std::string_view rewardId, std::int32_t amount, std::string_view reason);

    // Takes price coins when the balance holds at least price (exactly price is enough) and
    // returns true; otherwise returns false and writes nothing. A price of 0 succeeds without a
    // change; a negative price is refused.
    static bool Spend(std::int32_t price, std::string_view reason);

    // A fresh id for one reward offer ("<what>#<n>"), unique within the run.
    static std::string NewRewardId(std::string_view what);
    // Marks rewardId as granted: true the first time, false when it was granted before. For
    // rewards that are not coins (a gun, a tile skin, a song); CreditReward does this itself.
    static bool ClaimReward(std::string_view rewardId);
    static bool IsRewardClaimed(std::string_view rewardId);

    // Checks the stored balance at start-up (clamping and logging a bad one) without posting.
    static void Load();
    // The first launch's balance of 0, written without a post.
    static void FirstLaunch();

    // The store's key; only this class uses it.
    static constexpr const char* kKey = "Coins";

private:
    static std::int32_t ReadChecked();
    static void Write(std::int32_t balance);
    static void Changed();
};
