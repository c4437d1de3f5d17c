#pragma once

// How a gun or tile skin is obtained in the shop; songs offer both ways and carry no buy type.
enum class BuyType {
    Coin = 0,
    Video = 1,
};
