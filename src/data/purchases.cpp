/*
 * Sells and hands out songs, guns and tile skins. Lookup turns a kind and an id into a price and a
 * pointer to the catalog record's bought flag. BuyWithCoins and GrantReward test these, let the
 * wallet take the coins or claim the reward id, and then call Own, which sets the flag, stores it
 * and equips guns and skins.
 */
#include "data/purchases.h"

#include <string>

#include "data/catalog_error.h"
#include "data/gun_data.h"
#include "data/save_keys.h"
#include "data/song_data.h"
#include "data/tile_data.h"
#include "data/wallet.h"
#include "platform/core/log.h"
#include "platform/storage/prefs.h"

namespace {

// The catalog fields the purchase path needs, whichever catalog holds the item.
struct Item {
    // Points into the catalog record, so writing through it changes the catalog; null means no
    // such item.
    bool* isBought = nullptr;
    int price = 0;
    bool forCoins = true;
};

Item Lookup(ShopItem kind, int id) {
    try {
        switch (kind) {
            case ShopItem::Song:
                if (SongInfo* s = SongData::Instance().Find(id)) return {&s->isBought, s->coinsOpen, true};
                break;
            case ShopItem::Gun:
                if (GunInfo* g = GunData::Instance().Find(id))
                    return {&g->isBought, g->price, g->buyType == BuyType::Coin};
                break;
            case ShopItem::Tile:
                if (TileInfo* t = TileData::Instance().Find(id))
                    return {&t->isBought, t->price, t->buyType == BuyType::Coin};
                break;
        }
    } catch (const CatalogError&) {
        // The catalog logged what is broken; there is nothing to buy from it.
    }
    // Reached for an unknown id and for a broken catalog alike, so callers see both as no such
    // item.
    return {};
}

std::string OwnershipKey(ShopItem kind, int id) {
    switch (kind) {
        case ShopItem::Song:
            return SaveKeys::Song(id);
        case ShopItem::Gun:
            return SaveKeys::Gun(id);
        case ShopItem::Tile:
            break;
    }
    return SaveKeys::Tile(id);
}

// Gives a text such as "gun 3" for the wallet and the log.
std::string Reason(ShopItem kind, int id) {
    return std::string(Purchases::Name(kind)) + " " + std::to_string(id);
}

}  // namespace

std::string_view Purchases::Name(ShopItem kind) {
    switch (kind) {
        case ShopItem::Song:
            return "song";
        case ShopItem::Gun:
            return "gun";
        case ShopItem::Tile:
            break;
    }
    return "tile skin";
}

bool Purchases::IsOwned(ShopItem kind, int id) {
    const Item item = Lookup(kind, id);
    return item.isBought && *item.isBought;
}

int Purchases::Price(ShopItem kind, int id) {
    const Item item = Lookup(kind, id);
    return item.isBought ? item.price : -1;
}

// The item must exist: both callers have tested it. The flag is set before Equip, which refuses an
// item that is not owned yet.
void Purchases::Own(ShopItem kind, int id) {
    Item item = Lookup(kind, id);
    *item.isBought = true;
    Engine::Prefs::SetInt(OwnershipKey(kind, id), 1);
    if (kind != ShopItem::Song) Equip(kind, id);
    Engine::Log::Infof("Purchases: {} is now owned", Reason(kind, id));
}

Purchases::Result Purchases::BuyWithCoins(ShopItem kind, int id) {
    const Item item = Lookup(kind, id);
    if (!item.isBought) return Result::NoSuchItem;
    if (*item.isBought) return Result::AlreadyOwned;
    if (!item.forCoins) return Result::NotForCoins;
    // Comes last of the tests because it takes the coins; a refusal above costs nothing.
    if (!Wallet::Spend(item.price, Reason(kind, id))) return Result::NotEnoughCoins;
    Own(kind, id);
    return Result::Obtained;
}

Purchases::Result Purchases::GrantReward(ShopItem kind, int id, std::string_view rewardId) {
    const Item item = Lookup(kind, id);
    if (!item.isBought) return Result::NoSuchItem;
    // Claimed after the item is found, so an unknown item does not use up the reward id.
    if (!Wallet::ClaimReward(rewardId)) return Result::AlreadyGranted;
    if (*item.isBought) return Result::AlreadyOwned;
    Own(kind, id);
    return Result::Obtained;
}

bool Purchases::Equip(ShopItem kind, int id) {
    if (kind == ShopItem::Song || !IsOwned(kind, id)) return false;
    Engine::Prefs::SetInt(kind == ShopItem::Gun ? SaveKeys::currentGun : SaveKeys::currentTile, id);
    return true;
}
