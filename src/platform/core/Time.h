// Game and real time of the current frame, from the current Runtime. Seconds.
#pragma once

#include <cstdint>

namespace quodra {

class Time {
public:
    static double GameTime();           // scaled by the time scale
    static double RealTime();           // unscaled, since the runtime began
    static double DeltaTime();          // game seconds of this frame
    static double UnscaledDeltaTime();  // real seconds of this frame
    static double TimeScale();
    static void SetTimeScale(double scale);  // 0 pauses game time; negative counts as 0
    static std::uint64_t FrameCount();
};

}  // namespace quodra
