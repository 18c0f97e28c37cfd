/*
 * Checks the geometry of a box collider: the size it starts with, a formula that fits it to part
 * of a sprite, and the world bounds it reports. Each test builds its own PhysicsScene, gives an
 * object the sprite or transform of its case, and compares the collider's size, offset or bounds.
 * The fitting tests also ask the physics world through point queries or a logged trigger spot, so
 * what the collider reports and what the world finds must agree. Sprites have one pixel a unit
 * unless a case says otherwise, so pixel columns can be read as local units.
 */
#include "platform/physics/BoxCollider2D.h"

#include "PhysicsTestSupport.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace quodra {
namespace {

using testing::PhysicsScene;

// The tolerance is absolute and per axis, wide enough for float rounding after a rotation and for
// expected values written to four decimals, such as 70.7107 for 50 times the root of 2.
void ExpectNear(Vector2 actual, Vector2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// The pivot is a fraction of the sprite: {1, 1} puts the object's origin at the top-right corner,
// so the pixels lie at negative local coordinates.
std::shared_ptr<Sprite> MakeSprite(int width, int height, Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 1.0f) {
    auto texture = Texture::Create(width, height, Color::White());
    return Sprite::Create(texture, TextureRect::Whole(texture), pivot, pixelsPerUnit);
}

// ---------------------------------------------------------------- the first size

struct FirstSizeCase {
    const char* name;
    // Builds the whole case and returns the finished box, because the order of adding, waking and
    // changing the sprite is what the cases differ in.
    std::function<BoxCollider2D*(GameObject&)> add;
    Vector2 expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages; without
// it the struct would be shown as raw bytes.
void PrintTo(const FirstSizeCase& c, std::ostream* os) { *os << c.name; }

class FirstSizeTest : public ::testing::TestWithParam<FirstSizeCase> {};

// The offset must stay zero whatever the sprite's pivot. In the first case the pivot is the
// top-right corner, so the box is centred on that corner and not on the picture, which is the
// state the fitting formula further down starts from.
TEST_P(FirstSizeTest, ANewBoxStartsAtItsSpritesSize) {
    const FirstSizeCase& c = GetParam();
    PhysicsScene s;
    GameObject* object = GameObject::Create("Piece");
    BoxCollider2D* box = c.add(*object);
    EXPECT_EQ(box->Size(), c.expected);
    EXPECT_EQ(box->Offset(), (Vector2{0, 0}));
}

// Returns the renderer so that a case can give it another sprite after the collider has been
// added.
SpriteRenderer* AddSprite(GameObject& object, std::shared_ptr<Sprite> sprite) {
    SpriteRenderer* renderer = object.AddComponent<SpriteRenderer>();
    renderer->SetSprite(std::move(sprite));
    return renderer;
}

INSTANTIATE_TEST_SUITE_P(
    Objects, FirstSizeTest,
    ::testing::Values(
        FirstSizeCase{"OnePixelAUnit",
                      [](GameObject& o) {
                          AddSprite(o, MakeSprite(300, 200, {1.0f, 1.0f}));
                          return o.AddComponent<BoxCollider2D>();
                      },
                      {300, 200}},
        FirstSizeCase{"TwoPixelsAUnit",
                      [](GameObject& o) {
                          // 300 x 200 pixels at 2 pixels a unit make a box of 150 x 100 units.
                          AddSprite(o, MakeSprite(300, 200, {0.5f, 0.5f}, 2.0f));
                          return o.AddComponent<BoxCollider2D>();
                      },
                      {150, 100}},
        FirstSizeCase{"NoRenderer", [](GameObject& o) { return o.AddComponent<BoxCollider2D>(); }, {100, 100}},
        FirstSizeCase{"RendererWithoutSprite",
                      [](GameObject& o) {
                          // A renderer with nothing to show counts like no renderer at all: both
                          // cases end at 100 x 100.
                          o.AddComponent<SpriteRenderer>();
                          return o.AddComponent<BoxCollider2D>();
                      },
                      {100, 100}},
        // Woken with the sprite it had then; a later sprite does not resize it.
        FirstSizeCase{"SpriteChangedAfterwards",
                      [](GameObject& o) {
                          SpriteRenderer* renderer = AddSprite(o, MakeSprite(64, 32));
                          BoxCollider2D* box = o.AddComponent<BoxCollider2D>();
                          renderer->SetSprite(MakeSprite(10, 10));
                          return box;
                      },
                      {64, 32}},
        // Not yet woken, it reads the sprite it will wake with.
        FirstSizeCase{"InactiveObject",
                      [](GameObject& o) {
                          o.SetActive(false);
                          SpriteRenderer* renderer = AddSprite(o, MakeSprite(64, 32));
                          BoxCollider2D* box = o.AddComponent<BoxCollider2D>();
                          renderer->SetSprite(MakeSprite(40, 20));
                          o.SetActive(true);
                          return box;
                      },
                      {40, 20}},
        FirstSizeCase{"SetBeforeWaking",
                      [](GameObject& o) {
                          o.SetActive(false);
                          AddSprite(o, MakeSprite(64, 32));
                          BoxCollider2D* box = o.AddComponent<BoxCollider2D>();
                          // A size set by hand before waking has to survive it; if waking still
                          // read the sprite, the result would be 64 x 32.
                          box->SetSize({5, 6});
                          o.SetActive(true);
                          return box;
                      },
                      {5, 6}}),
    [](const ::testing::TestParamInfo<FirstSizeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the jigsaw piece's fit

// A piece's rectangle of w x h pixels with its sprite pivot at the top-right corner, its
// opaque pixels spanning columns shortest..longest and rows shortest..longest. The piece
// fits its box from the box's first size S0: S1 = extents, offset = -(S1 / 2 + (S0 - longest)).
struct FitCase {
    int width, height;
    // Shortest and longest are pixel indices, so an opaque row of 512 pixels runs 0..511 and gives
    // an extent of 511, one less than the width.
    float columnShortest, columnLongest;
    float rowShortest, rowLongest;
    float pivotScale;  // of the parent the piece hangs under
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " columns " << c.columnShortest << ".." << c.columnLongest << " rows "
        << c.rowShortest << ".." << c.rowLongest << " scale " << c.pivotScale;
}

class PieceFitTest : public ::testing::TestWithParam<FitCase> {};

// Traced for columns 20..480 of a 512-wide sprite: S1 is 460 and the offset -(230 + 32) = -262.
// The sprite's left edge is at -512 and the opaque middle 250 further right, which is -262 as
// well. For rows 10..300 of 341 both ways give -186.
TEST_P(PieceFitTest, TheOffsetFormulaCentresTheBoxOnTheOpaqueArea) {
    const FitCase& c = GetParam();
    PhysicsScene s;
    GameObject* pivot = GameObject::Create("TopRight_PP");
    pivot->GetTransform().SetPosition({-120, 80, 0});
    pivot->GetTransform().SetLocalScale({c.pivotScale, c.pivotScale, 1.0f});
    GameObject* piece = GameObject::Create("TopRight", &pivot->GetTransform());
    piece->GetTransform().SetLocalPosition({35, -20, 1});
    auto sprite = MakeSprite(c.width, c.height, {1.0f, 1.0f});
    AddSprite(*piece, sprite);

    BoxCollider2D* box = piece->AddComponent<BoxCollider2D>();
    // Has to be read before SetSize below, because the formula needs the distance from the
    // sprite's full size to its last opaque column and row.
    const Vector2 s0 = box->Size();
    const Vector2 s1{c.columnLongest - c.columnShortest, c.rowLongest - c.rowShortest};
    box->SetSize(s1);
    box->SetOffset({-(s1.x * 0.5f + (s0.x - c.columnLongest)), -(s1.y * 0.5f + (s0.y - c.rowLongest))});

    // Pixel columns count from the sprite's left edge, rows from its bottom.
    const Vector2 opaqueMiddle = sprite->Min() + Vector2{(c.columnShortest + c.columnLongest) * 0.5f,
                                                          (c.rowShortest + c.rowLongest) * 0.5f};
    // Goes through the piece's transform, so the parent's place and scale count too. At scale 0.7
    // the middle (-262, -186) lands at x = -120 + 0.7 * (35 - 262) = -278.9 and y = 80 + 0.7 *
    // (-20 - 186) = -64.2.
    const Vector3 expected = piece->GetTransform().TransformPoint(opaqueMiddle);
    const Bounds2D bounds = box->Bounds();
    ExpectNear(bounds.Center().XY(), expected.XY(), "centre");
    ExpectNear(bounds.Size(), s1 * c.pivotScale, "size");
    EXPECT_FLOAT_EQ(bounds.Center().z, piece->GetTransform().Position().z);

    // The physics agrees: the opaque middle is under the pointer, the transparent corner is not.
    EXPECT_EQ(s.world.OverlapPoint(expected.XY()).size(), 1u);
    // The centre of the sprite's bottom-left pixel. It is checked just for pieces with a
    // transparent margin both at the left and at the bottom, the second and fourth cases; in the
    // others the first opaque column or row is 0.
    const Vector3 corner = piece->GetTransform().TransformPoint(sprite->Min() + Vector2{0.5f, 0.5f});
    if (c.columnShortest > 1 && c.rowShortest > 1) EXPECT_TRUE(s.world.OverlapPoint(corner.XY()).empty());
}

INSTANTIATE_TEST_SUITE_P(Pieces, PieceFitTest,
                         ::testing::Values(FitCase{512, 341, 0, 511, 0, 340, 1.0f},  // opaque throughout
                                           FitCase{512, 341, 20, 480, 10, 300, 1.0f},
                                           FitCase{341, 512, 100, 340, 0, 400, 1.0f},
                                           FitCase{512, 341, 20, 480, 10, 300, 0.7f}));

// With no opaque pixel the smallest index stays at the largest float and the largest at 0, so the
// extents come out hugely negative. Such a box must count as having no area and take part in
// neither triggers nor queries.
TEST(PieceFitTest, AFullyTransparentPieceGivesABoxThatTouchesNothing) {
    PhysicsScene s;
    GameObject* piece = GameObject::Create("BigTop");
    AddSprite(*piece, MakeSprite(512, 341, {1.0f, 1.0f}));
    BoxCollider2D* box = piece->AddComponent<BoxCollider2D>();
    // The extents never widened from their starting values.
    const float shortest = 3.4028235e38f;
    const float longest = 0.0f;
    const Vector2 s1{longest - shortest, longest - shortest};
    box->SetSize(s1);
    box->SetOffset({-(s1.x * 0.5f + (box->Size().x - longest)), -(s1.y * 0.5f + (box->Size().y - longest))});
    EXPECT_FALSE(box->HasArea());
    // Spans -500..500 on both axes and so covers most of the sprite's area. Logging the spot alone
    // is enough, since a pair with the piece would write a line from the spot's side.
    BoxCollider2D* spot = s.Spot("BigTop", {0, 0}, {1000, 1000});
    s.Log(spot);
    s.Step();
    EXPECT_TRUE(s.Take().empty());
    // About the middle of the sprite. The point is inside the spot too, so the empty answer also
    // relies on point queries leaving triggers out.
    EXPECT_TRUE(s.world.OverlapPoint({-256, -170}).empty());
}

// ---------------------------------------------------------------- bounds

struct BoundsCase {
    const char* name;
    Vector3 position;
    // Degrees, counter-clockwise: the quarter turn carries the offset {20, 0} to a centre at (0,
    // 20).
    float rotation;
    // Given to the parent, not to the box's own object, so the bounds must follow the whole chain
    // of transforms.
    Vector2 scale;
    Vector2 size;
    Vector2 offset;
    Vector2 min;
    Vector2 max;
};

void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

class BoundsTest : public ::testing::TestWithParam<BoundsCase> {};

// Bounds are axis-aligned in world space, so a turned box gets the smallest upright rectangle
// around it, and z is the object's own.
TEST_P(BoundsTest, BoundsAreTheWorldBoxAroundTheCollider) {
    const BoundsCase& c = GetParam();
    PhysicsScene s;
    GameObject* parent = GameObject::Create("Parent");
    parent->GetTransform().SetLocalScale({c.scale.x, c.scale.y, 1.0f});
    GameObject* object = GameObject::Create("Box", &parent->GetTransform());
    object->GetTransform().SetPosition(c.position);
    object->GetTransform().SetRotation(c.rotation);
    BoxCollider2D* box = object->AddComponent<BoxCollider2D>();
    box->SetSize(c.size);
    box->SetOffset(c.offset);
    const Bounds2D bounds = box->Bounds();
    ExpectNear(bounds.min, c.min, "min");
    ExpectNear(bounds.max, c.max, "max");
    EXPECT_FLOAT_EQ(bounds.z, c.position.z);
}

// ScaledParent: half sizes 50 become 100 and 25, the offset {10, 10} becomes {20, 5}, hence
// -80..120 and -20..30. Mirrored: the offset flips to -10 and min must still be the smaller side,
// -60..40. EighthTurn: a 100 square on its corner reaches half its diagonal, 70.7107, each way.
INSTANTIATE_TEST_SUITE_P(
    Placements, BoundsTest,
    ::testing::Values(BoundsCase{"Plain", {10, 20, 3}, 0, {1, 1}, {100, 50}, {0, 0}, {-40, -5}, {60, 45}},
                      BoundsCase{"Offset", {10, 20, 3}, 0, {1, 1}, {100, 50}, {-50, 25}, {-90, 20}, {10, 70}},
                      BoundsCase{"ScaledParent", {0, 0, 0}, 0, {2, 0.5f}, {100, 100}, {10, 10}, {-80, -20}, {120, 30}},
                      BoundsCase{"Mirrored", {0, 0, 0}, 0, {-1, 1}, {100, 100}, {10, 0}, {-60, -50}, {40, 50}},
                      BoundsCase{"QuarterTurn", {0, 0, 0}, 90, {1, 1}, {100, 50}, {20, 0}, {-25, -30}, {25, 70}},
                      BoundsCase{"EighthTurn", {0, 0, 0}, 45, {1, 1}, {100, 100}, {0, 0}, {-70.7107f, -70.7107f},
                                 {70.7107f, 70.7107f}}),
    [](const ::testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quodra
