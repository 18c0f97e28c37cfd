/*
 * Reads the current frame from Input and writes it as one short line, without stepping or changing
 * anything.
 */
#include "TouchLog.h"

#include <sstream>

namespace quodra::testing {
namespace {

const char* Name(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    // Reached only by a value outside the enum, as the switch covers its phases without a default.
    return "?";
}

}  // namespace

std::string DescribeTouches() {
    std::ostringstream out;
    for (const Touch& touch : Input::Touches()) {
        if (out.tellp() > 0) out << " | ";
        // The sign flag stays set on the stream, so it is cleared again; otherwise the next touch
        // would start with "+1".
        out << touch.fingerId << ' ' << Name(touch.phase) << ' ' << touch.position.x << ',' << touch.position.y << " d"
            << std::showpos << touch.deltaPosition.x << ',' << touch.deltaPosition.y << std::noshowpos;
    }
    return out.str();
}

std::string DescribePointer() {
    std::ostringstream out;
    if (Input::PointerPressed()) out << "pressed ";
    if (Input::PointerHeld()) out << "held ";
    if (Input::PointerReleased()) out << "released ";
    // The frame of a release says only "released"; "up" starts with the one after.
    if (!Input::PointerHeld() && !Input::PointerReleased()) out << "up ";
    out << Input::PointerPosition().x << ',' << Input::PointerPosition().y;
    return out.str();
}

}  // namespace quodra::testing
