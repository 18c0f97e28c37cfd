/*
 * Renders a score into one buffer and gives it its final length. Render sends the whole score to
 * each renderer that has tracks in it, mixes the results, then either folds the buffer into the
 * loop or trims its tail, depending on whether loopBeats is set.
 */
#include "audio/ScoreRenderer.h"

#include "audio/AudioFormat.h"
#include "audio/NoiseSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace quodra::bake {

StereoBuffer ScoreRenderer::Render(const Score& score) {
    bool general = false;
    bool synth = false;
    for (const ScoreTrack& track : score.tracks) (track.instrument.IsSynth() ? synth : general) = true;
    StereoBuffer out;
    if (general) out = m_fluid().Render(score);
    if (synth) out.MixIn(NoiseSynth::Render(score), 0);
    if (score.loopBeats) {
        FoldIntoLoop(out, LoopFrames(score));
    } else {
        TrimTail(out);
    }
    return out;
}

// Never less than one frame for a looping score, because FoldIntoLoop takes 0 to mean that there
// is nothing to fold.
std::size_t ScoreRenderer::LoopFrames(const Score& score) {
    if (!score.loopBeats) return 0;
    return static_cast<std::size_t>(
        std::max(1LL, std::llround(*score.loopBeats * score.SecondsPerBeat() * BakeSampleRate)));
}

void ScoreRenderer::FoldIntoLoop(StereoBuffer& buffer, std::size_t frames) {
    if (frames == 0) return;
    if (buffer.Frames() < frames) buffer.Resize(frames);
    // Writes land below `frames` and reads start there, so no folded sample is read again. With
    // 100 frames, frame 250 is added to frame 50.
    for (std::size_t i = frames; i < buffer.Frames(); ++i) {
        buffer.left[i % frames] += buffer.left[i];
        buffer.right[i % frames] += buffer.right[i];
    }
    buffer.Resize(frames);
}

void ScoreRenderer::TrimTail(StereoBuffer& buffer) {
    // Levels over 10 ms windows: the tail ends where it stays 48 dB below the loudest one.
    constexpr std::size_t kWindow = BakeSampleRate / 100;
    std::vector<double> levels;
    for (std::size_t at = 0; at < buffer.Frames(); at += kWindow) {
        const std::size_t end = std::min(buffer.Frames(), at + kWindow);
        double sum = 0.0;
        for (std::size_t i = at; i < end; ++i)
            sum += static_cast<double>(buffer.left[i]) * buffer.left[i] + static_cast<double>(buffer.right[i]) * buffer.right[i];
        levels.push_back(sum / static_cast<double>(end - at));
    }
    if (levels.empty()) return;
    // The levels are mean squares, so 48 dB is a factor of 10^-4.8, not 10^-2.4. In a silent clip
    // the floor is 0 and every window drops out, leaving at most the 40 ms of the fade.
    const double floor = *std::max_element(levels.begin(), levels.end()) * std::pow(10.0, -48.0 / 10.0);
    std::size_t last = levels.size();
    while (last > 0 && levels[last - 1] <= floor) --last;
    const std::size_t fade = 4 * kWindow;
    const std::size_t end = std::min(buffer.Frames(), last * kWindow + fade);
    buffer.Resize(end);
    const std::size_t from = end > fade ? end - fade : 0;
    for (std::size_t i = from; i < end; ++i) {
        const double t = static_cast<double>(end - i) / static_cast<double>(end - from);  // 1 down to 0+
        const double s = std::sin(0.5 * std::numbers::pi * t);
        buffer.left[i] *= static_cast<float>(s * s);
        buffer.right[i] *= static_cast<float>(s * s);
    }
}

}  // namespace quodra::bake
