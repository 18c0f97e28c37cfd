// The sound output, opened by the host: SDL's audio and SDL_mixer at 48 kHz, stereo,
// 32-bit floats, exactly (SDL converts for hardware that wants another format). The
// output comes from SDL's choice of driver, which SDL_AUDIODRIVER or the host's hint can
// name; SDL_AUDIODRIVER=disk with SDL_DISKAUDIOFILE=<file> writes it to a file instead.
//
// Mixing: the voices are mixed by AudioEngine through SDL_mixer's music hook
// (Mix_HookMusic), not on SDL_mixer's channels, so that each voice is scaled by one gain
// computed afresh every block (its volume times its group faders) and a group change is
// exact, starting in the next block and faded in over a few milliseconds. SDL_mixer
// decodes the clips.
//
// The "dummy" driver (headless runs, or the silent fallback) plays nothing, and the
// frames drive the mix instead (see AudioEngine).
#pragma once

#include <string>

namespace quodra {

class AudioDevice {
public:
    static constexpr int SampleRate = 48000;
    static constexpr int Channels = 2;
    static constexpr int BlockFrames = 1024;  // frames the device asks for at a time

    // Opens the output SDL picks. False, with the reason in *whyNot, when there is none.
    static bool Open(std::string* whyNot = nullptr);
    // Opens SDL's silent dummy output, so that clips still load and voices keep time.
    static bool OpenSilent(std::string* whyNot = nullptr);
    // Closes whatever is open; voices keep their state and follow the frames.
    static void Close();

    static bool IsOpen();
    // The SDL driver in use ("pulseaudio", "disk", "dummy"...), empty when closed.
    static const std::string& DriverName();
};

}  // namespace quodra
