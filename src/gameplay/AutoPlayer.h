// A player that plays the level on the stage by itself, through the real input path: it
// feeds the input system the taps and drags a child would make (never calling into the
// missions). It taps the chip where it stands once its press has finished, paints the
// white picture in wobbly back-and-forth strokes until the colouring ends, then drags each
// loose jigsaw piece from where it rests to its place along a bent path, and taps the
// finished picture once to see the finale again. Deterministic
// for a fixed frame step, so a headless run replays exactly; watchable in a window as a
// demo (--autoplay).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Vector.h"

#include <optional>

namespace quodra {

class Camera;
class InputSystem;
class MissionOne;
class MissionThree;
class PuzzleCreator;
class PuzzlePiece;
class ScratchArea;

// Asks the stage for a self-playing player (--autoplay): a module of the runtime.
struct AutoplayRequest {};

class AutoPlayer : public Component {
public:
    // Configuration: the camera that shows the stage, and the missions' pieces it watches.
    Ref<Camera> m_camera;
    Ref<MissionOne> m_missionOne;
    Ref<ScratchArea> m_scratchArea;
    Ref<PuzzleCreator> m_puzzleCreator;
    Ref<MissionThree> m_missionThree;
    float m_pictureHalfSide = 5.12f;  // world units around the scratch area's position
    float m_rowSpacing = 0.8f;        // world units between painted rows (under the brush's width)
    float m_step = 0.45f;             // world units a finger moves each frame
    float m_tapPause = 0.3f;          // game seconds between a chip's press ending and the next tap
    int m_dragFrames = 40;            // frames a piece takes from where it rests to its place

    int Taps() const { return m_taps; }
    int Strokes() const { return m_strokes; }
    int Drags() const { return m_drags; }
    bool TappedFinale() const { return m_tappedFinale; }

protected:
    void Start() override;

private:
    Routine Play();
    Routine TapChip(InputSystem& input);
    Routine PaintRow(InputSystem& input);
    Routine DragPiece(InputSystem& input, PuzzlePiece& piece);
    Routine TapFinale(InputSystem& input);
    PuzzlePiece* LoosePiece() const;
    std::optional<Vector2> GripOn(const PuzzlePiece& piece) const;
    Vector2 ScreenOf(Vector3 world) const;
    bool Painting() const;

    int m_taps = 0;
    int m_strokes = 0;
    int m_drags = 0;
    bool m_tappedFinale = false;
    int m_row = 0;
};

}  // namespace quodra
