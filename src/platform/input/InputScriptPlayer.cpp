/*
 * Turns scripted actions into finger and key calls on an InputSystem, driven by one Advance a
 * frame. The loop there first deals with a gesture under way, a drag or the lift a tap still owes,
 * and only then fires the next due action, so a gesture is over before anything after it starts.
 * Each gesture remembers the frame its finger went down in, which keeps the lift out of that
 * frame. Whether the finger is down, and where, is tracked so that Stop can lift it there.
 */
#include "platform/input/InputScriptPlayer.h"

#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"

#include <algorithm>
#include <utility>

namespace quodra {
namespace {

constexpr InputSystem::Finger kScriptFinger{InputSystem::kScriptDevice, 0};

}  // namespace

InputScriptPlayer::InputScriptPlayer(InputScript script) : m_script(std::move(script)) {}

// A script whose last action has fired still counts as playing until its drag or tap has lifted
// the finger.
bool InputScriptPlayer::Finished() const { return m_next >= m_script.Actions().size() && !m_drag && !m_tapUp; }

void InputScriptPlayer::Advance(double realTime, InputSystem& input, const ObjectLocator& locator) {
    ++m_frame;
    const auto& actions = m_script.Actions();
    while (true) {
        // A tap's or a drag's finger lifts a frame after it went down at the earliest.
        if (m_drag) {
            if (m_frame == m_drag->downFrame) return;
            if (realTime >= m_drag->start + m_drag->duration) {
                input.FingerUp(kScriptFinger, m_drag->to);
                m_fingerDown = false;
                m_drag.reset();
                // Going round again lets an action that is already due fire in the same frame as
                // the lift.
                continue;
            }
            // Progress counts from the action's scripted time, not from the frame that fired it,
            // so a drag that starts late catches up: with start 2.5 and duration 0.8, a realTime
            // of 2.9 gives 0.5, halfway.
            const double progress = std::clamp((realTime - m_drag->start) / m_drag->duration, 0.0, 1.0);
            m_fingerPosition = m_drag->from + (m_drag->to - m_drag->from) * static_cast<float>(progress);
            input.FingerMove(kScriptFinger, m_fingerPosition);
            return;
        }
        if (m_tapUp) {
            if (m_frame == m_tapUp->downFrame) return;
            input.FingerUp(kScriptFinger, m_tapUp->position);
            m_fingerDown = false;
            m_tapUp.reset();
            continue;
        }
        if (m_next >= actions.size() || actions[m_next].at > realTime) return;
        Fire(actions[m_next++], input, locator);
    }
}

void InputScriptPlayer::Fire(const InputScript::Action& action, InputSystem& input, const ObjectLocator& locator) {
    using Type = InputScript::ActionType;
    if (action.type == Type::Key) {
        if (action.key == InputScript::Key::Back)
            input.BackKey();
        else
            input.FullScreenKey();
        return;
    }
    const std::optional<Vector2> at = Resolve(action.position, action, locator);
    if (!at) return;
    switch (action.type) {
        case Type::Down:
            input.FingerDown(kScriptFinger, *at);
            m_fingerDown = true;
            break;
        case Type::Move: input.FingerMove(kScriptFinger, *at); break;
        case Type::Up:
            input.FingerUp(kScriptFinger, *at);
            m_fingerDown = false;
            break;
        case Type::Tap:
            input.FingerDown(kScriptFinger, *at);
            m_fingerDown = true;
            m_tapUp = PendingUp{*at, m_frame};
            break;
        case Type::Drag: {
            // Both ends are found before the finger goes down, so a missing end object drops the
            // whole drag. The end stays where it was found even if the object moves later.
            const std::optional<Vector2> to = Resolve(action.to, action, locator);
            if (!to) return;
            input.FingerDown(kScriptFinger, *at);
            m_fingerDown = true;
            m_drag = Drag{*at, *to, action.at, action.duration, m_frame};
            break;
        }
        case Type::Key: break;  // pressed above
    }
    m_fingerPosition = *at;
}

std::optional<Vector2> InputScriptPlayer::Resolve(const InputScript::Position& position,
                                                  const InputScript::Action& action,
                                                  const ObjectLocator& locator) const {
    if (position.object.empty()) return position.screen;
    std::optional<Vector2> found;
    if (locator) found = locator(position.object);
    if (!found)
        Log::Error("input script " + m_script.Name() + ":" + std::to_string(action.line) + ": cannot find object \"" +
                   position.object + "\"" + (locator ? "" : " (nothing locates objects yet)") + "; the \"" +
                   std::string(InputScript::ToString(action.type)) + "\" is skipped");
    return found;
}

// A pending drag or tap always has the finger down, so the early return cannot leave one behind.
void InputScriptPlayer::Stop(InputSystem& input) {
    if (!m_fingerDown) return;
    input.FingerUp(kScriptFinger, m_fingerPosition);
    m_fingerDown = false;
    m_drag.reset();
    m_tapUp.reset();
}

}  // namespace quodra
