// Helpers of the audio bake tests: clips read back through the game's loader, and the
// measure of how smoothly a loop's end runs into its start.
#pragma once

#include "audio/StereoBuffer.h"

#include <filesystem>
#include <optional>
#include <string>

namespace quodra::testing {

struct Seam {
    double step = 0.0;       // from the last frame to the first, larger channel
    double neighbours = 0.0; // the largest step between frames within 10 ms either side of it
    double level = 0.0;      // the largest magnitude in that neighbourhood (0: the seam is silent)
    // A click is broadband: the energy of the second differences over 16 frames across
    // the seam, and the largest of it over any other 16 frames of the loop.
    double click = 0.0;
    double clickElsewhere = 0.0;
};

class AudioTestSupport {
public:
    // The clip decoded whole by AudioClip, as floats; nothing if it fails.
    static std::optional<bake::StereoBuffer> DecodeClip(const std::filesystem::path& file);
    static Seam MeasureSeam(const bake::StereoBuffer& loop);
    // A sine, seconds long, on the left channel, or on both.
    static bake::StereoBuffer Sine(double hz, double seconds, float amplitude, bool bothChannels);
};

}  // namespace quodra::testing
