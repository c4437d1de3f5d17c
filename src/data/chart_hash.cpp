/*
 * Boils a song's chart down to one 64-bit number by feeding its fields through a running hash, and
 * prints that number as text. The order and the set of fields fed in are part of the result, so a
 * change to either gives every chart a new hash.
 */
#include "data/chart_hash.h"

#include <fmt/format.h>

#include <cstring>
#include <vector>

#include "data/song_info.h"

namespace {
constexpr std::uint64_t kOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kPrime = 0x100000001b3ull;

struct Fnv {
    std::uint64_t h = kOffset;
    void Bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        // Xor before multiply is what makes this FNV-1a; the product wraps modulo 2^64.
        for (std::size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= kPrime;
        }
    }
    void Int(std::int64_t v) { Bytes(&v, sizeof v); }
    // Floats by value: -0 and 0 play the same, so they hash the same.
    void Float(float v) {
        if (v == 0.f) v = 0.f;
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        Int(bits);
    }
    template <class T>
    void List(const std::vector<T>& values) {
        // The length goes in first, so that {1, 2} followed by {} differs from {1} followed by
        // {2}.
        Int(static_cast<std::int64_t>(values.size()));
        for (const T& v : values) {
            if constexpr (std::is_floating_point_v<T>)
                Float(v);
            else
                Int(v);
        }
    }
};
}  // namespace

std::uint64_t ChartContentHash(const SongInfo& song) {
    Fnv f;
    f.Int(song.noteLength);
    f.Int(song.level);
    f.Int(static_cast<std::int64_t>(song.note.size()));
    f.List(song.noteStart);
    f.List(song.noteEnd);
    f.List(song.lengthOfNote);
    f.List(song.spawnPosition);
    f.List(song.typeSpawn);
    return f.h;
}

// Zero-padded: 255 gives 00000000000000ff.
std::string ChartHashText(std::uint64_t hash) { return fmt::format("{:016x}", hash); }
