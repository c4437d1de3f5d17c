#pragma once
#include <string>

// Every preference-store key of the game but "Coins", which only the wallet touches. Per-item keys are a
// prefix followed by the item's id in decimal (the ownership key of song 12 is "Song12"); ids equal catalog
// positions, so keys built from positions and from ids agree. Absent keys read 0, 0.0 or "".
struct SaveKeys {
    static constexpr const char* isStart = "IsStart";
    static constexpr const char* currentSong = "CurrentSong";
    static constexpr const char* currentGun = "CurrentGun";
    static constexpr const char* currentTile = "CurrentTile";

    // Per-item prefixes.
    static constexpr const char* song = "Song";
    static constexpr const char* gun = "Gun";
    static constexpr const char* tile = "Tile";
    static constexpr const char* loveSong = "LoveSong";
    static constexpr const char* songNormalScore = "SongNormalScore";
    static constexpr const char* songHardScore = "SongHardScore";
    static constexpr const char* songEndlessScore = "SongEndlessScore";
    static constexpr const char* songNormalStar = "SongNormalStar";
    static constexpr const char* songHardStar = "SongHardStar";
    static constexpr const char* songEndlessStar = "SongEndlessStar";

    // Settings.
    static constexpr const char* sensitive = "Sensitive";
    static constexpr const char* musicAdjustment = "MusicAdjustment";
    static constexpr const char* music = "Music";
    static constexpr const char* sound = "Sound";
    static constexpr const char* vibration = "Vibration";
    static constexpr const char* musicVolume = "MusicVolume";
    static constexpr const char* soundVolume = "SoundVolume";
    // Keys and gamepad: seconds a held key takes across the lane at full speed, and lane widths
    // per second the aim may travel after the stick. Absent (0) reads as the default.
    static constexpr const char* keyAimCrossSeconds = "KeyAimCrossSeconds";
    static constexpr const char* stickAimSpeed = "StickAimSpeed";
    // Accessibility: 0 off, 1 deuteranopia, 2 protanopia, 3 tritanopia; 1/0; 100, 125 or 150.
    static constexpr const char* colourVision = "ColourVision";
    static constexpr const char* reduceFlashing = "ReduceFlashing";
    static constexpr const char* textSize = "TextSize";

    // Day counter of rewarded videos.
    static constexpr const char* lastDayPlay = "LastDayPlay";
    static constexpr const char* countInDay = "countInDay";
    static constexpr const char* firstCheckDay = "firstCheckDay";

    // Kept by the daily-reward calendar for itself.
    static constexpr const char* lastRewardTime = "LastRewardTime";
    static constexpr const char* lastReward = "LastReward";
    static constexpr const char* debugTime = "DebugTime";

    static std::string Item(const char* prefix, int id) { return prefix + std::to_string(id); }
    static std::string Song(int id) { return Item(song, id); }
    static std::string Gun(int id) { return Item(gun, id); }
    static std::string Tile(int id) { return Item(tile, id); }
    static std::string LoveSong(int id) { return Item(loveSong, id); }
};
