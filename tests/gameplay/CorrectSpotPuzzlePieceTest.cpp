/*
 * Drags puzzle pieces with simulated mouse input and checks when one locks onto its spot.
 * JigsawScene builds and cuts the board; Grab presses a piece, brings its corner to a chosen point
 * and runs a physics step, after which Placed tells whether it snapped. The outcome also shows in
 * the sorting order, shadow, collider and pivot. The dragging tests begin with SetupAndScatter,
 * because the scatter must be over first.
 */
#include "gameplay/CorrectSpotPuzzlePiece.h"

#include "JigsawScene.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

using testing::JigsawScene;
using testing::OpaquePicture;

// The landscape six on a 300 picture: pieces of 150 x 100 whose boxes are 149 x 99. The
// piece's corner is at z 1 when held and its spot at z 3, so 2 counts in every distance.
TEST(CorrectSpotPuzzlePieceTest, OnlyThePieceOfTheSameNameSnapsAndOnlyWithin110) {
    struct Case {
        const char* piece;
        Vector3 fromPlace;  // where the held corner goes, from "TopRight"'s place
        bool snaps;
    };
    // In the MidRight case the piece is also too far from its own spot, which lies one row (100)
    // lower: sqrt(400 + 12100 + 4) = 111.8. So it is near a spot, but the wrong one.
    const Case cases[] = {
        {"TopRight", {0, 0, 0}, true},
        {"TopRight", {-109, 0, 0}, true},    // 109.02
        {"TopRight", {-110, 0, 0}, false},   // 110.02: the depth counts
        {"TopRight", {-77, -77, 0}, true},   // 108.91
        {"TopRight", {-78, -78, 0}, false},  // 110.33
        {"TopLeft", {0, 0, 0}, false},
        {"MidRight", {-20, 10, 0}, false},
    };
    for (const Case& c : cases) {
        JigsawScene scene;
        scene.SetupAndScatter(OpaquePicture(300), PuzzleCuttingTypes::SixPieceLandscape);
        PuzzlePiece& piece = *scene.Piece(c.piece);
        const Vector3 to = scene.Grab(piece, scene.PlaceOf("TopRight") + c.fromPlace);
        const std::string what = std::string(c.piece) + " at " + std::to_string(c.fromPlace.x) + ", " +
                                 std::to_string(c.fromPlace.y);
        EXPECT_EQ(piece.Placed(), c.snaps) << what;
        // Released: the resting scale draws the corner towards the pivot, further away here.
        scene.Up(to);
        scene.Seconds(0.6);
        EXPECT_EQ(piece.Placed(), c.snaps) << what;
        // A placed piece leaves the board's list, and order 8 draws it beneath the loose pieces at
        // 9.
        EXPECT_EQ(scene.board->Pieces().size(), c.snaps ? 5u : 6u) << what;
        EXPECT_EQ(piece.GetComponent<SpriteRenderer>()->SortingOrder(), c.snaps ? 8 : 9) << what;
        EXPECT_EQ(piece.Shadow() == nullptr, c.snaps) << what;
    }
}

TEST(CorrectSpotPuzzlePieceTest, APieceIsSnappedWhileStillBeingDraggedAndEndsExactlyInPlace) {
    JigsawScene scene;
    scene.SetupAndScatter(OpaquePicture(300), PuzzleCuttingTypes::SixPiecePortrait);
    PuzzlePiece& piece = *scene.Piece("BottomMid");
    const GameObject& spot = *scene.CorrectSpot("BottomMid");
    // With the depth this is sqrt(3600 + 2500 + 4) = 78.1 away, well inside 110.
    const Vector3 to = scene.Grab(piece, scene.PlaceOf("BottomMid") + Vector3{60, 50, 0});
    ASSERT_TRUE(piece.Placed()) << "no release needed";
    EXPECT_FALSE(piece.CanMove());
    EXPECT_EQ(piece.GetComponent<SpriteRenderer>()->SortingOrder(), 8);
    // The pointer goes on; the piece goes to its place.
    scene.MoveTo(to + Vector3{300, 100, 0});
    scene.Seconds(0.5);
    scene.Frame();
    // The spot's position is where the piece's corner goes, while the pivot sits at the middle of
    // the box, so the collider's offset leads from one to the other.
    const Vector3 spotAt = spot.GetTransform().LocalPosition();
    const Vector2 offset = spot.GetComponent<BoxCollider2D>()->Offset();
    EXPECT_EQ(piece.Pivot()->GetTransform().LocalPosition(),
              (Vector3{spotAt.x + offset.x, spotAt.y + offset.y, spotAt.z}));
    EXPECT_EQ(piece.Pivot()->GetTransform().LocalScale(), Vector3::One());
    // If the release still reached the piece, it would shrink to its resting scale.
    scene.Up(to + Vector3{300, 100, 0});
    scene.Frame();
    EXPECT_EQ(piece.Pivot()->GetTransform().LocalScale(), Vector3::One()) << "the release is not heard";
    EXPECT_NEAR(piece.BoardPosition().x, piece.GetOriginPosition().x, 1e-3);
    EXPECT_NEAR(piece.BoardPosition().y, piece.GetOriginPosition().y, 1e-3);
    EXPECT_FALSE(piece.Collider()->Enabled());
    EXPECT_EQ(piece.Shadow(), nullptr);
}

TEST(CorrectSpotPuzzlePieceTest, ScatteringPiecesStartingOnTheirSpotsStayAboveThePlacedOnes) {
    JigsawScene scene;
    scene.Setup(OpaquePicture(300), PuzzleCuttingTypes::FivePiecePortraitLeft);
    scene.Seconds(0.5);
    for (const Ref<GameObject>& piece : scene.board->Pieces()) {
        EXPECT_EQ(piece->GetComponent<SpriteRenderer>()->SortingOrder(), 9) << piece->Name();
        EXPECT_FALSE(piece->GetComponent<PuzzlePiece>()->Placed()) << piece->Name();
    }
    // 0.5 s and 3.1 s together outlast the 3.5 s scatter, so the order is checked both during and
    // after it.
    scene.Seconds(3.1);
    for (const Ref<GameObject>& piece : scene.board->Pieces())
        EXPECT_EQ(piece->GetComponent<SpriteRenderer>()->SortingOrder(), 9) << piece->Name();
}

}  // namespace
}  // namespace quodra
