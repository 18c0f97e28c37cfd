// What a frame showed, for benchmarks: a component in a moment worth measuring (the strip
// coasting, a stroke being painted) names it in each frame the moment lasts, and
// --frame-times writes the name beside the frame's cost. The host clears it after each
// frame. Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace quodra {

class FrameTag {
public:
    static void Note(std::string_view moment);  // the last one noted in a frame stands
    static const std::string& Current();
    static void Clear();
};

}  // namespace quodra
