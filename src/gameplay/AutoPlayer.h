// A player that plays the level on the stage by itself, through the real input path: it
// feeds the input system the taps and drags a child would make (never calling into the
// missions). It taps the chip where it stands once its press has finished, and paints the
// white picture in wobbly back-and-forth strokes until the colouring ends. Deterministic
// for a fixed frame step, so a headless run replays exactly; watchable in a window as a
// demo (--autoplay).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Vector.h"

namespace quodra {

class Camera;
class InputSystem;
class MissionOne;
class ScratchArea;

// Asks the stage for a self-playing player (--autoplay): a module of the runtime.
struct AutoplayRequest {};

class AutoPlayer : public Component {
public:
    // Configuration: the camera that shows the stage, and the missions' pieces it watches.
    Ref<Camera> m_camera;
    Ref<MissionOne> m_missionOne;
    Ref<ScratchArea> m_scratchArea;
    float m_pictureHalfSide = 5.12f;  // world units around the scratch area's position
    float m_rowSpacing = 0.8f;        // world units between painted rows (under the brush's width)
    float m_step = 0.45f;             // world units a finger moves each frame
    float m_tapPause = 0.3f;          // game seconds between a chip's press ending and the next tap

    int Taps() const { return m_taps; }
    int Strokes() const { return m_strokes; }

protected:
    void Start() override;

private:
    Routine Play();
    Routine TapChip(InputSystem& input);
    Routine PaintRow(InputSystem& input);
    Vector2 ScreenOf(Vector3 world) const;
    bool Painting() const;

    int m_taps = 0;
    int m_strokes = 0;
    int m_row = 0;
};

}  // namespace quodra
