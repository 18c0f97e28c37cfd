// The jigsaw board of mission three: cuts the level's coloured picture into five or six
// rectangles after its cutting type, makes for each a piece (PuzzlePiece), its pivot and
// its correct spot (CorrectSpotPuzzlePiece), and sends the pieces to the starting spots.
// It nudges a random loose piece after 7 s without a touch and raises m_endMissionEvent
// when the last piece is placed (from inside that piece's snap).
//
// Scene layout (scene configuration): the board object, named so that it contains
// "PuzzlePieces", sits at the picture's centre in a space of one unit per picture pixel;
// its parent's local y is half the visible height in those units; the starting spots are
// children of the board whose names contain "Spot", at least six. Everything the board
// makes is a direct child of it, named after the piece (spot), "<piece>_PP" (pivot).
#pragma once

#include "content/PuzzleCuttingTypes.h"
#include "gameplay/PuzzlePiece.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector.h"
#include "platform/render/Sprite.h"
#include "platform/tween/Tween.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

class GameObject;
class LevelContent;
class Material;
class Texture;

class PuzzleCreator : public Component {
public:
    static constexpr float kTimeOfInactivityAccepted = 7.0f;  // seconds without a touch before a nudge
    static constexpr int kPercentOfScreenUsed = PuzzlePiece::kPercentOfScreenUsed;
    static constexpr int kPieceSortingOrder = 9;
    static constexpr int kPlacedSortingOrder = 8;
    static constexpr int kStartingSpots = 6;
    static constexpr float kNudgeSeconds = 1.0f;
    static constexpr const char* kBoardName = "PuzzlePieces";
    static constexpr const char* kSpotName = "Spot";

    // One rectangle of the cutting: pixels from the texture's bottom-left corner.
    struct Cut {
        std::string name;
        TextureRect rect;
    };

    // --- configuration ---
    std::vector<Ref<GameObject>> m_spots;     // starting spots: children of the board, "Spot" in their names
    std::shared_ptr<Material> m_outlineShader;  // every piece's material (null: plain pictures)
    // Raised when the last loose piece is placed (bound to MissionThree's end).
    Event<> m_endMissionEvent;

    // Builds the jigsaw of the level's coloured picture (which must be square with
    // readable pixels). Without a level or a picture it logs a warning and builds nothing.
    void Setup(std::shared_ptr<const LevelContent> level);
    // A piece has been snapped: it leaves the loose list; the last one raises
    // m_endMissionEvent. A piece not in the list (placed already, or from before a Reset)
    // changes nothing.
    void IsPlaced(GameObject& piece);
    // While the board is active: stops and destroys everything it made (pieces, pivots,
    // shadows, correct spots: the active children whose names contain neither "Spot" nor
    // "PuzzlePieces", with what is under them). The board itself and its spots stay.
    void Reset();

    // The cutting of a W x H texture in creation order.
    static std::vector<Cut> Cutting(PuzzleCuttingTypes type, float width, float height);
    // Where the top-right corner of the piece `name` of size w x h belongs, board space.
    static Vector3 SolvedPosition(PuzzleCuttingTypes type, std::string_view name, Vector2 size);

    // The loose pieces, in creation order less the placed ones.
    const std::vector<Ref<GameObject>>& Pieces() const { return m_puzzlePiecesList; }
    // Indices of the starting spots not taken yet.
    const std::vector<int>& FreeSpots() const { return m_spotsNumber; }
    float TimeOfInactivity() const { return m_timeOfInactivity; }  // seconds
    const PuzzlePiece::PlayArea& Area() const { return m_area; }
    const std::shared_ptr<Texture>& Picture() const { return m_tex; }
    // The pivot last nudged, while its shake runs.
    Ref<GameObject> Nudged() const { return m_nudge.IsActive() ? m_nudged : Ref<GameObject>(); }

protected:
    void Update() override;

private:
    void ClampSpots();
    // Moves a starting spot that lies under one of the screen's controls (the return button
    // in a corner) towards the board's middle until a finger can reach a piece there.
    void MoveSpotsClearOfControls();
    void MakePiece(const Cut& cut, PuzzleCuttingTypes type);
    void SendToStartingSpot(PuzzlePiece& piece);
    void Nudge();
    void DestroyMade(Transform& parent);

    std::shared_ptr<const LevelContent> m_level;
    std::shared_ptr<Texture> m_tex;
    std::vector<int> m_spotsNumber;
    std::vector<Ref<GameObject>> m_puzzlePiecesList;
    float m_timeOfInactivity = 0.0f;
    PuzzlePiece::PlayArea m_area;
    Tween m_nudge;
    Ref<GameObject> m_nudged;
};

}  // namespace quodra
