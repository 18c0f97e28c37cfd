// What the parental gate is asked for: to let a grown-up from one screen through to
// another. The screen that asked reads the answer and opens the target itself.
#pragma once

#include <string>

namespace quodra {

struct AccessRequest {
    std::string sourceViewId;  // the screen the request comes from
    std::string targetViewId;  // the screen behind the gate
};

}  // namespace quodra
