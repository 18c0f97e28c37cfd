/*
 * Draws integers and floats from one function-local Mersenne Twister. The integer Range is the
 * base, and the float Range calls it to choose a step between its ends. As the generator is
 * shared, a draw by one caller shifts the results that follow for the others.
 */
#include "services/RandomSource.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace quodra {
namespace {

constexpr std::uint64_t kRawSpan = std::uint64_t{1} << 32;
constexpr int kFloatSteps = 1 << 24;  // a float's full mantissa: every step is exact

std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

void RandomSource::Seed(std::uint32_t seed) { Generator().seed(seed); }

std::mt19937& RandomSource::Engine() { return Generator(); }

int RandomSource::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        Log::Warning("[Random] Empty range [" + std::to_string(minInclusive) + ", " + std::to_string(maxExclusive) +
                     "): giving " + std::to_string(minInclusive));
        return minInclusive;
    }
    // Widened before subtracting: from INT_MIN to INT_MAX the span is 4294967295, which an int
    // cannot hold.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // For span 10, 2^32 % 10 is 6, so the limit is 4294967290 and the six highest raw values are
    // drawn again; each remainder then comes from equally many raw values.
    const std::uint64_t limit = kRawSpan - kRawSpan % span;  // draws at or above it would favour low values
    std::uint64_t raw = 0;
    do raw = Generator()(); while (raw >= limit);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(raw % span));
}

float RandomSource::Range(float min, float max) {
    if (!std::isfinite(min) || !std::isfinite(max)) {
        const float given = std::isfinite(min) ? min : std::isfinite(max) ? max : 0.0f;
        Log::Warning("[Random] Range [" + Number(min) + ", " + Number(max) + "] is not finite: giving " +
                     Number(given));
        return given;
    }
    // The + 1 lets the exclusive bound reach kFloatSteps itself, so t can be exactly 1.
    const float t = static_cast<float>(Range(0, kFloatSteps + 1)) / static_cast<float>(kFloatSteps);
    // lerp gives exactly min at 0 and max at 1; the clamp guards the steps between.
    return std::clamp(std::lerp(min, max, t), std::min(min, max), std::max(min, max));
}

}  // namespace quodra
