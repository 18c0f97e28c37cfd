/*
 * Follows the painting mission on a scratch scene from Setup through the intro shake, the painting
 * and the end shake to its end event, and checks that a Reset breaks it off cleanly at several
 * moments. The tests call Reset before Setup and then step the scene in frames of 0.125 s, so
 * waits are written as frame counts. Strokes go in through the scene's pointer helpers, and
 * results are read from its counters areaEnded and missionEnded and from the state of its objects.
 */
#include "gameplay/MissionTwo.h"

#include "ScratchScene.h"
#include "platform/render/Sprite.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

using testing::LevelWith;
using testing::ScratchScene;
using testing::WhitePicture;

// The intro shake lasts 0.6 s: five frames of 0.125 s.
constexpr int kIntroFrames = 5;

// The surface is a one-pixel quad scaled by the picture's size in pixels.
constexpr Vector3 kSurfaceScale{100, 100, 1};

std::shared_ptr<Texture> AllOpaque() { return WhitePicture(100, 100, [](int, int) { return true; }); }

// Covers the whole 100x100 surface with a 10-unit brush, row by row.
void PaintEverything(ScratchScene& scene) {
    // Rows lie 6 apart, less than the 10-unit brush, so neighbouring rows overlap and leave no
    // gap. The loop stops once areaEnded is raised, because the painting area is switched off by
    // then; otherwise y would run from 0 to 96 in 17 rows.
    for (float y = 0; y <= 100 && scene.areaEnded == 0; y += 6) {
        std::vector<Vector2> path;
        for (float x = 0; x <= 100; x += 10) path.push_back(ScratchScene::AtPixel(x, y));
        scene.Stroke(path);
    }
}

TEST(MissionTwoTest, SetupShowsTheWhitePictureShakesItThenShowsTheColouredOneUntintedAndStartsPainting) {
    ScratchScene scene;
    scene.mission->Reset();
    auto white = AllOpaque();
    const std::shared_ptr<const LevelContent> level = LevelWith(white);
    // Size 7 and x = 30 differ from the 50 and 0 expected after the intro, so those later checks
    // can pass only if the mission sets the camera itself.
    scene.renderCamera->SetOrthographicSize(7.0f);
    scene.renderCamera->GetTransform().SetPosition({30, 0, -10});
    scene.mission->Setup(level);
    EXPECT_TRUE(scene.surface->GetGameObject().ActiveSelf());
    EXPECT_EQ(scene.surface->GetMaterial()->GetTexture(Material::kMainTex), white);
    EXPECT_EQ(scene.back->GetSprite(), level->ColorImage());
    EXPECT_EQ(scene.back->GetColor(), Color::White());
    EXPECT_FALSE(scene.back->GetGameObject().ActiveSelf());
    EXPECT_EQ(scene.extra->GetSprite(), level->DecorationImage());
    EXPECT_TRUE(scene.extra->GetGameObject().ActiveSelf());

    // No painting during the intro.
    scene.Down(ScratchScene::AtPixel(50, 50));
    EXPECT_EQ(scene.area->CurrentStroke(), nullptr);
    scene.Up(ScratchScene::AtPixel(50, 50));
    EXPECT_NE(scene.surface->GetTransform().LocalScale(), kSurfaceScale) << "shaking";

    scene.Frame(kIntroFrames);
    // The surface covers the white picture, and the render camera sees exactly the surface.
    EXPECT_EQ(scene.surface->GetTransform().LocalScale(), kSurfaceScale);
    // The quad size times the scale of 100 has to give the picture's 100 pixels, so one unit is
    // one pixel. An orthographic size is half the visible height, which makes it 50 here.
    const Vector2 size = level->WhiteImage()->Size();
    EXPECT_FLOAT_EQ(scene.surface->QuadSize().x * kSurfaceScale.x, size.x);
    EXPECT_FLOAT_EQ(scene.surface->QuadSize().y * kSurfaceScale.y, size.y);
    EXPECT_FLOAT_EQ(scene.renderCamera->OrthographicSize(), size.y / 2);
    EXPECT_EQ(scene.renderCamera->GetTransform().Position(), (Vector3{0, 0, -10}));
    EXPECT_TRUE(scene.back->GetGameObject().ActiveSelf());
    EXPECT_TRUE(scene.area->GetGameObject().ActiveSelf());
    EXPECT_TRUE(scene.area->IsSetUp());
    EXPECT_EQ(scene.area->SplatTex(), white);
}

TEST(MissionTwoTest, APaintedPictureHidesTheSurfaceShakesTheColouredPictureAndThenEnds) {
    ScratchScene scene;
    scene.mission->Reset();
    scene.mission->Setup(LevelWith(AllOpaque()));
    scene.Frame(kIntroFrames);
    PaintEverything(scene);
    ASSERT_EQ(scene.areaEnded, 1);
    EXPECT_FALSE(scene.area->GetGameObject().ActiveSelf());
    EXPECT_FALSE(scene.surface->GetGameObject().ActiveSelf());
    EXPECT_EQ(scene.missionEnded, 0) << "the coloured picture shakes first";
    // Seven frames are 0.875 s and two more make 1.125 s, so the end event has to fall between
    // those two times.
    scene.Frame(7);
    EXPECT_EQ(scene.missionEnded, 0);
    scene.Frame(2);
    EXPECT_EQ(scene.missionEnded, 1);
    EXPECT_EQ(scene.back->GetTransform().LocalScale(), (Vector3{1, 1, 1}));
}

// The state is checked straight after Reset and again much later, so that a leftover timer or
// tween would have had time to show itself.
TEST(MissionTwoTest, ResetMidMissionLeavesNothingRunning) {
    struct Case {
        const char* when;
        std::function<void(ScratchScene&)> reach;
    };
    const Case cases[] = {
        {"during the intro shake", [](ScratchScene& s) { s.Frame(2); }},
        {"with a finger painting",
         [](ScratchScene& s) {
             s.Frame(kIntroFrames);
             s.Down(ScratchScene::AtPixel(20, 20));
             s.Move(ScratchScene::AtPixel(40, 20));
             // A failed ASSERT returns only from this lambda, so the loop body would still go on
             // to the reset checks.
             ASSERT_TRUE(s.BrushSoundPlaying());
         }},
        {"while the pen hint slides",
         [](ScratchScene& s) {
             // 44 frames after the intro are 5.5 s without a touch, a moment when the pen hint is
             // on screen.
             s.Frame(kIntroFrames + 44);
             ASSERT_TRUE(s.pen->GetGameObject().ActiveSelf());
         }},
        {"during the end shake",
         [](ScratchScene& s) {
             s.Frame(kIntroFrames);
             PaintEverything(s);
             ASSERT_EQ(s.areaEnded, 1);
             s.Frame(2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        ScratchScene scene;
        scene.mission->Reset();
        scene.mission->Setup(LevelWith(AllOpaque()));
        c.reach(scene);
        scene.mission->Reset();
        EXPECT_FALSE(scene.BrushSoundPlaying());
        EXPECT_EQ(scene.area->CurrentStroke(), nullptr);
        EXPECT_FALSE(scene.pen->GetGameObject().ActiveSelf());
        EXPECT_EQ(scene.extra->GetSprite(), nullptr);
        // Ten seconds on, with the finger lifted: nothing comes back to life.
        scene.Up(ScratchScene::AtPixel(40, 20));
        scene.Frame(80);
        EXPECT_EQ(scene.missionEnded, 0);
        EXPECT_FALSE(scene.area->IsSetUp());
        EXPECT_FALSE(scene.area->GetGameObject().ActiveSelf());
        EXPECT_FALSE(scene.surface->GetGameObject().ActiveSelf());
        EXPECT_FALSE(scene.pen->GetGameObject().ActiveSelf());
        // The pen has to be back at its resting place even when the reset caught it in the middle
        // of its slide.
        EXPECT_EQ(scene.pen->GetTransform().LocalPosition(), (Vector3{0, 170, -5}));
        EXPECT_EQ(scene.LiveStrokes(), 0);
        EXPECT_EQ(scene.PaintedMaskPixels(), 0);
        EXPECT_EQ(scene.surface->GetTransform().LocalScale(), kSurfaceScale);
        EXPECT_EQ(scene.back->GetTransform().LocalScale(), (Vector3{1, 1, 1}));
    }
}

}  // namespace
}  // namespace quodra
