#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Content {

// Our own generator so the output is identical on every standard library.
class Rng {
public:
    explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

    uint64_t Next64() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t Next() { return static_cast<uint32_t>(Next64() >> 32); }
    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next64() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    // Uniform integer in [lo, hi].
    int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
    bool Chance(double p) { return Uniform() < p; }
    // Index drawn with the given weights.
    std::size_t Weighted(const std::vector<double>& weights) {
        double total = 0;
        for (double w : weights) total += w;
        double r = Uniform() * total;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            r -= weights[i];
            if (r < 0) return i;
        }
        return weights.empty() ? 0 : weights.size() - 1;
    }

private:
    uint64_t state;
};

}  // namespace Content
