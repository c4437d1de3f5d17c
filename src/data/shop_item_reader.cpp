#include "data/shop_item_reader.h"

#include <fmt/format.h>

int ReadItemId(RecordReader& r, std::size_t position) {
    const int id = r.Int("id");
    if (id != static_cast<int>(position))
        r.Fail("id", fmt::format("is {}; it must equal the record's position {}", id, position));
    return id;
}

int ReadPrice(const RecordReader& r) {
    const int price = r.Int("price");
    if (price < 0) r.Fail("price", fmt::format("is {}; a price cannot be negative", price));
    // A price no player can save up for; also keeps sums of prices far from overflowing an int.
    r.CheckIn("price", price, 0, 1'000'000, "a price a player can reach");
    return price;
}

BuyType ReadBuyType(const RecordReader& r) {
    const int t = r.Int("buyType");
    if (t != static_cast<int>(BuyType::Coin) && t != static_cast<int>(BuyType::Video))
        r.Fail("buyType", fmt::format("is {}; it is 0 (coins) or 1 (video)", t));
    return static_cast<BuyType>(t);
}
