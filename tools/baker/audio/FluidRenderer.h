// Renders the General MIDI tracks of a score (programs and percussion) with libfluidsynth
// and a SoundFont, offline, at the bake sample rate. Each render starts from a fresh
// synthesiser, so no sound leaks from one clip into the next; the SoundFont's samples are
// read once and shared by all of them (fluidsynth's sample cache).
#pragma once

#include "audio/Score.h"
#include "audio/StereoBuffer.h"

#include <filesystem>
#include <memory>

namespace quodra::bake {

class FluidRenderer {
public:
    // Throws BakeError naming the SoundFont when it cannot be loaded.
    explicit FluidRenderer(const std::filesystem::path& soundfont);
    ~FluidRenderer();
    FluidRenderer(const FluidRenderer&) = delete;
    FluidRenderer& operator=(const FluidRenderer&) = delete;

    // The score's program and percussion tracks (synth tracks are left out), from beat 0
    // until the last note and its release and reverb have died away.
    StereoBuffer Render(const Score& score);

private:
    struct Synth;
    std::filesystem::path m_soundfont;
    std::unique_ptr<Synth> m_keeper;  // holds the SoundFont's samples in the cache
};

}  // namespace quodra::bake
