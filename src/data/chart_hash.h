#pragma once
#include <cstdint>
#include <string>

class SongInfo;

// A fingerprint of a song's chart as the game plays it: its length, level and every note's time,
// length, place and kind (FNV-1a, 64 bits). Two charts that play differently hash differently;
// the catalog's other fields (name, price, scores) do not count. Replays carry it to refuse a
// chart they were not recorded on.
std::uint64_t ChartContentHash(const SongInfo& song);
// 16 lower-case hex digits.
std::string ChartHashText(std::uint64_t hash);
