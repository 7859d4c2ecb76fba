/*
 * Draws the numbers from one shared generator, so a fixed seed repeats the sequence only if the
 * calls come in the same order.
 */
#include "platform/core/random.h"

namespace gw {

std::mt19937_64& Random::Engine() {
    static std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

void Random::Seed(std::uint64_t seed) { Engine().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // This distribution includes both ends, hence the minus 1: Range(0, 6) draws 0 to 5.
    std::uniform_int_distribution<long long> d(minInclusive, static_cast<long long>(maxExclusive) - 1);
    return static_cast<int>(d(Engine()));
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<double> d(minInclusive, maxInclusive);
    return static_cast<float>(d(Engine()));
}

}  // namespace gw
