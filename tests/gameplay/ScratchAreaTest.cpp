#include "gameplay/ScratchArea.h"

#include "ScratchScene.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

using testing::ScratchScene;
using testing::WhitePicture;

// Ten opaque pixels on row 50, at x = 5, 15, ... 95; a 10-unit brush covers one of them
// per touch of its centre, and never two rows apart by 20 or more.
std::shared_ptr<Texture> TenDots() {
    return WhitePicture(100, 100, [](int x, int y) { return y == 50 && x % 10 == 5; });
}

std::vector<Vector2> Across(float fromX, float toX, float y, float step = 5.0f) {
    std::vector<Vector2> path;
    for (float x = fromX; x <= toX; x += step) path.push_back(ScratchScene::AtPixel(x, y));
    return path;
}

TEST(ScratchAreaTest, ExactlyNinetyPercentDoesNotEndTheMissionTheNextReleasePastItDoes) {
    ScratchScene scene;
    scene.SetupArea(TenDots());
    scene.Stroke(Across(5, 85, 50));
    EXPECT_EQ(scene.check->PaintedPixels(), 9);
    EXPECT_EQ(scene.check->NonTransparentPixels(), 10);
    EXPECT_EQ(scene.areaEnded, 0) << "9 of 10 is exactly 90 %";

    // Held over the last dot: painted in the mask, but only a release is tested.
    scene.Down(ScratchScene::AtPixel(95, 20));
    scene.Move(ScratchScene::AtPixel(95, 50));
    scene.Frame(4);
    EXPECT_EQ(scene.areaEnded, 0);
    scene.Up(ScratchScene::AtPixel(95, 50));
    EXPECT_EQ(scene.areaEnded, 1);
}

TEST(ScratchAreaTest, TheReleasePointIsInTheMaskBeforeItIsRead) {
    ScratchScene scene;
    scene.SetupArea(TenDots());
    scene.Stroke(Across(5, 85, 50));
    // Put down far from the last dot and lifted on it the next frame: only the piece
    // added at the release reaches it, in the frame the mask is read.
    scene.Down(ScratchScene::AtPixel(95, 10));
    scene.Up(ScratchScene::AtPixel(95, 50));
    EXPECT_EQ(scene.check->PaintedPixels(), 10);
    EXPECT_EQ(scene.areaEnded, 1);
}

TEST(ScratchAreaTest, StrokesOutsideThePicturesOpaqueAreaAddNothing) {
    ScratchScene scene;
    scene.SetupArea(WhitePicture(100, 100, [](int x, int) { return x < 50; }));
    struct Case {
        const char* what;
        std::vector<Vector2> path;
        bool paintsMask;
    };
    const Case cases[] = {
        {"over the clear half", Across(65, 95, 50), true},
        {"beside the surface", {{1500, 540}, {1600, 540}, {1700, 600}}, false},
    };
    for (const Case& c : cases) {
        const int before = scene.PaintedMaskPixels();
        scene.Stroke(c.path);
        EXPECT_EQ(scene.PaintedMaskPixels() > before, c.paintsMask) << c.what;
        EXPECT_EQ(scene.check->PaintedPixels(), 0) << c.what;
    }
    scene.Stroke(Across(10, 30, 50));
    EXPECT_GT(scene.check->PaintedPixels(), 0);
    EXPECT_EQ(scene.areaEnded, 0);
}

TEST(ScratchAreaTest, APressReleasedOnTheNextFrameIsAStrokeOfTwoPointsThatPaints) {
    ScratchScene scene;
    scene.SetupArea(WhitePicture(100, 100, [](int, int) { return true; }));
    scene.Down(ScratchScene::AtPixel(20, 20));
    ASSERT_NE(scene.area->CurrentStroke(), nullptr);
    LineRenderer* stroke = scene.area->CurrentStroke();
    EXPECT_EQ(stroke->PositionCount(), 1);
    EXPECT_EQ(stroke->GetPosition(0), (Vector3{-29.5f, -29.5f, -1.0f}));
    EXPECT_TRUE(scene.BrushSoundPlaying());
    scene.Up(ScratchScene::AtPixel(40, 20));
    EXPECT_EQ(scene.area->CurrentStroke(), nullptr);
    EXPECT_FALSE(scene.BrushSoundPlaying());
    ASSERT_EQ(scene.LiveStrokes(), 1);
    EXPECT_EQ(stroke->PositionCount(), 2);
    EXPECT_EQ(stroke->GetPosition(1), (Vector3{-9.5f, -29.5f, -1.0f}));
    // Painted between the two points, not only at them, and not beyond the brush.
    EXPECT_EQ(scene.area->m_renderTexture->Value(30, 20), 255);
    EXPECT_EQ(scene.area->m_renderTexture->Value(30, 30), 0);
    EXPECT_GT(scene.check->PaintedPixels(), 0);
    // The stroke goes 0.2 s later; its paint stays.
    scene.Frame(2);
    EXPECT_EQ(scene.LiveStrokes(), 0);
    EXPECT_EQ(scene.area->m_renderTexture->Value(30, 20), 255);
}

TEST(ScratchAreaTest, EveryHeldFrameAddsAPointMovedOrNot) {
    ScratchScene scene;
    scene.SetupArea(WhitePicture(100, 100, [](int, int) { return true; }));
    scene.Down(ScratchScene::AtPixel(20, 20));
    scene.Frame(2);
    scene.Move(ScratchScene::AtPixel(25, 20));
    ASSERT_NE(scene.area->CurrentStroke(), nullptr);
    EXPECT_EQ(scene.area->CurrentStroke()->PositionCount(), 4);
}

TEST(ScratchAreaTest, AConfiguredStrokeTemplateMakesEveryStrokeInsteadOfTheBrush) {
    ScratchScene scene;
    scene.area->m_lineTemplate = Template("WideStroke", [](Transform* parent) {
        GameObject* object = GameObject::Create("WideStroke", parent);
        object->SetLayer(ScratchScene::kStrokeLayer);
        object->AddComponent<LineRenderer>()->SetWidth(30.0f);
        return object;
    });
    scene.SetupArea(WhitePicture(100, 100, [](int, int) { return true; }));
    scene.Down(ScratchScene::AtPixel(50, 50));
    ASSERT_NE(scene.area->CurrentStroke(), nullptr);
    EXPECT_EQ(scene.area->CurrentStroke()->GetGameObject().Name(), "WideStroke");
    scene.Up(ScratchScene::AtPixel(50, 50));
    EXPECT_EQ(scene.area->m_renderTexture->Value(62, 50), 255) << "the template's width, not the brush's";
    EXPECT_EQ(scene.area->m_renderTexture->Value(70, 50), 0);
}

TEST(ScratchAreaTest, InputIsIgnoredUntilTheAreaIsSetUpAndAfterItIsReset) {
    ScratchScene scene;
    const auto tryToPaint = [&](const char* when) {
        scene.Down(ScratchScene::AtPixel(20, 20));
        EXPECT_EQ(scene.area->CurrentStroke(), nullptr) << when;
        EXPECT_FALSE(scene.BrushSoundPlaying()) << when;
        scene.Up(ScratchScene::AtPixel(30, 20));
        EXPECT_EQ(scene.LiveStrokes(), 0) << when;
    };
    tryToPaint("before Setup");
    // A surface without a picture does not set the area up either.
    scene.area->Setup();
    EXPECT_FALSE(scene.area->IsSetUp());
    tryToPaint("after a Setup without a picture");
    scene.SetupArea(WhitePicture(100, 100, [](int, int) { return true; }));
    scene.area->Reset();
    tryToPaint("after Reset");
}

// Frames until the pen's visibility is `shown`, at most `limit`; -1 if it never is.
int FramesUntilPen(ScratchScene& scene, bool shown, int limit = 200) {
    for (int frame = 1; frame <= limit; ++frame) {
        scene.Frame();
        if (scene.pen->GetGameObject().ActiveSelf() == shown) return frame;
    }
    return -1;
}

TEST(ScratchAreaTest, ThePenHintComesAfterFiveIdleSecondsAndEveryFiveSecondsAfterItEnds) {
    ScratchScene scene;
    scene.SetupArea(TenDots());
    // 40 frames make exactly 5 s, which is not yet more than 5 s.
    EXPECT_EQ(FramesUntilPen(scene, true), 41);
    scene.Frame(3);
    EXPECT_NE(scene.pen->GetTransform().LocalPosition().x, 0.0f) << "the pen slides";
    // 0.2 s still, then 0.4 + 0.4 + 0.3 s of slides: 1.3 s in all.
    const int hidden = FramesUntilPen(scene, false) + 3;
    EXPECT_EQ(hidden, 11);
    EXPECT_EQ(scene.pen->GetTransform().LocalPosition(), (Vector3{0, 170, -5}));
    EXPECT_EQ(FramesUntilPen(scene, true), 41);

    // A touch restarts the wait.
    FramesUntilPen(scene, false);
    scene.Frame(30);
    scene.Down(ScratchScene::AtPixel(95, 95));
    scene.Frame(20);
    scene.Up(ScratchScene::AtPixel(95, 95));
    EXPECT_EQ(FramesUntilPen(scene, true), 41);
}

TEST(ScratchAreaTest, AStrokeLeftFromTheLastLevelIsForgotten) {
    ScratchScene scene;
    scene.SetupArea(WhitePicture(100, 100, [](int, int) { return true; }));
    scene.Down(ScratchScene::AtPixel(20, 20));
    scene.Move(ScratchScene::AtPixel(30, 20));
    // The mission ends under the finger, which is lifted while the area is hidden.
    scene.area->GetGameObject().SetActive(false);
    scene.Up(ScratchScene::AtPixel(40, 20));
    scene.area->GetGameObject().SetActive(true);
    scene.SetupArea(TenDots());
    scene.Frame(2);
    EXPECT_EQ(scene.area->CurrentStroke(), nullptr);
    EXPECT_EQ(scene.LiveStrokes(), 0);
    EXPECT_EQ(scene.PaintedMaskPixels(), 0) << "nothing of the old stroke is drawn into the new mask";
}

TEST(ScratchAreaTest, APictureOfAnotherSizeGetsANewMaskAndCopyAttachedToCameraAndMaterial) {
    ScratchScene scene;
    scene.SetupArea(TenDots());
    const std::shared_ptr<RenderTexture> first = scene.area->m_renderTexture;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Width(), 100);
    scene.area->Reset();
    // Same size: the same mask again.
    scene.SetupArea(TenDots());
    EXPECT_EQ(scene.area->m_renderTexture, first);

    // 64x32 with one opaque pixel under the middle of the surface.
    scene.area->Reset();
    scene.SetupArea(WhitePicture(64, 32, [](int x, int y) { return x == 32 && y == 16; }));
    const std::shared_ptr<RenderTexture>& mask = scene.area->m_renderTexture;
    ASSERT_NE(mask, first);
    EXPECT_EQ(mask->Width(), 64);
    EXPECT_EQ(mask->Height(), 32);
    EXPECT_EQ(scene.renderCamera->TargetTexture(), mask);
    EXPECT_EQ(scene.surface->GetMaterial()->GetRenderTexture(Material::kSplatTex), mask);
    ASSERT_NE(scene.area->m_texture, nullptr);
    EXPECT_EQ(scene.area->m_texture->Width(), 64);
    EXPECT_EQ(scene.area->m_texture->Height(), 32);
    scene.Stroke({{960, 540}, {960, 540}});
    EXPECT_EQ(scene.check->PaintedPixels(), 1);
    EXPECT_EQ(scene.areaEnded, 1);
}

}  // namespace
}  // namespace quodra
