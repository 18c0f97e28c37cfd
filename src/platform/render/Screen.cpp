/*
 * Stores the window size and dpi, replacing values that are too small.
 */
#include "platform/render/Screen.h"

#include <algorithm>

namespace quodra {

void Screen::Set(int width, int height, float dpi) {
    // Compared before the old size is overwritten; a custom safe area stays as set.
    const bool wholeScreenSafe = s_safeArea == SafeArea{0.0f, 0.0f, float(s_width), float(s_height)};
    s_width = std::max(1, width);
    s_height = std::max(1, height);
    s_dpi = dpi > 0.0f ? dpi : 96.0f;
    if (wholeScreenSafe) s_safeArea = {0.0f, 0.0f, float(s_width), float(s_height)};
}

}  // namespace quodra
