/*
 * Builds small skeletons from JSON and checks where their parts are drawn: as quads in the world,
 * as quads in a canvas, and as pixels read back from an offscreen backend. MakeSkeleton turns the
 * description and the part sizes into a template, a SkeletonAnimation poses it, and a renderer
 * component on the same object makes one quad for each visible slot. The expected corners follow
 * by hand from bone, pivot and camera. A change of pose, colour or order shows up in the next
 * draw, so the tests draw again after making one.
 */
#include "platform/anim/SkeletonRenderer.h"

#include "AnimTestSupport.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/anim/UiSkeletonRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiTestSupport.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quodra {
namespace {

using nlohmann::json;
using testing::MakeSkeleton;
using testing::PartPicture;
using testing::Quad;
using testing::Quads;

// Corners run top-left, top-right, bottom-right, bottom-left as seen in the picture itself. A
// turned part therefore starts with the corner that was its top-left before the turn, not with the
// one now topmost.
void ExpectCorners(const Quad& quad, std::array<Vector2, 4> expected, const char* what) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(quad.corners[i].x, expected[i].x, 1e-3f) << what << " corner " << i;
        EXPECT_NEAR(quad.corners[i].y, expected[i].y, 1e-3f) << what << " corner " << i;
    }
}

// One design pixel per unit, so the sizes below read as world units.
json TwoSlots() {
    // The sleeve is listed first but has the higher order, so drawing in list order would fail the
    // tests. Swing's x is added to the arm's own 100: at time 0.5 it is halfway from 0 to -200,
    // which puts the arm at 100 - 100 = 0.
    return json::parse(R"({
      "pixelsPerUnit": 1,
      "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 100, "rotation": 90}],
      "slots": [
        {"name": "sleeve", "bone": "arm", "part": "sleeve.png", "pivot": [0, 0.5], "order": 2,
         "color": [1, 0.5, 1, 1]},
        {"name": "body", "bone": "root", "part": "body.png", "order": 1}
      ],
      "animations": [{"name": "Swing", "bones": {"arm": {"translate": [{"time": 0, "x": 0}, {"time": 1, "x": -200}]}}}]
    })");
}

// A 1920x1080 screen seen by a camera at the origin, one pixel per world unit: world
// (x, y) lands on pixel (960 + x, 540 - y).
class WorldSkeletonTest : public ::testing::Test {
protected:
    WorldSkeletonTest() : render(runtime->Install<RenderSystem>()) {
        GameObject::Create("Camera")->AddComponent<Camera>()->GetTransform().SetPosition({0, 0, -10});
        skeleton = MakeSkeleton(TwoSlots(), {{"sleeve.png", {20, 10}}, {"body.png", {40, 40}}});
    }

    // Returns the animation, through which the tests reach the object's transform and its
    // renderer.
    SkeletonAnimation* MakeDrawn(int sortingOrder = 0) {
        GameObject* object = GameObject::Create("Figure");
        auto* animation = object->AddComponent<SkeletonAnimation>(skeleton);
        object->AddComponent<SkeletonRenderer>()->SetSortingOrder(sortingOrder);
        return animation;
    }

    // Renders without stepping the runtime, so the pose moves by what a test passes to Advance.
    std::vector<Quad> Draw() {
        render.Render();
        return Quads(render.Frame());
    }

    // Must stay above render: members are initialised in declaration order, and render refers to
    // the system installed in this runtime.
    testing::TestRuntime runtime;
    RenderSystem& render;
    std::shared_ptr<const AnimationTemplate> skeleton;
};

TEST_F(WorldSkeletonTest, EachSlotIsItsPartOnItsBoneBackToFrontByOrder) {
    SkeletonAnimation* figure = MakeDrawn();
    figure->GetTransform().SetPosition({-200, 100, 0});
    std::vector<Quad> quads = Draw();
    ASSERT_EQ(quads.size(), 2u);
    // The body (order 1) first: 40 x 40 centred on the object.
    ExpectCorners(quads[0], {Vector2{740, 420}, {780, 420}, {780, 460}, {740, 460}}, "body");
    // The sleeve: 20 x 10 from its left-middle pivot, on the arm 100 to the right, turned
    // a quarter turn, so it points up from (-100, 100).
    ExpectCorners(quads[1], {Vector2{855, 440}, {855, 420}, {865, 420}, {865, 440}}, "sleeve");
    // The body has index 1, second in the skeleton's list, yet its texture is in the first
    // command.
    EXPECT_EQ(render.Frame().Commands()[0].texture, skeleton->PartTexture(1).get());
    EXPECT_EQ(quads[1].uvs[0], (Vector2{0, 0}));
    EXPECT_EQ(quads[1].uvs[2], (Vector2{1, 1}));
    EXPECT_EQ(quads[1].colors[0], (Color{1, 0.5f, 1, 1}));

    // The renderer's colour multiplies the slots'; the animation moves the parts.
    figure->GetComponent<SkeletonRenderer>()->SetColor({0.5f, 1, 1, 0.5f});
    ASSERT_TRUE(figure->Play("Swing"));
    // Half of Swing takes 100 off the arm's x, so the sleeve's left edge goes from 855 to 755 and
    // its height stays.
    figure->Advance(0.5f);
    quads = Draw();
    ASSERT_EQ(quads.size(), 2u);
    // Channel by channel, (1, 0.5, 1, 1) times (0.5, 1, 1, 0.5).
    EXPECT_EQ(quads[1].colors[0], (Color{0.5f, 0.5f, 1, 0.5f}));
    ExpectCorners(quads[1], {Vector2{755, 440}, {755, 420}, {765, 420}, {765, 440}}, "swung sleeve");
}

TEST_F(WorldSkeletonTest, TheSkeletonSortsWithTheSpritesAndSkipsWhatIsOffScreen) {
    GameObject* spriteObject = GameObject::Create("Sprite");
    auto* sprite = spriteObject->AddComponent<SpriteRenderer>();
    sprite->SetSprite(Sprite(Texture::Create(4, 4, Color::White())));
    sprite->SetSortingOrder(1);
    SkeletonAnimation* figure = MakeDrawn(0);
    const Texture* spriteTexture = sprite->GetSprite()->GetTexture().get();

    std::vector<Quad> quads = Draw();
    // One quad for the sprite and two for the figure's slots.
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(render.Frame().Commands().back().texture, spriteTexture) << "sorting order 1 over 0";

    figure->GetComponent<SkeletonRenderer>()->SetSortingOrder(2);
    quads = Draw();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(render.Frame().Commands().front().texture, spriteTexture);

    // The view ends at x = 960, so both slots are outside it and the sprite's quad is the one
    // left.
    figure->GetTransform().SetPosition({5000, 0, 0});
    quads = Draw();
    EXPECT_EQ(quads.size(), 1u);
    EXPECT_EQ(figure->GetComponent<SkeletonRenderer>()->LastQuadCount(), 0);
}

TEST(UiSkeletonTest, InACanvasTheSkeletonSitsOnThePivotScaledByItsObjectAndFadedByItsGroup) {
    testing::UiWorld world;
    auto skeleton = MakeSkeleton(json::parse(R"({
      "bones": [{"name": "root"}],
      "slots": [{"name": "face", "bone": "root", "part": "face.png"}]
    })"),
                                 {{"face.png", {100, 100}}});
    GameObject* card = world.Element("Card");
    // The z scale of 0 must not make the part vanish; x and y alone give its size.
    card->GetTransform().SetLocalScale({33, 33, 0});
    card->AddComponent<SkeletonAnimation>(skeleton);
    auto* renderer = card->AddComponent<UiSkeletonRenderer>();
    card->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    EXPECT_FALSE(renderer->RaycastTarget());
    world.Box("Panel", {960, 540}, {10, 10});  // drawn after, over it

    const std::vector<Quad> quads = world.Draw();
    // The face and the Panel. Half of 33 is 16.5, so around (960, 540) the face reaches from 943.5
    // to 976.5 across.
    ASSERT_EQ(quads.size(), 2u);
    // A 100-pixel part at 100 pixels per unit is one unit: 33 canvas units here.
    ExpectCorners(quads[0], {Vector2{943.5f, 523.5f}, {976.5f, 523.5f}, {976.5f, 556.5f}, {943.5f, 556.5f}}, "face");
    EXPECT_FLOAT_EQ(quads[0].colors[0].a, 0.5f);
    EXPECT_EQ(renderer->LastQuadCount(), 1);
}

// A channel may be off by two steps of 255, which leaves room for rounding; alpha is not compared.
void ExpectColor(const Texture& frame, int x, int y, Color expected, const char* what) {
    const Color got = frame.GetPixel(x, y);
    const float tolerance = 2.5f / 255.0f;
    EXPECT_TRUE(std::abs(got.r - expected.r) <= tolerance && std::abs(got.g - expected.g) <= tolerance &&
                std::abs(got.b - expected.b) <= tolerance)
        << what << " at (" << x << ", " << y << "): got " << got.r * 255 << " " << got.g * 255 << " " << got.b * 255;
}

TEST(SkeletonPixelTest, TheBackendShowsThePartsWhereTheBonesPutThem) {
    testing::ScreenScope screen(320, 240);
    testing::TestRuntime runtime;
    std::unique_ptr<RenderBackend> backend = RenderBackend::Offscreen(320, 240);
    ASSERT_TRUE(backend);
    runtime->Install<RenderSystem>(backend.get());
    Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    // This is half the view's height: 2 x 120 units over 240 pixels.
    camera->SetOrthographicSize(120.0f);  // one pixel per unit
    camera->SetBackgroundColor({0, 0, 1, 1});
    camera->GetTransform().SetPosition({0, 0, -10});
    // The sleeve's tint halves green alone, and pure red has none, so the sleeve still comes out
    // red.
    auto skeleton =
        MakeSkeleton(TwoSlots(), {{"sleeve.png", {20, 10, {1, 0, 0, 1}}}, {"body.png", {40, 40, {0, 1, 0, 1}}}});
    GameObject* object = GameObject::Create("Figure");
    SkeletonAnimation* figure = object->AddComponent<SkeletonAnimation>(skeleton);
    object->AddComponent<SkeletonRenderer>();
    runtime.Step();

    // (0, 0) is the bottom-left pixel: world (x, y) is pixel (160 + x, 120 + y).
    std::shared_ptr<Texture> frame = backend->ReadFrame();
    ASSERT_TRUE(frame);
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    ExpectColor(*frame, 160, 120, green, "the body");
    // World (100, 10). The sleeve covers x 95 to 105 and y 0 to 20, so the next two points, at
    // (110, 10) and (100, -3), lie just outside it.
    ExpectColor(*frame, 260, 130, red, "the sleeve, pointing up from the arm");
    ExpectColor(*frame, 270, 130, blue, "beside it");
    ExpectColor(*frame, 260, 117, blue, "below it");

    ASSERT_TRUE(figure->Play("Swing"));
    // At time 1 the whole -200 applies: the arm stands at 100 - 200 = -100, which is pixel 60.
    figure->Advance(1.0f);
    runtime.Step();
    frame = backend->ReadFrame();
    ExpectColor(*frame, 60, 130, red, "swung to the left");
    ExpectColor(*frame, 260, 130, blue, "gone from the right");
}

}  // namespace
}  // namespace quodra
