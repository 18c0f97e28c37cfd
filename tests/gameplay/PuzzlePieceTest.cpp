/*
 * Drives puzzle pieces through a simulated jigsaw scene and checks collider geometry, sounds,
 * grabbing, dragging, dropping and the idle nudge. Each test builds its own JigsawScene, sets up a
 * 300-pixel picture cut in six, advances simulated time and sends pointer events in board
 * coordinates. What is checked is the piece's state and the local position and scale of its pivot,
 * the object that moves when a piece is dragged. Order matters: pieces refuse the pointer until
 * the scatter has run, so tests either call SetupAndScatter or step the clock past about 3.5
 * seconds themselves.
 */
#include "gameplay/PuzzlePiece.h"

#include "JigsawScene.h"
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>

namespace quodra {
namespace {

using testing::JigsawPicture;
using testing::JigsawScene;
using testing::OpaquePicture;

constexpr PuzzleCuttingTypes kSix = PuzzleCuttingTypes::SixPieceLandscape;

// The landscape six on a 300 picture: "TopRight" is the rectangle (150, 200, 150, 100).
bool InTopRight(int x, int y) { return x >= 150 && y >= 200; }

// Opaque everywhere but in "TopRight", which is opaque where `inside` says (its own pixel
// coordinates, counted from its bottom-left corner).
std::shared_ptr<Texture> TopRightShaped(const std::function<bool(int, int)>& inside) {
    // The picture-wide coordinates are shifted by the rectangle's corner, so picture pixel (160,
    // 210) reaches `inside` as (10, 10). Pixels of the other five pieces stay opaque, which
    // confines the effect of a mask to "TopRight".
    return JigsawPicture(300, [inside](int x, int y) { return InTopRight(x, y) ? inside(x - 150, y - 200) : true; });
}

// A board point of the piece's own space (its picture's top-right corner is the origin).
Vector3 OnPiece(JigsawScene& scene, const PuzzlePiece& piece, Vector3 local) {
    // Goes through world space, so the piece's current position and scale are both accounted for.
    // The result is valid only for the moment of the call and has to be computed again once the
    // piece has moved.
    return scene.BoardTransform().InverseTransformPoint(piece.GetTransform().TransformPoint(local));
}

// The expected size is longest minus shortest, with 1 in place of 0 when both are the same pixel.
// The offset is measured from the crop's top-right corner and equals longest minus half the size
// minus the crop's side. For the margins case x gives 129 - 119 = 10 as the shortest column, and
// 129 - 59.5 - 150 = -80.5 as the offset; for one pixel it is 50 - 0.5 - 150 = -100.5.
TEST(PuzzlePieceTest, TheColliderCoversTheSpanOfTheOpaquePixels) {
    struct Case {
        const char* what;
        std::function<bool(int, int)> inside;
        float shortestColumn, longestColumn, shortestRow, longestRow;
        Vector2 size;
        Vector2 offset;
    };
    const Case cases[] = {
        {"opaque", [](int, int) { return true; }, 0, 149, 0, 99, {149, 99}, {-75.5f, -50.5f}},
        {"transparent margins", [](int x, int y) { return x >= 10 && x < 130 && y >= 10 && y < 90; },
         10, 129, 10, 89, {119, 79}, {-80.5f, -50.5f}},
        {"one pixel", [](int x, int y) { return x == 50 && y == 50; }, 50, 50, 50, 50, {1, 1}, {-100.5f, -50.5f}},
        {"one column", [](int x, int) { return x == 50; }, 50, 50, 0, 99, {1, 99}, {-100.5f, -50.5f}},
        {"one row", [](int, int y) { return y == 50; }, 0, 149, 50, 50, {149, 1}, {-75.5f, -50.5f}},
    };
    for (const Case& c : cases) {
        JigsawScene scene;
        scene.Setup(TopRightShaped(c.inside), kSix);
        const PuzzlePiece* piece = scene.Piece("TopRight");
        ASSERT_NE(piece, nullptr) << c.what;
        // Columns count within the crop, which starts at x = 150 of a 300-wide picture.
        EXPECT_EQ(piece->Crop(), (TextureRect{150, 200, 150, 100})) << c.what;
        EXPECT_EQ(piece->LengthShortest(), c.shortestColumn) << c.what;
        EXPECT_EQ(piece->LengthLongest(), c.longestColumn) << c.what;
        EXPECT_EQ(piece->HeightShortest(), c.shortestRow) << c.what;
        EXPECT_EQ(piece->HeightLongest(), c.longestRow) << c.what;
        // The origin stays at the crop's own corner even when the opaque pixels begin 10 or 50
        // pixels further in.
        EXPECT_EQ(piece->NewCrop().x, 150) << c.what;
        EXPECT_EQ(piece->NewCrop().y, 200) << c.what;
        EXPECT_EQ(piece->Collider()->Size(), c.size) << c.what;
        EXPECT_EQ(piece->Collider()->Offset(), c.offset) << c.what;
        EXPECT_TRUE(piece->Collider()->Enabled()) << c.what;
        EXPECT_TRUE(piece->Collider()->HasArea()) << c.what;
    }
}

// The moments sit 1/32 second either side of 1.0 and 3.5 seconds, fractions a double holds
// exactly, so each sound is pinned to a narrow window. The lists are cumulative: a sound that has
// started still counts as playing at the later moments.
TEST(PuzzlePieceTest, TheScatterAndTheSnapSoundAtTheirMoments) {
    JigsawScene scene;
    // Added before Setup because the first sound is expected to be playing already at time zero.
    SoundManager* sounds = scene.AddSounds();
    struct Moment {
        double at;  // seconds since Setup
        std::vector<const char*> playing;
    };
    const Moment moments[] = {
        {0.0, {"fx_puzzle_touch_down"}},
        {0.96875, {"fx_puzzle_touch_down"}},
        {1.03125, {"fx_puzzle_touch_down", "fx_swoosh"}},
        {3.46875, {"fx_puzzle_touch_down", "fx_swoosh"}},
        {3.53125, {"fx_puzzle_touch_down", "fx_swoosh", "fx_puzzle_touch_up"}},
    };
    scene.Setup(OpaquePicture(300), kSix);
    double now = 0.0;
    for (const Moment& m : moments) {
        // Seconds takes a step, not an absolute time, hence the difference from the previous
        // moment.
        scene.Seconds(m.at - now);
        now = m.at;
        // All four ids are tested at each moment, so a sound that starts too early fails as well.
        // "fx_puzzle_snap2" is in none of the lists and must stay silent until a piece is dropped
        // on its place.
        for (const char* id : {"fx_puzzle_touch_down", "fx_swoosh", "fx_puzzle_touch_up", "fx_puzzle_snap2"}) {
            const bool expected = std::find_if(m.playing.begin(), m.playing.end(), [id](const char* p) {
                                      return std::string_view(p) == id;
                                  }) != m.playing.end();
            EXPECT_EQ(sounds->IsPlaying(id), expected) << id << " at " << m.at << " s";
        }
    }
    scene.Frame();
    scene.DragAndDrop(*scene.Piece("MidLeft"), scene.PlaceOf("MidLeft"));
    EXPECT_TRUE(sounds->IsPlaying("fx_puzzle_snap2"));
}

TEST(PuzzlePieceTest, ThePointerGrabsAPieceOnlyOnItsOpaqueArea) {
    JigsawScene scene;
    scene.SetupAndScatter(TopRightShaped([](int x, int y) { return x >= 10 && x < 130 && y >= 10 && y < 90; }), kSix);
    PuzzlePiece* piece = scene.Piece("TopRight");
    struct Case {
        const char* what;
        Vector3 local;  // in the piece's space: (0, 0) is its top-right corner
        bool grabbed;
    };
    // Adding the crop size (150, 100) to a local point gives its pixel. (-8, -5) is pixel (142,
    // 95), beyond the opaque limits of 130 and 90, while (-25, -14) is pixel (125, 86), just
    // within them.
    const Case cases[] = {
        {"the clear top-right margin", {-8, -5, 0}, false},
        {"the clear bottom-left margin", {-145, -95, 0}, false},
        {"just inside the opaque area", {-25, -14, 0}, true},
        {"the middle", {-75, -50, 0}, true},
    };
    for (const Case& c : cases) {
        const Vector3 at = OnPiece(scene, *piece, c.local);
        scene.Down(at);
        EXPECT_EQ(piece->Held(), c.grabbed) << c.what;
        // The cases share one scene, so the piece has to be let go before the next press is
        // judged.
        scene.Up(at);
        scene.Seconds(0.25);  // back inside if the grab moved it out (it does not)
    }
}

TEST(PuzzlePieceTest, PointerEventsAreIgnoredWhileScatteringReturningAndAfterPlacement) {
    struct Case {
        const char* when;
        std::function<void(JigsawScene&, PuzzlePiece&)> before;
    };
    const Case cases[] = {
        {"scattering", [](JigsawScene& s, PuzzlePiece&) { s.Seconds(1.0); }},
        {"returning",
         [](JigsawScene& s, PuzzlePiece& p) {
             // By 3.6 seconds the scatter is over and the piece can be dragged. The drop at x =
             // -1100 lies beyond the play area's edge at about -782, which starts the slide back.
             s.Seconds(3.6);
             s.DragAndDrop(p, {-1100, 0, 0});
             ASSERT_FALSE(p.CanMove());
         }},
        {"placed",
         [](JigsawScene& s, PuzzlePiece& p) {
             s.Seconds(3.6);
             s.DragAndDrop(p, s.PlaceOf("TopLeft"));
             ASSERT_TRUE(p.Placed());
             s.Seconds(1.0);
         }},
    };
    for (const Case& c : cases) {
        JigsawScene scene;
        scene.Setup(OpaquePicture(300), kSix);
        PuzzlePiece& piece = *scene.Piece("TopLeft");
        c.before(scene, piece);
        Transform& pivot = piece.Pivot()->GetTransform();
        const Vector3 grip = scene.GripOf(piece);
        // Grabbing sets the pivot's scale to 1, so an unchanged scale shows that the press was
        // ignored altogether, not merely that Held stayed false.
        const Vector3 scaleBefore = pivot.LocalScale();
        scene.Down(grip);
        EXPECT_FALSE(piece.Held()) << c.when;
        EXPECT_EQ(pivot.LocalScale(), scaleBefore) << c.when << ": the press set no scale";
        // Whatever runs now finishes undisturbed; the pointer moving on has no hold on it.
        scene.Seconds(3.0);
        // Read only after the wait, so that movement belonging to the scatter or the return is not
        // mistaken for dragging.
        const Vector3 settled = pivot.LocalPosition();
        scene.MoveTo(grip + Vector3{80, 60, 0});
        scene.Frame(3);
        EXPECT_EQ(pivot.LocalPosition(), settled) << c.when;
        scene.Up(grip + Vector3{80, 60, 0});
        scene.Seconds(0.5);
        EXPECT_EQ(pivot.LocalPosition(), settled) << c.when << ": the release moved nothing";
    }
}

TEST(PuzzlePieceTest, AFingerRestingOnAPieceWhenItsScatterEndsDoesNotMoveIt) {
    JigsawScene scene;
    scene.Setup(OpaquePicture(300), kSix);
    PuzzlePiece& piece = *scene.Piece("MidLeft");
    scene.Seconds(3.0);
    // Pressed at 3.0 seconds, while the scatter still runs, and kept down past its end. The piece
    // becomes movable under the finger, yet only a new press may start a drag.
    scene.Down(scene.GripOf(piece));
    scene.Seconds(1.0);
    ASSERT_TRUE(piece.CanMove());
    const Vector3 rest = piece.Pivot()->GetTransform().LocalPosition();
    scene.MoveTo(scene.GripOf(piece) + Vector3{-200, 100, 0});
    scene.Frame(2);
    EXPECT_EQ(piece.Pivot()->GetTransform().LocalPosition(), rest);
    scene.Up(scene.GripOf(piece) + Vector3{-200, 100, 0});
    // As the flight left it (a uniform 0.7): a release would have set (0.7, 0.7, 1).
    EXPECT_EQ(piece.Pivot()->GetTransform().LocalScale(), (Vector3{0.7f, 0.7f, 0.7f}));
    // The next press is a real one.
    scene.Down(scene.GripOf(piece));
    EXPECT_TRUE(piece.Held());
    EXPECT_EQ(piece.Pivot()->GetTransform().LocalScale(), Vector3::One());
}

TEST(PuzzlePieceTest, AHeldPieceFollowsThePointerWithTheGripKept) {
    JigsawScene scene;
    scene.SetupAndScatter(OpaquePicture(300), kSix);
    PuzzlePiece& piece = *scene.Piece("BottomRight");
    const Vector3 grip = scene.GripOf(piece) + Vector3{20, -10, 0};  // off the pivot
    scene.Down(grip);
    ASSERT_TRUE(piece.Held());
    const Vector3 pivotAt = piece.Pivot()->GetTransform().LocalPosition();
    const Vector3 moves[] = {{30, 0, 0}, {-120, 45, 0}, {200, -150, 0}};
    for (const Vector3& by : moves) {
        // Each move is counted from the original grip, not from the previous one, so after the
        // second the pivot should be at its start plus (-120, 45). A piece that centred itself on
        // the pointer would be off by the grip's (20, -10).
        scene.MoveTo(grip + by);
        const Vector3 now = piece.Pivot()->GetTransform().LocalPosition();
        EXPECT_NEAR(now.x, pivotAt.x + by.x, 0.01) << by.x;
        EXPECT_NEAR(now.y, pivotAt.y + by.y, 0.01) << by.y;
        EXPECT_NEAR(now.z, pivotAt.z, 1e-4) << by.x;
    }
}

TEST(PuzzlePieceTest, ADropOutsideThePlayAreaSlidesBackInsideInAFifthOfASecond) {
    const float maxY = 440.0f;
    // The horizontal limit is the vertical one widened by 1920/1080, about 782.2, so x = 900 and x
    // = -850 are both outside.
    const float maxX = 440.0f * (1920.0f * 100.0f / 1080.0f) / 100.0f;
    struct Case {
        const char* what;
        Vector3 pivotTo;  // where the pointer leaves the pivot
        Vector3 back;     // where the pivot ends
    };
    const Case cases[] = {
        {"right", {900, 100, 0}, {maxX, 100, 0}},
        {"below left", {-850, -500, 0}, {-maxX, -maxY, 0}},
        {"above", {50, 470, 0}, {50, maxY, 0}},
        {"inside", {-300, -200, 0}, {-300, -200, 0}},
    };
    for (const Case& c : cases) {
        JigsawScene scene;
        scene.SetupAndScatter(OpaquePicture(300), kSix);
        PuzzlePiece& piece = *scene.Piece("MidRight");
        Transform& pivot = piece.Pivot()->GetTransform();
        const Vector3 grip = scene.GripOf(piece);
        scene.Down(grip);
        // Since the grip is kept while dragging, moving the pointer by the pivot's remaining
        // distance puts the pivot exactly at `pivotTo`.
        const Vector3 to = grip + (c.pivotTo - pivot.LocalPosition());
        scene.MoveTo(to);
        scene.Up(to);
        // Checked before any time passes: the resting scale is set by the release itself, not
        // reached during the slide.
        EXPECT_FLOAT_EQ(pivot.LocalScale().x, PuzzlePiece::kRestingScale) << c.what;
        EXPECT_FLOAT_EQ(pivot.LocalScale().z, 1.0f) << c.what;
        const bool inside = c.pivotTo.x == c.back.x && c.pivotTo.y == c.back.y;
        EXPECT_EQ(piece.CanMove(), inside) << c.what;
        scene.Seconds(0.1);
        if (!inside) {
            // Halfway through, the pivot must still be on its way. Comparing the sum of x and y
            // suffices because in no case do the two corrections have opposite signs and cancel
            // out.
            EXPECT_NE(pivot.LocalPosition().x + pivot.LocalPosition().y, c.back.x + c.back.y) << c.what;
        }
        scene.Seconds(0.1);
        scene.Frame();
        EXPECT_NEAR(pivot.LocalPosition().x, c.back.x, 0.01) << c.what;
        EXPECT_NEAR(pivot.LocalPosition().y, c.back.y, 0.01) << c.what;
        EXPECT_TRUE(piece.CanMove()) << c.what;
        // Grabbed again at once.
        scene.Down(scene.GripOf(piece));
        EXPECT_TRUE(piece.Held()) << c.what;
    }
}

TEST(PuzzlePieceTest, GrabbingANudgedPieceStopsTheNudge) {
    JigsawScene scene;
    scene.SetupAndScatter(OpaquePicture(300), kSix);
    scene.Down({0, -500, 0});
    scene.Up({0, -500, 0});
    scene.Seconds(7.0);
    scene.Frame();
    const Ref<GameObject> nudged = scene.board->Nudged();
    ASSERT_NE(nudged, nullptr);
    // The nudge acts on the pivot, and the piece component sits on the pivot's first child.
    PuzzlePiece& piece = *nudged->GetTransform().GetChild(0)->GetGameObject().GetComponent<PuzzlePiece>();
    scene.Seconds(0.25);
    // Proves the shake is really under way; otherwise the checks below would pass with nothing to
    // stop.
    ASSERT_NE(nudged->GetTransform().LocalScale().x, PuzzlePiece::kRestingScale) << "mid-shake";
    scene.Down(scene.GripOf(piece));
    ASSERT_TRUE(piece.Held());
    // Long enough for a shake that survived the grab to show up as a scale other than 1.
    scene.Seconds(1.0);
    EXPECT_EQ(nudged->GetTransform().LocalScale(), Vector3::One()) << "held pieces keep scale 1";
    scene.Up(scene.GripOf(piece));
    scene.Seconds(1.0);
    EXPECT_EQ(nudged->GetTransform().LocalScale(), (Vector3{0.7f, 0.7f, 1.0f}));
}

TEST(PuzzlePieceTest, APlacedPieceLetsThePointerThroughToALoosePieceOverIt) {
    JigsawScene scene;
    scene.SetupAndScatter(OpaquePicture(300), kSix);
    PuzzlePiece& placed = *scene.Piece("TopRight");
    scene.DragAndDrop(placed, scene.PlaceOf("TopRight"));
    ASSERT_TRUE(placed.Placed());
    scene.Seconds(0.6);
    const Vector3 grip = scene.GripOf(placed);
    // Physics works in world units, a hundredth of board units, so board x = 200 is queried as 2.
    // The empty result means the placed piece no longer offers a collider at its own grip.
    EXPECT_TRUE(scene.physics.OverlapPoint(Vector2{grip.x * 0.01f, grip.y * 0.01f}).empty());
    // A loose piece dropped over it (not its own place) is grabbed there again.
    PuzzlePiece& loose = *scene.Piece("TopLeft");
    scene.DragAndDrop(loose, scene.PlaceOf("TopRight"));
    // Being dropped on another piece's place does not count as placement, so the piece stays loose
    // and can be grabbed on top of the placed one.
    EXPECT_FALSE(loose.Placed());
    scene.Down(scene.GripOf(loose));
    EXPECT_TRUE(loose.Held());
    EXPECT_TRUE(placed.Placed());
}

}  // namespace
}  // namespace quodra
