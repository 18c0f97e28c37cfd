/*
 * Translates the input state of this frame into a new list of pointers, either one per touch or a
 * single one for the mouse.
 */
#include "platform/ui/PointerInput.h"

#include "platform/input/Input.h"

namespace quodra {

std::vector<PointerState> PointerInput::Read() {
    std::vector<PointerState> pointers;
    const std::vector<Touch>& touches = Input::Touches();
    if (touches.empty()) {
        // The mouse is reported even with no button down, so the list is never empty and the
        // position stays known.
        pointers.push_back({PointerState::MouseId, Input::PointerPosition(), Input::PointerPressed(),
                            Input::PointerHeld(), Input::PointerReleased(), false});
        return pointers;
    }
    for (const Touch& touch : touches) {
        PointerState state;
        state.id = touch.fingerId;
        state.position = touch.position;
        state.pressed = touch.phase == TouchPhase::Began;
        state.released = touch.phase == TouchPhase::Ended;
        state.canceled = touch.phase == TouchPhase::Canceled;
        // Every phase except Ended and Canceled counts as held, so a touch that began this frame
        // is both pressed and held.
        state.held = !state.released && !state.canceled;
        pointers.push_back(state);
    }
    return pointers;
}

}  // namespace quodra
