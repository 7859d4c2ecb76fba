#pragma once
// The game's random source. Seeded from the machine at launch, or fixed (the runner's --seed, tests).
#include <cstdint>
#include <random>

namespace gw {

class Random {
public:
    static void Seed(std::uint64_t seed);
    // A uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // A uniform float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static float Value() { return Range(0.0f, 1.0f); }
    static std::mt19937_64& Engine();
};

}  // namespace gw
