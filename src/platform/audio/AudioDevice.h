// The sound output, opened by the host: an SDL audio device at 48 kHz, stereo, 32-bit
// floats, exactly (SDL converts for hardware that wants another format). The output comes
// from SDL's choice of driver, which SDL_AUDIODRIVER or the host's hint can name;
// SDL_AUDIODRIVER=disk with SDL_DISKAUDIOFILE=<file> writes it to a file instead.
//
// Mixing: the device's callback has AudioEngine mix every voice into the block, each voice
// scaled by one gain computed afresh every block (its volume times its group faders), so
// that a group change is exact, starting in the next block and faded in over a few
// milliseconds. Clips are decoded without the device (AudioClip), so it may open late.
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
    // Opens SDL's silent dummy output, so that voices keep time with the frames.
    static bool OpenSilent(std::string* whyNot = nullptr);
    // Closes whatever is open; voices keep their state and follow the frames.
    static void Close();

    static bool IsOpen();
    // The SDL driver in use ("pulseaudio", "disk", "dummy"...), empty when closed.
    static const std::string& DriverName();

    // While the app is in the background or minimised: the device is paused (its callback
    // no longer runs) and the frames no longer advance the mix, so nothing is mixed; the
    // voices keep their places and go on from there once resumed. Kept across Close and
    // Open. Main thread.
    static void SetSuspended(bool suspended);
    static bool IsSuspended();
};

}  // namespace quodra
