#pragma once

namespace Observer {

// Game events posted on the bus. The values are fixed: 15 is reserved and never posted.
enum class EventID {
    None = 0,
    OnPlayerStart = 1,
    OnPlayerPause = 2,
    OnPlayerResume = 3,
    OnPlayerShoot = 4,  // int judgement: 0 perfect, 1 great, 2 good
    OnPlayerMiss = 5,
    OnPlayerNearDeath = 6,
    OnPlayerContinue = 7,
    OnPlayerLose = 8,
    OnPlayerTakeCoin = 9,
    OnPlayerWin = 10,
    OnPlayerHitCoin = 11,  // bool: true when the coin was hit
    OnCoinChanged = 12,
    OnChooseTile = 13,  // int tile id
    OnChooseGun = 14,   // int gun id
    OnPlayMusic = 16,   // int song id
    OnPressLove = 17,
    OnStar = 18,  // int star mark reached: 1, 2 or 3
};

}  // namespace Observer
