/*
 * Turns the synth notes of a score into strokes of filtered noise and mixes them into one buffer.
 * Render converts pitches, velocity and beats to hertz, level and frames; Stroke then shapes
 * seeded noise with moving filters, a swell and a pan. Generators and filters are created afresh
 * for each stroke, so a stroke depends on its arguments alone and not on those rendered before it.
 */
#include "audio/NoiseSynth.h"

#include "audio/AudioFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace quodra::bake {
namespace {

constexpr double kPi = std::numbers::pi;

class Noise {
public:
    // Zero is replaced because the shifts and xors below would keep a zero state at zero for ever.
    explicit Noise(std::uint32_t seed) : m_state(seed ? seed : 0x9e3779b9u) {}

    // White, -1 to 1.
    float White() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        // The 32-bit state divided by 2^31 spans 0 to 2, so taking 1 away centres it: a state of
        // 2^31 gives 0.
        return static_cast<float>(m_state) / 2147483648.0f - 1.0f;
    }

    // Pink (-3 dB per octave): softer than white, closer to bristles on paper.
    float Pink() {
        const float white = White();
        // Three one-pole low passes with different corner frequencies, fed the same white sample,
        // add up to an approximation of the pink slope. The final 0.2 brings the sum back down in
        // level.
        m_b0 = 0.99765f * m_b0 + white * 0.0990460f;
        m_b1 = 0.96300f * m_b1 + white * 0.2965164f;
        m_b2 = 0.57000f * m_b2 + white * 1.0526913f;
        return (m_b0 + m_b1 + m_b2 + white * 0.1848f) * 0.2f;
    }

private:
    std::uint32_t m_state;
    float m_b0 = 0.0f, m_b1 = 0.0f, m_b2 = 0.0f;
};

// State-variable filter in the trapezoidal form: stays stable while its frequency moves.
class Svf {
public:
    struct Out {
        double low, band, high;
    };

    Out Process(double input, double hz, double q) {
        // The clamp keeps the tangent finite and positive: it grows without bound as hz nears half
        // the sample rate. Callers may therefore pass multiples of a band frequency without
        // checking them; at 48 kHz the limit is 21600 Hz. q must not be zero.
        const double g = std::tan(kPi * std::clamp(hz, 20.0, 0.45 * BakeSampleRate) / BakeSampleRate);
        const double k = 1.0 / q;
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = input - m_ic2;
        const double v1 = a1 * m_ic1 + a2 * v3;
        const double v2 = m_ic2 + a2 * m_ic1 + a3 * v3;
        // The two integrator states carry the filter from sample to sample, so Process must be
        // called once per sample, in order, on an object used for one signal.
        m_ic1 = 2.0 * v1 - m_ic1;
        m_ic2 = 2.0 * v2 - m_ic2;
        return {v2, v1, input - k * v1 - v2};
    }

private:
    double m_ic1 = 0.0, m_ic2 = 0.0;
};

// Key 69 is 440 Hz and twelve keys double it, so key 81 gives 880 Hz.
double KeyToHz(double key) { return 440.0 * std::pow(2.0, (key - 69.0) / 12.0); }

// Smooth from 0 to 1 and back; a Hann window when rise is 0.5.
double Swell(double t, double rise) {
    if (t <= 0.0 || t >= 1.0) return 0.0;
    // Maps the rise onto phase 0 to 0.5 and the fall onto 0.5 to 1, so the peak sits at t = rise.
    // With rise 0.45, t = 0.225 gives phase 0.25 and a swell of 0.5. rise must lie strictly
    // between 0 and 1.
    const double phase = t < rise ? 0.5 * t / rise : 0.5 + 0.5 * (t - rise) / (1.0 - rise);
    const double s = std::sin(kPi * phase);
    return s * s;
}

}  // namespace

StereoBuffer NoiseSynth::Stroke(InstrumentKind kind, double seconds, double fromHz, double toHz, float level,
                                float pan, unsigned seed) {
    const auto frames = static_cast<std::size_t>(std::max(1.0, std::round(seconds * BakeSampleRate)));
    StereoBuffer out;
    out.Resize(frames);
    // Different multipliers and offsets give the three generators different sequences from one
    // seed; unsigned wrap-around is harmless here.
    Noise left(seed * 2654435761u + 1u);
    Noise right(seed * 2246822519u + 7u);
    Noise flutter(seed * 3266489917u + 13u);
    Svf leftBand, rightBand, leftSoft, rightSoft, flutterLow;
    const double ratio = toHz / fromHz;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(frames);
        // The glide is even in pitch rather than in hertz: from 200 to 800 Hz it passes 400 Hz
        // halfway. Both frequencies must be above zero.
        const double hz = fromHz * std::pow(ratio, t);
        double l = 0.0;
        double r = 0.0;
        double gain = level;
        double position = pan;
        if (kind == InstrumentKind::NoiseSweep) {
            // One noise through a resonant band with some body below it, panned across.
            const double n = left.White();
            const Svf::Out band = leftBand.Process(n, hz, 2.2);
            const double voiced = band.band + 0.25 * band.low;
            l = r = leftSoft.Process(voiced, hz * 3.0, 0.7).low;
            gain *= 1.6 * Swell(t, 0.45);
            // With pan 0 the stroke moves from -0.35 to just under 0.35; the clamp holds an
            // off-centre pan within the range the angle below expects.
            position = std::clamp(pan + 0.7 * (t - 0.5), -1.0, 1.0);
        } else {
            // Two independent pinks (a wide sound), a soft band each, a slow irregular flutter.
            const double wobble = flutterLow.Process(flutter.White(), 14.0, 0.7).low;
            l = leftSoft.Process(leftBand.Process(left.Pink(), hz, 0.6).band, hz * 2.0, 0.7).low;
            r = rightSoft.Process(rightBand.Process(right.Pink(), hz, 0.6).band, hz * 2.0, 0.7).low;
            gain *= 3.0 * Swell(t, 0.5) * (1.0 + 2.5 * wobble);
        }
        // Constant-power pan.
        const double angle = (position + 1.0) * 0.25 * kPi;
        // The factor of root two makes the centre neutral: at position 0 both cosine and sine are
        // 0.707, so each side keeps its level. At -1 the left is raised by 1.41 and the right is
        // silent.
        out.left[i] = static_cast<float>(l * gain * std::cos(angle) * std::numbers::sqrt2);
        out.right[i] = static_cast<float>(r * gain * std::sin(angle) * std::numbers::sqrt2);
    }
    return out;
}

StereoBuffer NoiseSynth::Render(const Score& score) {
    StereoBuffer out;
    unsigned seed = 1;
    for (const ScoreTrack& track : score.tracks) {
        if (!track.instrument.IsSynth()) continue;
        for (const ScoreNote& note : track.notes) {
            const double from = KeyToHz(note.pitch);
            const double to = KeyToHz(note.glideTo.value_or(note.pitch));
            const float level = track.volume * static_cast<float>(note.velocity) / 127.0f;
            // The seed moves on with each note across all synth tracks, so repeated notes do not
            // share one noise pattern, yet a rerun repeats them exactly. Without a glideTo both
            // frequencies are equal and the band stays put.
            const StereoBuffer stroke = Stroke(track.instrument.kind, note.length * score.SecondsPerBeat(), from, to,
                                               level, track.pan, seed++);
            out.MixIn(stroke, static_cast<std::size_t>(std::llround(note.start * score.SecondsPerBeat() *
                                                                    BakeSampleRate)));
        }
    }
    return out;
}

}  // namespace quodra::bake
