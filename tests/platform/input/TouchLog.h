// Short text forms of a frame's touches and pointer, so tests compare whole frames at once.
#pragma once

#include "platform/input/Input.h"

#include <string>

namespace quodra::testing {

// "0 Began 200,150 d+0,+0 | 1 Moved 10,20 d+5,-2"; "" when no touch is down.
std::string DescribeTouches();
// "pressed held 200,150", "released 200,150", "up 200,150".
std::string DescribePointer();

}  // namespace quodra::testing
