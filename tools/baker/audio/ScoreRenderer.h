// Turns a score into the clip the game plays: its General MIDI tracks through fluidsynth,
// its synth tracks through NoiseSynth, mixed. A looping score becomes exactly its loop
// length, with everything that rings past the loop's end laid back over its start, so the
// last frame flows into the first as it would if the score really repeated. Any other
// score ends once its sound has died away, with a short fade so it ends on silence.
#pragma once

#include "audio/FluidRenderer.h"
#include "audio/Score.h"
#include "audio/StereoBuffer.h"

#include <cstddef>
#include <functional>

namespace quodra::bake {

class ScoreRenderer {
public:
    // The renderer for General MIDI tracks, asked for only when a score has some (the
    // SoundFont is large: a bake of synth sounds alone never loads it).
    explicit ScoreRenderer(std::function<FluidRenderer&()> fluid) : m_fluid(std::move(fluid)) {}

    StereoBuffer Render(const Score& score);

    // The loop's length in frames at the bake rate.
    static std::size_t LoopFrames(const Score& score);
    // Folds everything from frame `frames` on back over the start, as often as it reaches.
    static void FoldIntoLoop(StereoBuffer& buffer, std::size_t frames);
    // Cuts the end once it stays 48 dB below the loudest moment, then fades out over 40 ms.
    static void TrimTail(StereoBuffer& buffer);

private:
    std::function<FluidRenderer&()> m_fluid;
};

}  // namespace quodra::bake
