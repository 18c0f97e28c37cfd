/*
 * Forwards the static calls to the InputSystem of the current runtime, looked up afresh each time,
 * so that a change of runtime takes effect at the next call. No input state is kept here. Without
 * a system the queries answer with neutral defaults and the setter logs a warning instead.
 */
#include "platform/input/Input.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"

namespace quodra {
namespace {

// The current runtime's input system; null before one is installed (nothing is down then).
InputSystem* Current() {
    const Runtime* runtime = Runtime::CurrentOrNull();
    return runtime ? runtime->Find<InputSystem>() : nullptr;
}

}  // namespace

const std::vector<Touch>& Input::Touches() {
    // The result is a reference, so the empty list must outlive the call; an ordinary local would
    // dangle.
    static const std::vector<Touch> none;
    const InputSystem* system = Current();
    return system ? system->Touches() : none;
}

int Input::TouchCount() { return static_cast<int>(Touches().size()); }

Vector2 Input::PointerPosition() {
    const InputSystem* system = Current();
    return system ? system->PointerPosition() : Vector2{};
}

bool Input::PointerPressed() {
    const InputSystem* system = Current();
    return system && system->PointerPressed();
}

bool Input::PointerHeld() {
    const InputSystem* system = Current();
    return system && system->PointerHeld();
}

bool Input::PointerReleased() {
    const InputSystem* system = Current();
    return system && system->PointerReleased();
}

bool Input::BackPressed() {
    const InputSystem* system = Current();
    return system && system->BackPressed();
}

bool Input::MultiTouchEnabled() {
    const InputSystem* system = Current();
    // Without a system this answers true, even after SetMultiTouchEnabled(false), which had
    // nowhere to store the value.
    return system ? system->MultiTouchEnabled() : true;
}

void Input::SetMultiTouchEnabled(bool enabled) {
    if (InputSystem* system = Current()) {
        system->SetMultiTouchEnabled(enabled);
        return;
    }
    Log::Warning(std::string("Input::SetMultiTouchEnabled(") + (enabled ? "true" : "false") +
                 ") ignored: the current runtime has no input system installed");
}

}  // namespace quodra
