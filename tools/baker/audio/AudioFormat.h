// The baked clips' sample format. The game mixes at 48 kHz (platform/audio/AudioDevice),
// so clips made at that rate are played as rendered: no resampling on load, and a loop's
// length in frames is exactly the one baked.
#pragma once

namespace quodra::bake {

inline constexpr int BakeSampleRate = 48000;  // frames per second
inline constexpr int BakeChannels = 2;

}  // namespace quodra::bake
