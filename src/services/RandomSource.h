// The game's one source of randomness: ranges, list picks and shuffles all draw from it.
// Seeded from the device on first use; tests seed it to replay the same draws. The
// draws for a given seed are the same with every standard library (a Mersenne Twister
// and fixed arithmetic, no std distributions). Main thread only.
#pragma once

#include <cstdint>
#include <random>

namespace quodra {

class RandomSource {
public:
    static void Seed(std::uint32_t seed);
    // The generator itself, for callers that need a standard distribution.
    static std::mt19937& Engine();

    // Uniform over minInclusive .. maxExclusive - 1: one raw draw r (drawn again while
    // it falls in the incomplete last block of 2^32), then minInclusive + r mod span.
    // An empty range logs a warning and gives minInclusive.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform over min .. max with both ends included, in 2^24 equal steps (either end
    // may be the larger). A range with an infinite or NaN end logs a warning and gives
    // its finite end, or 0.
    static float Range(float min, float max);
};

}  // namespace quodra
