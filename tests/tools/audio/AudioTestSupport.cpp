/*
 * Turns audio into numbers the bake tests can assert on. Clips are decoded into two float
 * channels, and test tones of known level are made in the same form. The seam measure takes such a
 * buffer, whether rendered or decoded, and sets the wrap from last frame to first against the rest
 * of the loop; it only returns figures, and the caller decides what passes. No state is held here
 * between calls.
 */
#include "AudioTestSupport.h"

#include "audio/AudioFormat.h"
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quodra::testing {

std::optional<bake::StereoBuffer> AudioTestSupport::DecodeClip(const std::filesystem::path& file) {
    const std::shared_ptr<AudioClip> clip = AudioClip::Load(file);
    if (!clip) return std::nullopt;
    const AudioClip::SampleBuffer& samples = *clip->Samples();
    bake::StereoBuffer buffer;
    // Samples are interleaved left, right, so 2n of them make n frames.
    buffer.Resize(samples.size() / 2);
    for (std::size_t i = 0; i < buffer.Frames(); ++i) {
        buffer.left[i] = AudioClip::ToFloat(samples[2 * i]);
        buffer.right[i] = AudioClip::ToFloat(samples[2 * i + 1]);
    }
    return buffer;
}

Seam AudioTestSupport::MeasureSeam(const bake::StereoBuffer& loop) {
    Seam seam;
    const std::size_t frames = loop.Frames();
    // With fewer frames the unsigned subtractions below could wrap round; the figures stay 0
    // instead.
    if (frames < 4) return seam;
    const std::size_t reach = std::min<std::size_t>(bake::BakeSampleRate / 100, frames / 2 - 1);
    auto step = [&loop](std::size_t a, std::size_t b) {
        return std::max(std::abs(static_cast<double>(loop.left[a]) - loop.left[b]),
                        std::abs(static_cast<double>(loop.right[a]) - loop.right[b]));
    };
    auto level = [&loop](std::size_t i) {
        return std::max(std::abs(static_cast<double>(loop.left[i])), std::abs(static_cast<double>(loop.right[i])));
    };
    seam.step = step(frames - 1, 0);
    // Second differences, wrapping around the seam.
    auto bend = [&loop, frames](std::size_t at) {
        const std::size_t a = (at + frames - 1) % frames;
        const std::size_t b = (at + 1) % frames;
        const double left = static_cast<double>(loop.left[a]) - 2.0 * loop.left[at] + loop.left[b];
        const double right = static_cast<double>(loop.right[a]) - 2.0 * loop.right[at] + loop.right[b];
        return left * left + right * right;
    };
    constexpr std::size_t kWindow = 16;
    auto energy = [&bend, frames](std::size_t from) {
        double sum = 0.0;
        for (std::size_t i = 0; i < kWindow; ++i) sum += bend((from + i) % frames);
        return sum;
    };
    // Starting 8 frames before the end, the 16 bends run through the seam to frame 7.
    seam.click = energy(frames - kWindow / 2);
    // These windows start at frame 16 and end by frames - 17, clear of the one over the seam.
    // Under 48 frames none fits and clickElsewhere stays 0.
    for (std::size_t from = kWindow; from + 2 * kWindow <= frames; from += kWindow / 2)
        seam.clickElsewhere = std::max(seam.clickElsewhere, energy(from));
    // Starting at 1 keeps the seam's own step out of neighbours, or it would be compared with
    // itself.
    for (std::size_t i = 1; i < reach; ++i) {
        seam.neighbours = std::max({seam.neighbours, step(i - 1, i), step(frames - i - 1, frames - i)});
        seam.level = std::max({seam.level, level(i), level(frames - i)});
    }
    return seam;
}

bake::StereoBuffer AudioTestSupport::Sine(double hz, double seconds, float amplitude, bool bothChannels) {
    bake::StereoBuffer buffer;
    buffer.Resize(static_cast<std::size_t>(seconds * bake::BakeSampleRate));
    for (std::size_t i = 0; i < buffer.Frames(); ++i) {
        const auto value = static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / bake::BakeSampleRate));
        buffer.left[i] = value;
        buffer.right[i] = bothChannels ? value : 0.0f;
    }
    return buffer;
}

}  // namespace quodra::testing
