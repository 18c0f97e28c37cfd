#include "audio/Loudness.h"

#include "audio/AudioFormat.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <vector>

namespace quodra::bake {
namespace {

static_assert(BakeSampleRate == 48000, "the K-weighting coefficients are those for 48 kHz");

struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0.0, z2 = 0.0;
    double Process(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The K-weighting of BS.1770: a high shelf (the head) then a high pass (RLB).
std::vector<double> KWeightedSquares(const std::vector<float>& samples) {
    Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
    Biquad highPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    std::vector<double> squares(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double y = highPass.Process(shelf.Process(samples[i]));
        squares[i] = y * y;
    }
    return squares;
}

double BlockLoudness(double meanSquare) {
    return meanSquare > 0.0 ? -0.691 + 10.0 * std::log10(meanSquare) : -std::numeric_limits<double>::infinity();
}

// The gain per frame that keeps every peak at or below the ceiling: the gain each frame
// needs, spread by a minimum over twice the look-ahead and smoothed by two moving
// averages of it, so that the gain is already down when a peak arrives and recovers just
// as smoothly after it.
std::vector<float> LimiterGain(const StereoBuffer& buffer, double ceiling, bool loop) {
    const std::size_t frames = buffer.Frames();
    constexpr std::size_t kRadius = BakeSampleRate / 400;  // 2.5 ms
    const std::size_t pad = std::min(frames, 2 * kRadius + 1);
    // The needed gain over the clip padded on both sides: with the clip's other end for a
    // loop, with unity otherwise.
    const std::size_t total = frames + 2 * pad;
    std::vector<double> need(total, 1.0);
    for (std::size_t i = 0; i < total; ++i) {
        std::size_t at;
        if (i < pad) {
            if (!loop) continue;
            at = frames - pad + i;
        } else if (i >= pad + frames) {
            if (!loop) continue;
            at = i - pad - frames;
        } else {
            at = i - pad;
        }
        const double peak = std::max(std::abs(buffer.left[at]), std::abs(buffer.right[at]));
        need[i] = peak > ceiling ? ceiling / peak : 1.0;
    }
    // Sliding minimum over +-2 radius (a monotonic queue).
    std::vector<double> spread(total, 1.0);
    std::deque<std::size_t> window;
    const std::size_t reach = 2 * kRadius;
    for (std::size_t i = 0; i < total + reach; ++i) {
        if (i < total) {
            while (!window.empty() && need[window.back()] >= need[i]) window.pop_back();
            window.push_back(i);
        }
        if (i >= reach) {
            const std::size_t centre = i - reach;
            while (!window.empty() && window.front() + reach < centre) window.pop_front();
            spread[centre] = need[window.front()];
        }
    }
    // Two centred moving averages of +-radius.
    auto average = [total](const std::vector<double>& in) {
        std::vector<double> out(total, 1.0);
        std::vector<double> sum(total + 1, 0.0);
        for (std::size_t i = 0; i < total; ++i) sum[i + 1] = sum[i] + in[i];
        for (std::size_t i = 0; i < total; ++i) {
            const std::size_t a = i >= kRadius ? i - kRadius : 0;
            const std::size_t b = std::min(total, i + kRadius + 1);
            // Outside the padded clip the gain is taken as unity (or, for a loop, wrapped already).
            const double outside = static_cast<double>((2 * kRadius + 1) - (b - a));
            out[i] = (sum[b] - sum[a] + outside) / static_cast<double>(2 * kRadius + 1);
        }
        return out;
    };
    const std::vector<double> smooth = average(average(spread));
    std::vector<float> gain(frames);
    for (std::size_t i = 0; i < frames; ++i) gain[i] = static_cast<float>(std::min(1.0, smooth[i + pad]));
    return gain;
}

}  // namespace

double Loudness::ToDb(double linear) {
    return linear > 0.0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

double Loudness::FromDb(double db) { return std::pow(10.0, db / 20.0); }

double Loudness::Measure(const StereoBuffer& buffer) {
    const std::size_t frames = buffer.Frames();
    if (frames == 0) return -std::numeric_limits<double>::infinity();
    const std::vector<double> left = KWeightedSquares(buffer.left);
    const std::vector<double> right = KWeightedSquares(buffer.right);
    std::vector<double> sum(frames + 1, 0.0);
    for (std::size_t i = 0; i < frames; ++i) sum[i + 1] = sum[i] + left[i] + right[i];

    const std::size_t block = std::min<std::size_t>(frames, BakeSampleRate * 4 / 10);
    const std::size_t step = std::max<std::size_t>(1, block / 4);
    std::vector<double> blocks;  // mean squares
    for (std::size_t at = 0; at + block <= frames; at += step)
        blocks.push_back((sum[at + block] - sum[at]) / static_cast<double>(block));

    auto gatedMean = [&blocks](double gate) {
        double total = 0.0;
        std::size_t count = 0;
        for (double ms : blocks)
            if (BlockLoudness(ms) > gate) {
                total += ms;
                ++count;
            }
        return count ? total / static_cast<double>(count) : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0.0) return -std::numeric_limits<double>::infinity();
    return BlockLoudness(gatedMean(BlockLoudness(absolute) - 10.0));
}

LoudnessResult Loudness::Normalise(StereoBuffer& buffer, const LoudnessSettings& settings) {
    LoudnessResult result;
    result.before = Measure(buffer);
    const float peak = buffer.Peak();
    if (!std::isfinite(result.before) || peak <= 0.0f) {
        result.after = result.before;
        return result;
    }
    const double ceiling = FromDb(settings.ceiling);
    // The limiter may take off maxLimiting dB at most: the gain gives way beyond that.
    const double highest = ceiling * FromDb(settings.maxLimiting) / peak;
    double gain = std::min(FromDb(settings.target - result.before), highest);
    StereoBuffer shaped;
    // Limiting lowers the level a little; a few rounds settle the gain.
    for (int round = 0; round < 4; ++round) {
        shaped = buffer;
        for (std::size_t i = 0; i < shaped.Frames(); ++i) {
            shaped.left[i] *= static_cast<float>(gain);
            shaped.right[i] *= static_cast<float>(gain);
        }
        result.limiting = 0.0;
        if (shaped.Peak() > ceiling) {
            const std::vector<float> limit = LimiterGain(shaped, ceiling, settings.loop);
            float lowest = 1.0f;
            for (std::size_t i = 0; i < shaped.Frames(); ++i) {
                shaped.left[i] *= limit[i];
                shaped.right[i] *= limit[i];
                lowest = std::min(lowest, limit[i]);
            }
            result.limiting = -ToDb(lowest);
        }
        result.after = Measure(shaped);
        const double next = std::min(gain * FromDb(settings.target - result.after), highest);
        if (std::abs(ToDb(next / gain)) < 0.01) break;
        gain = next;
    }
    result.gain = ToDb(gain);
    buffer = std::move(shaped);
    return result;
}

}  // namespace quodra::bake
