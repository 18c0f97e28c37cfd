// The sounds no instrument of the SoundFont makes, made from filtered noise: the swoosh
// of a sweep ("synth:noise-sweep": a resonant band gliding from one pitch to another,
// swelling then fading, crossing from left to right) and the brush of the colouring
// ("synth:brush": soft, wide noise strokes, each a smooth swell and fade; strokes that
// overlap by half their length add up to a steady, gently breathing sound).
// Deterministic: the same score gives the same samples.
#pragma once

#include "audio/Score.h"
#include "audio/StereoBuffer.h"

namespace quodra::bake {

class NoiseSynth {
public:
    // The score's synth tracks (the others are left out), one stroke per note.
    static StereoBuffer Render(const Score& score);

    // One stroke: seconds long, the noise band centred at fromHz gliding to toHz, its
    // level 0-1; seed picks the noise.
    static StereoBuffer Stroke(InstrumentKind kind, double seconds, double fromHz, double toHz, float level,
                               float pan, unsigned seed);
};

}  // namespace quodra::bake
