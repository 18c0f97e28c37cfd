// How loud a clip sounds, and bringing it to a target. The measure follows ITU-R BS.1770
// (K-weighted mean square over 400 ms blocks overlapping by three quarters, gated at
// -70 LUFS and 10 LU below the ungated level), in LUFS; a clip shorter than a block is
// one block. Normalising applies one gain and, where that gain would push a peak past the
// ceiling, a smooth look-ahead limiter that takes off at most a few dB (wrapping around
// the seam of a loop, so its gain is as continuous there as anywhere).
#pragma once

#include "audio/StereoBuffer.h"

namespace quodra::bake {

struct LoudnessSettings {
    double target = -21.0;     // LUFS
    double ceiling = -1.5;     // dBFS, sample peak; room for the encoder's overshoot
    double maxLimiting = 4.0;  // dB the limiter may take off a peak; beyond it the gain gives way
    bool loop = false;         // the clip's end joins its start
};

struct LoudnessResult {
    double before = 0.0;    // LUFS as rendered
    double after = 0.0;     // LUFS as normalised
    double gain = 0.0;      // dB applied to the whole clip
    double limiting = 0.0;  // dB taken off the loudest peak by the limiter
};

class Loudness {
public:
    // LUFS; -inf for silence.
    static double Measure(const StereoBuffer& buffer);
    static LoudnessResult Normalise(StereoBuffer& buffer, const LoudnessSettings& settings);

    static double ToDb(double linear);
    static double FromDb(double db);
};

}  // namespace quodra::bake
