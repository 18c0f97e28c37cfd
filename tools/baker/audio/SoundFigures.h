// The figures the bake reports for each clip, so that what cannot be listened to here can
// still be judged: length, peak, RMS, loudness, and the spectral centroid (the balance
// point of the spectrum: the higher it is, the brighter, or harsher, the sound).
#pragma once

#include "audio/StereoBuffer.h"

#include <string>

namespace quodra::bake {

struct SoundFigures {
    double seconds = 0.0;
    double peakDb = 0.0;     // dBFS, sample peak
    double rmsDb = 0.0;      // dBFS, both channels
    double loudness = 0.0;   // LUFS
    double centroidHz = 0.0; // power-weighted over the whole clip
    double seamJump = 0.0;   // a loop's step from its last frame to its first (0-2)
    double largestStep = 0.0;  // the largest step between two neighbouring frames inside the clip

    static SoundFigures Of(const StereoBuffer& buffer);
    std::string Text() const;
};

}  // namespace quodra::bake
