#pragma once
#include <string_view>

// What the player can obtain: songs, guns and tile skins.
enum class ShopItem {
    Song = 0,
    Gun = 1,
    Tile = 2,
};

// The one way an item becomes the player's: for coins through the wallet, or as the reward of a
// watched video. Either way the catalog record and its ownership key change together, and a
// gun or tile skin is equipped at once (a song is started by its entry). Main thread only.
class Purchases {
public:
    enum class Result {
        Obtained,
        NotEnoughCoins,  // nothing was written
        AlreadyOwned,    // nothing was written
        NotForCoins,     // the item is only unlocked by video
        AlreadyGranted,  // this reward id was granted before: a repeated report
        NoSuchItem,
    };

    // Exactly the price is enough. Songs are always for sale; guns and skins only when their
    // buy type is Coin.
    static Result BuyWithCoins(ShopItem kind, int id);
    // The reward of one video offer: owned (and for guns and skins equipped) once per rewardId.
    static Result GrantReward(ShopItem kind, int id, std::string_view rewardId);

    // Stores an owned gun or skin as the equipped one; false (and no write) for anything else.
    static bool Equip(ShopItem kind, int id);

    static bool IsOwned(ShopItem kind, int id);
    // The price in coins; -1 when there is no such item.
    static int Price(ShopItem kind, int id);
    static std::string_view Name(ShopItem kind);

private:
    static void Own(ShopItem kind, int id);
};
