// Plays an InputScript as raw finger events on an InputSystem, one step a frame, so that
// scripted touches go through the same path as real ones.
#pragma once

#include "platform/input/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quodra {

class InputSystem;

class InputScriptPlayer {
public:
    explicit InputScriptPlayer(InputScript script);

    // Fires what is due at realTime (seconds since the game started). Called once a frame,
    // before the frame's events are applied. Objects are looked up here, as actions fire.
    void Advance(double realTime, InputSystem& input, const ObjectLocator& locator);
    // Lifts the finger if the script left it down.
    void Stop(InputSystem& input);
    bool Finished() const;

private:
    struct Drag {
        Vector2 from;
        Vector2 to;
        double start = 0.0;     // seconds
        double duration = 0.0;  // seconds
        std::uint64_t downFrame = 0;
    };
    struct PendingUp {
        Vector2 position;
        std::uint64_t downFrame = 0;
    };

    void Fire(const InputScript::Action& action, InputSystem& input, const ObjectLocator& locator);
    std::optional<Vector2> Resolve(const InputScript::Position& position, const InputScript::Action& action,
                                   const ObjectLocator& locator) const;

    InputScript m_script;
    std::size_t m_next = 0;
    std::uint64_t m_frame = 0;  // frames advanced
    std::optional<Drag> m_drag;
    std::optional<PendingUp> m_tapUp;
    bool m_fingerDown = false;
    Vector2 m_fingerPosition;
};

}  // namespace quodra
