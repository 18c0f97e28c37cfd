/*
 * Measures a clip and formats the main figures as one line of text. Of takes length, peak, RMS and
 * the frame-to-frame steps from the samples, loudness from Loudness::Measure and brightness from
 * Centroid, which runs Fft over overlapping frames. The seam jump and the largest step share one
 * scale, so they can be compared; Text leaves both out.
 */
#include "audio/SoundFigures.h"

#include "audio/AudioFormat.h"
#include "audio/Loudness.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <vector>

namespace quodra::bake {
namespace {

constexpr std::size_t kFrame = 2048;

// In place, radix 2; size a power of two.
void Fft(std::vector<std::complex<double>>& data) {
    const std::size_t n = data.size();
    // Puts the input in bit-reversed order, as the in-place passes below need. j counts with its
    // carry running from the top bit down, and i < j swaps each pair once: for n = 8, 1 with 4 and
    // 3 with 6.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
    // Each pass joins neighbouring transforms of half the length into one of full length, until
    // one covers all the data.
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(length);
        const std::complex<double> turn(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += length) {
            std::complex<double> w(1.0, 0.0);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> a = data[i + k];
                const std::complex<double> b = data[i + k + length / 2] * w;
                data[i + k] = a + b;
                data[i + k + length / 2] = a - b;
                w *= turn;
            }
        }
    }
}

double Centroid(const StereoBuffer& buffer) {
    std::vector<double> window(kFrame);
    // A Hann window, which keeps the cut edges of a frame from smearing the spectrum. Dividing by
    // kFrame makes windows half a frame apart add up to 1.
    for (std::size_t i = 0; i < kFrame; ++i)
        window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / kFrame);
    double weighted = 0.0;
    double power = 0.0;
    std::vector<std::complex<double>> data(kFrame);
    // Samples past the end count as zero, so a clip shorter than one frame is measured too.
    for (std::size_t at = 0; at < buffer.Frames(); at += kFrame / 2) {
        for (std::size_t i = 0; i < kFrame; ++i) {
            const std::size_t frame = at + i;
            const double mono =
                frame < buffer.Frames() ? 0.5 * (buffer.left[frame] + buffer.right[frame]) : 0.0;
            data[i] = mono * window[i];
        }
        Fft(data);
        // Bin 0 is the constant offset and has no pitch; the bins above the middle mirror the
        // lower ones for real input.
        for (std::size_t bin = 1; bin < kFrame / 2; ++bin) {
            const double p = std::norm(data[bin]);
            weighted += p * static_cast<double>(bin) * BakeSampleRate / kFrame;
            power += p;
        }
    }
    return power > 0.0 ? weighted / power : 0.0;
}

}  // namespace

SoundFigures SoundFigures::Of(const StereoBuffer& buffer) {
    SoundFigures figures;
    const std::size_t frames = buffer.Frames();
    figures.seconds = static_cast<double>(frames) / BakeSampleRate;
    figures.peakDb = Loudness::ToDb(buffer.Peak());
    double squares = 0.0;
    for (std::size_t i = 0; i < frames; ++i)
        squares += static_cast<double>(buffer.left[i]) * buffer.left[i] + static_cast<double>(buffer.right[i]) * buffer.right[i];
    // Both channels are pooled, hence 2 * frames. An empty clip has no mean, so it takes the
    // peak's figure and avoids dividing by zero.
    figures.rmsDb = frames ? Loudness::ToDb(std::sqrt(squares / (2.0 * static_cast<double>(frames)))) : figures.peakDb;
    figures.loudness = Loudness::Measure(buffer);
    figures.centroidHz = Centroid(buffer);
    for (std::size_t i = 1; i < frames; ++i)
        figures.largestStep = std::max({figures.largestStep, std::abs(static_cast<double>(buffer.left[i]) - buffer.left[i - 1]),
                                        std::abs(static_cast<double>(buffer.right[i]) - buffer.right[i - 1])});
    if (frames > 1)
        figures.seamJump = std::max(std::abs(static_cast<double>(buffer.left[0]) - buffer.left[frames - 1]),
                                    std::abs(static_cast<double>(buffer.right[0]) - buffer.right[frames - 1]));
    return figures;
}

std::string SoundFigures::Text() const {
    char text[200];
    std::snprintf(text, sizeof text, "%.2f s, %.1f LUFS, peak %.1f dBFS, RMS %.1f dBFS, centroid %.0f Hz", seconds,
                  loudness, peakDb, rmsDb, centroidHz);
    return text;
}

}  // namespace quodra::bake
