// The invisible target of one jigsaw piece, a child of the board named exactly like its
// piece: a trigger box shaped like the piece's collider, at the piece's solved corner
// moved 2 along z. While the piece of the same name overlaps it with its corner within
// 110 board units, it snaps the piece in (PuzzlePiece::CorrectSpot) and drops it below
// the loose pieces. Distances are in the board's space (one unit is a picture pixel).
#pragma once

#include "platform/core/Component.h"
#include "platform/physics/ITrigger2DHandler.h"

namespace quodra {

class GameObject;

class CorrectSpotPuzzlePiece : public Component, public ITrigger2DHandler {
public:
    static constexpr float kAcceptedDistance = 110.0f;  // board units (picture pixels)
    static constexpr float kDepth = 2.0f;               // added to the solved corner's z

    // Shapes the spot after its piece (which must carry a PuzzlePiece that has been
    // built): a trigger box of the piece collider's size and offset, enabled as that one
    // is, a kinematic body, and the local position of the piece's solved corner plus kDepth.
    void Setup(GameObject& piece);

    void OnTriggerEnter2D(BoxCollider2D& other) override { Consider(other); }
    void OnTriggerStay2D(BoxCollider2D& other) override { Consider(other); }

private:
    void Consider(BoxCollider2D& other);
};

}  // namespace quodra
