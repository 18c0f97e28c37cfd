/*
 * Exercises the jigsaw board from cutting a square picture to the end event. Static functions of
 * PuzzleCreator give the rectangles and solved corners; Setup turns them into pieces with shadows,
 * target spots and pivots. The pieces then fly to starting spots, and dropping one on its place
 * takes it off the loose list, until the last one raises the end. Cases build their own scene,
 * because a board keeps its pieces, free spots and inactivity time. Reset has to clear what Setup
 * made and stop what is still running.
 */
#include "gameplay/PuzzleCreator.h"

#include "JigsawScene.h"
#include "gameplay/CorrectSpotPuzzlePiece.h"
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace quodra {
namespace {

using testing::JigsawPicture;
using testing::JigsawScene;
using testing::OpaquePicture;

// On a 300x300 picture: thirds of 100, halves of 150.
struct CuttingCase {
    PuzzleCuttingTypes type;
    std::vector<PuzzleCreator::Cut> cuts;  // in creation order
};

// The table is built once and shared by the tests of the cutting and of the board. Rectangles are
// x, y, width and height with y growing upwards, so TopRight of the landscape six begins at (150,
// 200). The order is part of the expectation, because the tests match entries by index.
const std::vector<CuttingCase>& CuttingCases() {
    using T = PuzzleCuttingTypes;
    static const std::vector<CuttingCase> cases = {
        {T::SixPieceLandscape,
         {{"TopRight", {150, 200, 150, 100}}, {"TopLeft", {0, 200, 150, 100}}, {"MidRight", {150, 100, 150, 100}},
          {"BottomRight", {150, 0, 150, 100}}, {"MidLeft", {0, 100, 150, 100}}, {"BottomLeft", {0, 0, 150, 100}}}},
        {T::FivePieceLandscapeTop,
         {{"BigTop", {0, 200, 300, 100}}, {"MidRight", {150, 100, 150, 100}}, {"BottomRight", {150, 0, 150, 100}},
          {"MidLeft", {0, 100, 150, 100}}, {"BottomLeft", {0, 0, 150, 100}}}},
        {T::FivePieceLandscapeBottom,
         {{"TopRight", {150, 200, 150, 100}}, {"TopLeft", {0, 200, 150, 100}}, {"MidRight", {150, 100, 150, 100}},
          {"MidLeft", {0, 100, 150, 100}}, {"BigBottom", {0, 0, 300, 100}}}},
        {T::SixPiecePortrait,
         {{"TopRight", {200, 150, 100, 150}}, {"BottomRight", {200, 0, 100, 150}}, {"TopMid", {100, 150, 100, 150}},
          {"TopLeft", {0, 150, 100, 150}}, {"BottomMid", {100, 0, 100, 150}}, {"BottomLeft", {0, 0, 100, 150}}}},
        {T::FivePiecePortraitRight,
         {{"TopLeft", {0, 150, 100, 150}}, {"TopMid", {100, 150, 100, 150}}, {"BottomLeft", {0, 0, 100, 150}},
          {"BottomMid", {100, 0, 100, 150}}, {"BigRight", {200, 0, 100, 300}}}},
        {T::FivePiecePortraitLeft,
         {{"TopRight", {200, 150, 100, 150}}, {"BottomRight", {200, 0, 100, 150}}, {"TopMid", {100, 150, 100, 150}},
          {"BottomMid", {100, 0, 100, 150}}, {"BigLeft", {0, 0, 100, 300}}}},
    };
    return cases;
}

// Where a rectangle's top-right corner lies when the whole picture is centred on the
// board's origin: the solved corner of its piece.
Vector3 CentredCorner(const TextureRect& r, float side) {
    // TopRight {150, 200, 150, 100} on a side of 300 gives 150 + 150 - 150 = 150 and 200 + 100 -
    // 150 = 150, so (150, 150, 1). BottomLeft {0, 0, 150, 100} gives (0, -50, 1).
    return {r.x + r.width - side / 2, r.y + r.height - side / 2, 1.0f};
}

// Tiling is shown in two halves: no two rectangles overlap, and their areas add up to the
// picture's 90000. An overlap and a gap of equal size would cancel out in the sum, so both checks
// are needed.
TEST(PuzzleCreatorTest, EveryCuttingTilesTheSquarePictureAndSolvesEachPieceToItsCorner) {
    for (const CuttingCase& c : CuttingCases()) {
        const std::string type(PuzzleCuttingTypeName(c.type));
        const auto cuts = PuzzleCreator::Cutting(c.type, 300, 300);
        // This check is fatal because the loop below uses one index for both lists, and a shorter
        // expected list would be read past its end.
        ASSERT_EQ(cuts.size(), c.cuts.size()) << type;
        EXPECT_EQ(static_cast<int>(cuts.size()), PuzzlePieceCount(c.type)) << type;
        float area = 0;
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            EXPECT_EQ(cuts[i].name, c.cuts[i].name) << type << " #" << i;
            EXPECT_EQ(cuts[i].rect, c.cuts[i].rect) << type << " " << c.cuts[i].name;
            const Vector2 size{c.cuts[i].rect.width, c.cuts[i].rect.height};
            EXPECT_EQ(PuzzleCreator::SolvedPosition(c.type, c.cuts[i].name, size), CentredCorner(c.cuts[i].rect, 300))
                << type << " " << c.cuts[i].name;
            area += size.x * size.y;
            for (std::size_t j = 0; j < i; ++j) {
                const TextureRect& a = c.cuts[i].rect;
                const TextureRect& b = c.cuts[j].rect;
                // Being separated on one side is enough, and touching edges count as apart, hence
                // <=. TopLeft ends at 0 + 150 = 150, just where TopRight begins.
                const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                                   b.y + b.height <= a.y;
                EXPECT_TRUE(apart) << type << ": " << c.cuts[i].name << " overlaps " << c.cuts[j].name;
            }
        }
        // An exact comparison works here: the areas are whole numbers, and their sum stays far
        // below 2^24, up to which a float holds each integer.
        EXPECT_EQ(area, 300.0f * 300.0f) << type;
    }
}

// The pieces are examined before they fly out, while each still lies at its solved corner, so
// piece, spot and pivot can be compared directly.
TEST(PuzzleCreatorTest, SetupMakesEachPieceWithItsSpotAndPivotOnTheBoard) {
    for (const CuttingCase& c : CuttingCases()) {
        const std::string type(PuzzleCuttingTypeName(c.type));
        JigsawScene scene;
        scene.Setup(OpaquePicture(300), c.type);
        ASSERT_EQ(scene.board->Pieces().size(), c.cuts.size()) << type;
        // There are six starting spots. A cutting into six pieces uses them up, and one into five
        // leaves one free.
        EXPECT_EQ(scene.board->FreeSpots().size(), 6 - c.cuts.size()) << type;
        for (std::size_t i = 0; i < c.cuts.size(); ++i) {
            const std::string& name = c.cuts[i].name;
            PuzzlePiece* piece = scene.Piece(name);
            ASSERT_NE(piece, nullptr) << type << " " << name;
            // The board's list has to follow the order of the cutting, not just contain the same
            // pieces.
            EXPECT_EQ(scene.board->Pieces()[i].Get(), &piece->GetGameObject()) << type << " " << name;
            const SpriteRenderer* renderer = piece->GetComponent<SpriteRenderer>();
            EXPECT_EQ(renderer->GetSprite()->Rect(), c.cuts[i].rect) << type << " " << name;
            // Pivot (1, 1) is the sprite's top-right corner, which is why solved positions are
            // given as that corner.
            EXPECT_EQ(renderer->GetSprite()->Pivot(), (Vector2{1, 1})) << type << " " << name;
            EXPECT_EQ(renderer->SortingOrder(), PuzzleCreator::kPieceSortingOrder) << type << " " << name;
            EXPECT_EQ(piece->GetOriginPosition(), CentredCorner(c.cuts[i].rect, 300)) << type << " " << name;
            // Still at its solved corner before the flight: the pivot is at the spot's box.
            EXPECT_EQ(piece->BoardPosition(), piece->GetOriginPosition()) << type << " " << name;
            GameObject* spot = scene.CorrectSpot(name);
            ASSERT_NE(spot, nullptr) << type << " " << name;
            ASSERT_NE(spot->GetComponent<CorrectSpotPuzzlePiece>(), nullptr) << type << " " << name;
            const BoxCollider2D* spotBox = spot->GetComponent<BoxCollider2D>();
            EXPECT_TRUE(spotBox->IsTrigger());
            // The spot's box has the size and offset of the piece's own collider, so the two boxes
            // coincide when the piece lies at its solved corner.
            EXPECT_EQ(spotBox->Size(), piece->Collider()->Size()) << type << " " << name;
            EXPECT_EQ(spotBox->Offset(), piece->Collider()->Offset()) << type << " " << name;
            const Vector3 spotAt = spot->GetTransform().LocalPosition();
            // Spot and solved corner share x and y and differ only in depth: the piece has z = 1
            // and the spot z = 3.
            EXPECT_EQ(spotAt, piece->GetOriginPosition() + (Vector3{0, 0, 2})) << type << " " << name;
            // The collider's offset leads from the sprite's corner to the centre of the box, so
            // the pivot lies in the middle of the box, at z = 0.
            EXPECT_EQ(scene.Pivot(name)->GetTransform().LocalPosition(),
                      (Vector3{spotAt.x + spotBox->Offset().x, spotAt.y + spotBox->Offset().y, 0}))
                << type << " " << name;
            ASSERT_NE(piece->Shadow(), nullptr);
            EXPECT_EQ(piece->Shadow()->Name(), "Shadow of " + name);
            EXPECT_EQ(piece->Shadow()->GetTransform().LocalPosition(), PuzzlePiece::kShadowOffset);
            EXPECT_EQ(piece->Shadow()->GetComponent<SpriteRenderer>()->GetColor(), (Color{0, 0, 0, 0.4f}));
        }
    }
}

TEST(PuzzleCreatorTest, ABoardSetUpWhileHiddenPlaysOnceShown) {
    JigsawScene scene;
    scene.board->GetGameObject().SetActive(false);
    scene.Setup(OpaquePicture(300), PuzzleCuttingTypes::FivePiecePortraitRight);
    PuzzlePiece* piece = scene.Piece("BigRight");
    ASSERT_NE(piece, nullptr);
    // BigRight is cut as 100x300, and its collider measures one less in both directions. The size
    // has to be known while the board is still inactive, since the spot's box is made to match it.
    EXPECT_EQ(piece->Collider()->Size(), (Vector2{99, 299})) << "measured without waking";
    ASSERT_NE(piece->Shadow(), nullptr);
    scene.board->GetGameObject().SetActive(true);
    // After 3.6 s the flight to the starting spots is over and the piece can be dragged.
    scene.Seconds(3.6);
    ASSERT_TRUE(piece->CanMove());
    scene.DragAndDrop(*piece, scene.PlaceOf("BigRight"));
    EXPECT_TRUE(piece->Placed());
}

// Each pivot has to lie exactly on a starting spot. The positions also go into a set, which must
// still hold six entries, so no two pieces can share a spot.
TEST(PuzzleCreatorTest, EveryPieceFliesToADifferentStartingSpot) {
    JigsawScene scene;
    scene.SetupAndScatter(OpaquePicture(300), PuzzleCuttingTypes::SixPiecePortrait);
    std::set<std::pair<float, float>> reached;
    for (const Ref<GameObject>& piece : scene.board->Pieces()) {
        PuzzlePiece* p = piece->GetComponent<PuzzlePiece>();
        // Only x and y are compared with the spots; the pivot's own z is replaced by 0, the depth
        // at which the spots lie.
        const Vector3 at = p->Pivot()->GetTransform().LocalPosition();
        bool onASpot = false;
        for (const Ref<GameObject>& spot : scene.spots)
            onASpot |= spot->GetTransform().LocalPosition() == Vector3{at.x, at.y, 0};
        EXPECT_TRUE(onASpot) << piece->Name() << " at " << at.x << ", " << at.y;
        EXPECT_FLOAT_EQ(p->Pivot()->GetTransform().LocalScale().x, PuzzlePiece::kRestingScale) << piece->Name();
        EXPECT_TRUE(p->CanMove()) << piece->Name();
        reached.insert({at.x, at.y});
    }
    EXPECT_EQ(reached.size(), 6u);
    EXPECT_TRUE(scene.board->FreeSpots().empty());
}

TEST(PuzzleCreatorTest, StartingSpotsOutsideThePlayAreaAreMovedToItsEdge) {
    // Half height 550 x 80 % = 440; half width 440 x 16/9.
    const float maxY = 440.0f;
    // This comes to about 782.2. The comparison with Area() is exact, so the order of the
    // operations counts: a mathematically equal formula could round differently and fail.
    const float maxX = 440.0f * (1920.0f * 100.0f / 1080.0f) / 100.0f;
    struct Case {
        Vector3 spot;
        Vector3 expected;
    };
    // The cases lie beyond one edge, beyond it by a single unit (-441 against -440), beyond two
    // edges at once, and inside. The first also shows that z, here 5, is kept.
    const Case cases[] = {
        {{900, 0, 5}, {maxX, 0, 5}},          {{-900, 100, 0}, {-maxX, 100, 0}},
        {{100, 600, 0}, {100, maxY, 0}},      {{-100, -441, 0}, {-100, -maxY, 0}},
        {{2000, -2000, 0}, {maxX, -maxY, 0}}, {{-700, 400, 0}, {-700, 400, 0}},
    };
    JigsawScene scene;
    // The spots are moved before Setup, because Setup is what brings them back to the edge.
    for (int i = 0; i < 6; ++i) scene.spots[i]->GetTransform().SetLocalPosition(cases[i].spot);
    scene.Setup(OpaquePicture(300), PuzzleCuttingTypes::SixPieceLandscape);
    EXPECT_EQ(scene.board->Area().maxHeight, maxY);
    EXPECT_EQ(scene.board->Area().maxWidth, maxX);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(scene.spots[i]->GetTransform().LocalPosition(), cases[i].expected) << "spot " << i + 1;
}

// Zero is not the only value to refuse. A height of 0 makes the ratio of width to height infinite,
// 0x0 leaves it undefined, and a NaN fails every ordered comparison, so a test written as "not <=
// 0" would accept it.
TEST(PuzzleCreatorTest, ThePlayAreaIsUsableOnlyWhenFiniteAndPositive) {
    struct Case {
        float holderY;
        int width;
        int height;
        bool usable;
    };
    const Case cases[] = {
        {550, 1920, 1080, true},
        {550, 1080, 1920, true},
        {550, 1920, 0, false},  // a minimised window: no height
        {0, 0, 0, false},
        {0, 1920, 1080, false},
        {-550, 1920, 1080, false},
        {std::numeric_limits<float>::infinity(), 1920, 1080, false},
        {std::numeric_limits<float>::quiet_NaN(), 1920, 1080, false},
    };
    for (const Case& c : cases) {
        const auto area = PuzzlePiece::PlayArea::For(c.holderY, c.width, c.height);
        EXPECT_EQ(area.Usable(), c.usable) << c.holderY << " " << c.width << "x" << c.height;
    }
}

TEST(PuzzleCreatorTest, WithoutAUsablePlayAreaSpotsAndDropsAreLeftWhereTheyAre) {
    const float cases[] = {0.0f, -550.0f};
    for (float holderY : cases) {
        JigsawScene scene;
        // The board keeps its place in the world: only the parent's local y is read.
        scene.holder->GetTransform().SetLocalPosition({0, holderY, 0});
        scene.BoardTransform().SetLocalPosition({0, -holderY, 0});
        // With a usable area this spot would be pulled in from 900 to about 782.
        scene.spots[0]->GetTransform().SetLocalPosition({900, 0, 0});
        scene.SetupAndScatter(OpaquePicture(300), PuzzleCuttingTypes::SixPieceLandscape);
        EXPECT_FALSE(scene.board->Area().Usable()) << holderY;
        EXPECT_EQ(scene.spots[0]->GetTransform().LocalPosition(), (Vector3{900, 0, 0})) << holderY;
        PuzzlePiece* piece = scene.Piece("TopRight");
        const Vector3 to = scene.Grab(*piece, {1000, 700, 0});
        // The position is read while the piece is still held. If it is unchanged 0.5 s after the
        // release, the piece has neither flown back nor been moved to an edge.
        const Vector3 dropped = piece->Pivot()->GetTransform().LocalPosition();
        scene.Up(to);
        scene.Seconds(0.5);
        EXPECT_TRUE(piece->CanMove()) << holderY;
        EXPECT_EQ(piece->Pivot()->GetTransform().LocalPosition(), dropped) << holderY;
    }
}

// The wait is stepped to both sides of its limit: at exactly 7 s nothing happens, and the next
// frame nudges a piece and sets the count back to 0. The tap at the start clears the time spent
// scattering, so the 7 s begin at a known point.
TEST(PuzzleCreatorTest, APieceIsNudgedAfterSevenSecondsWithoutATouchAndAnyTouchRestartsTheWait) {
    JigsawScene scene;
    scene.SetupAndScatter(OpaquePicture(300), PuzzleCuttingTypes::SixPieceLandscape);
    // A tap on empty board: the release frame counts as a touch.
    scene.Down({0, -500, 0});
    scene.Up({0, -500, 0});
    EXPECT_EQ(scene.board->TimeOfInactivity(), 0.0f);
    scene.Seconds(7.0);
    EXPECT_EQ(scene.board->TimeOfInactivity(), 7.0f);
    EXPECT_EQ(scene.board->Nudged(), nullptr) << "7 s is not more than 7 s";
    scene.Frame();
    ASSERT_NE(scene.board->Nudged(), nullptr);
    EXPECT_EQ(scene.board->TimeOfInactivity(), 0.0f);
    // The shake ends where it began.
    scene.Seconds(1.0);
    scene.Frame();
    for (const Ref<GameObject>& piece : scene.board->Pieces())
        EXPECT_FLOAT_EQ(piece->GetComponent<PuzzlePiece>()->Pivot()->GetTransform().LocalScale().x,
                        PuzzlePiece::kRestingScale);

    // Each kind of touch: a press, a held pointer (even still), a release.
    scene.Seconds(5.0);
    scene.input.MouseDown({5, 5});
    scene.Frame();
    EXPECT_EQ(scene.board->TimeOfInactivity(), 0.0f) << "press";
    // Eight seconds would exceed the limit if a held pointer did not count as a touch in each
    // frame.
    scene.Seconds(8.0);
    EXPECT_EQ(scene.board->TimeOfInactivity(), 0.0f) << "held";
    EXPECT_EQ(scene.board->Nudged(), nullptr);
    scene.input.MouseUp({5, 5});
    scene.Frame();
    EXPECT_EQ(scene.board->TimeOfInactivity(), 0.0f) << "release";
    // 6.5 s after the release is still under the limit, while counted from the press it would be
    // far over it.
    scene.Seconds(6.5);
    EXPECT_EQ(scene.board->Nudged(), nullptr);
}

TEST(PuzzleCreatorTest, TheInactivityWaitCountsOnlyWhileTheBoardIsActive) {
    JigsawScene scene;
    scene.Setup(OpaquePicture(300), PuzzleCuttingTypes::SixPieceLandscape);
    scene.Down({0, -500, 0});
    scene.Up({0, -500, 0});
    scene.Seconds(3.0);
    scene.board->GetGameObject().SetActive(false);
    // The 3 s before hiding and these 10 s would together pass the 7 s limit. No frame is stepped
    // after the board is shown again, since that would add to the count before it is read.
    scene.Seconds(10.0);
    scene.board->GetGameObject().SetActive(true);
    EXPECT_EQ(scene.board->TimeOfInactivity(), 3.0f);
}

TEST(PuzzleCreatorTest, WithNoLoosePieceLeftNothingIsNudged) {
    JigsawScene scene;
    // A picture without an opaque pixel leaves no loose piece, so the timer has nothing to choose
    // from when it runs out.
    scene.Setup(JigsawPicture(300, [](int, int) { return false; }), PuzzleCuttingTypes::SixPieceLandscape);
    ASSERT_TRUE(scene.board->Pieces().empty());
    scene.Seconds(7.5);
    EXPECT_EQ(scene.board->Nudged(), nullptr);
    // 7.5 s passes the limit once. That sets the count back and leaves roughly 0.5 s, hence the
    // bound of 1.
    EXPECT_LT(scene.board->TimeOfInactivity(), 1.0f) << "the wait ran out and started again";
}

TEST(PuzzleCreatorTest, TheLastPieceRaisesTheEndFromInsideItsSnapWhileItsMoveRuns) {
    JigsawScene scene;
    scene.SetupAndScatter(OpaquePicture(300), PuzzleCuttingTypes::FivePieceLandscapeTop);
    const std::vector<std::string> names = {"BigTop", "MidRight", "BottomRight", "MidLeft", "BottomLeft"};
    PuzzlePiece* last = scene.Piece(names.back());
    bool placedWhenEnded = false;
    int movesWhenEnded = 0;
    // The handler runs inside the end event and so records the state at that very moment. Reading
    // it after the drop helper has returned would not show whether the event came before or after
    // the snap.
    scene.onEnd = [&] {
        placedWhenEnded = last->Placed();
        movesWhenEnded = Tween::Count(last->Pivot()->GetTransform());
    };
    for (const std::string& name : names) {
        EXPECT_EQ(scene.ended, 0) << name;
        // Not exactly on the place: the snap has a distance to cover.
        scene.DragAndDrop(*scene.Piece(name), scene.PlaceOf(name) + Vector3{40, -30, 0});
        EXPECT_TRUE(scene.Piece(name)->Placed()) << name;
    }
    EXPECT_EQ(scene.ended, 1);
    EXPECT_TRUE(placedWhenEnded);
    EXPECT_EQ(movesWhenEnded, 1) << "the 0.5 s move to the exact place";
    EXPECT_TRUE(scene.board->Pieces().empty());
    // This second outlasts the 0.5 s move, so another end event raised when the move finishes
    // would be noticed.
    scene.Seconds(1.0);
    EXPECT_EQ(scene.ended, 1);
}

TEST(PuzzleCreatorTest, APieceNotOnTheLooseListChangesNothing) {
    JigsawScene scene;
    scene.Setup(OpaquePicture(300), PuzzleCuttingTypes::SixPieceLandscape);
    // It bears the name of a real piece, so the test also shows that the loose list is searched by
    // object and not by name.
    GameObject* stranger = GameObject::Create("TopRight", &scene.BoardTransform());
    scene.board->IsPlaced(*stranger);
    EXPECT_EQ(scene.board->Pieces().size(), 6u);
    GameObject& first = *scene.board->Pieces().front();
    scene.board->IsPlaced(first);
    // The second call finds the piece already gone from the list, so the count falls from 6 to 5
    // and stays there.
    scene.board->IsPlaced(first);
    EXPECT_EQ(scene.board->Pieces().size(), 5u);
    EXPECT_EQ(scene.ended, 0);
}

// Pictures with transparent parts; the pieces are the landscape six (150 x 100 each).
TEST(PuzzleCreatorTest, ARectangleWithNoOpaquePixelCountsAsPlacedWhenItIsMade) {
    // Here loose is the number of pieces still to be placed after Setup, and ended the number of
    // end events raised by then.
    struct Case {
        const char* what;
        std::function<bool(int, int)> opaque;
        std::size_t loose;
        int ended;
    };
    const Case cases[] = {
        {"the top-right rectangle clear", [](int x, int y) { return !(x >= 150 && y >= 200); }, 5, 0},
        {"only the bottom-left rectangle opaque", [](int x, int y) { return x < 150 && y < 100; }, 1, 0},
        {"all clear", [](int, int) { return false; }, 0, 1},
    };
    for (const Case& c : cases) {
        JigsawScene scene;
        // The first case clears exactly TopRight's rectangle {150, 200, 150, 100}, which leaves 5
        // loose. When all six are clear there is nothing left to place, so the end is raised
        // although no piece was dragged.
        scene.Setup(JigsawPicture(300, c.opaque), PuzzleCuttingTypes::SixPieceLandscape);
        EXPECT_EQ(scene.board->Pieces().size(), c.loose) << c.what;
        EXPECT_EQ(scene.ended, c.ended) << c.what;
        // Clear pieces take no starting spot: with one loose piece, 6 - 1 = 5 spots stay free.
        EXPECT_EQ(scene.board->FreeSpots().size(), 6 - c.loose) << c.what << ": only loose pieces fly out";
        for (const Ref<GameObject>& piece : scene.board->Pieces())
            EXPECT_TRUE(piece->GetComponent<PuzzlePiece>()->HasOpaqueArea()) << c.what;
        // No box for the clear ones, neither on the piece nor on its spot.
        for (const PuzzleCreator::Cut& cut : PuzzleCreator::Cutting(PuzzleCuttingTypes::SixPieceLandscape, 300, 300)) {
            PuzzlePiece* piece = scene.Piece(cut.name);
            if (piece->HasOpaqueArea()) continue;
            EXPECT_TRUE(piece->Placed()) << c.what << " " << cut.name;
            EXPECT_FALSE(piece->Collider()->Enabled()) << c.what << " " << cut.name;
            EXPECT_FALSE(scene.CorrectSpot(cut.name)->GetComponent<BoxCollider2D>()->Enabled()) << c.what;
        }
    }
}

// The five clear rectangles count as placed from the start, so a single drop completes the picture
// and raises the end once.
TEST(PuzzleCreatorTest, TheLastLoosePieceEndsTheLevelBesideAClearRectangle) {
    JigsawScene scene;
    scene.SetupAndScatter(JigsawPicture(300, [](int x, int y) { return x < 150 && y < 100; }),
                          PuzzleCuttingTypes::SixPieceLandscape);
    scene.DragAndDrop(*scene.Piece("BottomLeft"), scene.PlaceOf("BottomLeft"));
    EXPECT_EQ(scene.ended, 1);
}

TEST(PuzzleCreatorTest, ResetDestroysWhatTheBoardMadeAndKeepsTheBoardAndItsSpots) {
    // Two names are tried because the board's own name must not affect what Reset destroys or
    // keeps.
    const char* boardNames[] = {"PuzzlePieces", "Board"};
    for (const char* boardName : boardNames) {
        JigsawScene scene(boardName);
        // Its name begins like those of the starting spots, but it is neither a spot nor made by
        // the board, and Reset has to leave it alone.
        GameObject* decoration = GameObject::Create("SpotLight", &scene.BoardTransform());
        scene.Setup(OpaquePicture(300), PuzzleCuttingTypes::SixPieceLandscape);
        // Seven children were there before, the six spots and the decoration. Setup adds 12, two
        // for each of the six pieces.
        ASSERT_EQ(scene.BoardTransform().ChildCount(), 7 + 12);
        scene.board->Reset();
        // Destroyed objects go away only when a frame is stepped, so the children are counted
        // after it.
        scene.Frame();
        ASSERT_TRUE(scene.board) << boardName;
        EXPECT_TRUE(scene.board->GetGameObject().ActiveSelf()) << boardName;
        std::vector<std::string> left;
        for (Transform* child : scene.BoardTransform().Children()) left.push_back(child->GetGameObject().Name());
        EXPECT_EQ(left, (std::vector<std::string>{"Spot1", "Spot2", "Spot3", "Spot4", "Spot5", "Spot6", "SpotLight"}))
            << boardName;
        EXPECT_TRUE(IsAlive(decoration));
        EXPECT_TRUE(scene.board->Pieces().empty());
        // And it builds again on the same spots.
        scene.Setup(OpaquePicture(300), PuzzleCuttingTypes::SixPiecePortrait);
        EXPECT_EQ(scene.board->Pieces().size(), 6u) << boardName;
    }
}

TEST(PuzzleCreatorTest, ResetOfAnInactiveBoardDestroysNothing) {
    JigsawScene scene;
    scene.Setup(OpaquePicture(300), PuzzleCuttingTypes::SixPieceLandscape);
    // Hiding the board first turns Reset into a call without effect: the 6 spots and the 12
    // children made by Setup remain. Code that wants the pieces gone has to call Reset while the
    // board is still active.
    scene.board->GetGameObject().SetActive(false);
    scene.board->Reset();
    scene.Frame();
    EXPECT_EQ(scene.BoardTransform().ChildCount(), 6 + 12);
}

// Each case interrupts a different kind of running work. None of it may go on after Reset, and
// above all none of it may raise the end event.
TEST(PuzzleCreatorTest, ResetStopsEverythingTheBoardAndItsPiecesStarted) {
    struct Case {
        const char* when;
        std::function<void(JigsawScene&)> before;
    };
    const Case cases[] = {
        {"scattering", [](JigsawScene& s) { s.Seconds(1.0); }},
        {"returning",
         [](JigsawScene& s) {
             s.Seconds(3.6);
             // x = -1000 lies beyond the play area's half width of about 782, so the dropped piece
             // starts to fly back and Reset meets it on the way.
             s.DragAndDrop(*s.Piece("TopLeft"), {-1000, 0, 0});
         }},
        {"snapping the last piece",
         [](JigsawScene& s) {
             s.Seconds(3.6);
             for (const char* name : {"TopRight", "TopLeft", "MidRight", "BottomRight", "MidLeft"})
                 s.DragAndDrop(*s.Piece(name), s.PlaceOf(name));
             // Held within reach of its place: the next physics step would snap it.
             s.Down(s.GripOf(*s.Piece("BottomLeft")));
             const Vector3 corner = s.Piece("BottomLeft")->BoardPosition();
             // The pointer moves by the distance from the piece's corner to its place. The piece
             // follows the pointer from where it was gripped, so its corner comes to lie on that
             // place.
             s.input.MouseMove(s.ScreenOf(s.GripOf(*s.Piece("BottomLeft")) + (s.PlaceOf("BottomLeft") - corner)));
         }},
        {"nudging",
         [](JigsawScene& s) {
             // This is just over the 7 s wait, so the nudge has only begun when Reset comes.
             s.Seconds(7.1);
             ASSERT_NE(s.board->Nudged(), nullptr);
         }},
    };
    for (const Case& c : cases) {
        JigsawScene scene;
        scene.Setup(OpaquePicture(300), PuzzleCuttingTypes::SixPieceLandscape);
        c.before(scene);
        // The pivots are collected before Reset, while they can still be looked up by name. They
        // last until the next frame, which allows their tweens to be counted straight after Reset,
        // and the references turn false once the objects are destroyed.
        std::vector<Ref<GameObject>> pivots;
        for (const PuzzleCreator::Cut& cut : PuzzleCreator::Cutting(PuzzleCuttingTypes::SixPieceLandscape, 300, 300))
            pivots.push_back(scene.Pivot(cut.name));
        scene.board->Reset();
        for (const Ref<GameObject>& pivot : pivots)
            EXPECT_EQ(Tween::Count(pivot->GetTransform()), 0) << c.when << ": " << pivot->Name();
        scene.Frame();
        // This releases the pointer that the snapping case still holds down. The 8 s after it
        // outlast the flight out, the snap and the 7 s inactivity wait, so anything left running
        // would have acted by then.
        scene.input.MouseUp({0, 0});
        scene.Seconds(8.0);
        for (const Ref<GameObject>& pivot : pivots) EXPECT_FALSE(pivot) << c.when;
        EXPECT_EQ(scene.ended, 0) << c.when;
        EXPECT_EQ(scene.BoardTransform().ChildCount(), 6) << c.when;
    }
}

}  // namespace
}  // namespace quodra
