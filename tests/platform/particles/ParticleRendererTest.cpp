/*
 * Checks where particle quads land on the screen and what they look like, once for particles seen
 * by a camera and once for particles on a UI canvas. Each fixture builds a small scene, the tests
 * place particles by hand or emit them, and a draw turns the frame into quads whose pixel corners,
 * colours and textures are compared. The world tests draw without stepping the runtime, so
 * particles keep the age they were given. In both fixtures the system and its renderer sit on the
 * same object.
 */
#include "platform/particles/ParticleRenderer.h"

#include "ParticleTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/particles/SparkleTexture.h"
#include "platform/particles/UiParticleRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiTestSupport.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

using testing::MakeSystem;
using testing::ParticleAt;
using testing::QuietSettings;
using testing::Quad;
using testing::Quads;

// Corners are compared by index, starting at the picture's top-left and going clockwise for an
// unturned quad. The tolerance is a thousandth of a pixel, and EXPECT rather than ASSERT lets a
// failure report all four corners at once.
void ExpectCorners(const Quad& quad, std::array<Vector2, 4> expected, const char* what) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(quad.corners[i].x, expected[i].x, 1e-3f) << what << " corner " << i;
        EXPECT_NEAR(quad.corners[i].y, expected[i].y, 1e-3f) << what << " corner " << i;
    }
}

// A 1920x1080 screen seen by a camera at the origin, one pixel per world unit: world
// (x, y) lands on pixel (960 + x, 540 - y).
class WorldParticlesTest : public ::testing::Test {
protected:
    // The reference is bound to the system installed in runtime, so runtime has to be declared
    // before render: members are built in declaration order.
    WorldParticlesTest() : render(runtime->Install<RenderSystem>()) {
        GameObject::Create("Camera")->AddComponent<Camera>()->GetTransform().SetPosition({0, 0, -10});
    }

    // Puts the renderer on the system's own object, which is why tests can reach it later with
    // GetComponent on the returned system.
    ParticleSystem* MakeDrawn(ParticleSettings s, int sortingOrder = 0) {
        ParticleSystem* system = MakeSystem(std::move(s));
        system->GetGameObject().AddComponent<ParticleRenderer>()->SetSortingOrder(sortingOrder);
        return system;
    }

    // Renders the scene as it stands and reads the quads back from the finished frame. No time
    // passes here.
    std::vector<Quad> Draw() {
        render.Render();
        return Quads(render.Frame());
    }

    testing::TestRuntime runtime;
    RenderSystem& render;
};

// A particle at the object's origin shows up at pixel (960 + 100, 540 - 50) = (1060, 490). With
// size 20 it reaches 10 pixels to each side, giving 1050 to 1070 across and 480 to 500 down.
TEST_F(WorldParticlesTest, EachParticleIsAQuadOfItsSizeWhereTheCameraSeesIt) {
    ParticleSystem* system = MakeDrawn(QuietSettings());
    system->GetTransform().SetPosition({100, 50, 0});
    Particle p = ParticleAt({0, 0, 0});
    p.startSize = 20.0f;
    p.startColor = {1, 0.5f, 0, 1};
    system->SetParticles(std::array{p});
    std::vector<Quad> quads = Draw();
    ASSERT_EQ(quads.size(), 1u);
    ExpectCorners(quads[0], {Vector2{1050, 480}, {1070, 480}, {1070, 500}, {1050, 500}}, "unit scale");
    EXPECT_EQ(quads[0].colors[0], p.startColor);
    // Corner 0 takes the picture's (0, 0) and corner 2, diagonally opposite, takes (1, 1). A
    // flipped picture would swap these.
    EXPECT_EQ(quads[0].uvs[0], (Vector2{0, 0}));
    EXPECT_EQ(quads[0].uvs[2], (Vector2{1, 1}));
    EXPECT_EQ(render.Frame().Commands()[0].texture, SparkleTexture::Get().get());

    // Local particles take on the object's scale.
    system->GetTransform().SetLocalScale({2, 2, 1});
    // Scale 2 makes the quad 40 across around the same centre, so x runs from 1040 to 1080. The
    // centre stays because the particle sits at the local origin.
    quads = Draw();
    ASSERT_EQ(quads.size(), 1u);
    ExpectCorners(quads[0], {Vector2{1040, 470}, {1080, 470}, {1080, 510}, {1040, 510}}, "scale 2");
}

// Corners keep belonging to the picture, not to the screen: around the centre (960, 540), corner 0
// moves from (950, 530) to (950, 550), and the old top-right corner takes its place.
TEST_F(WorldParticlesTest, RotationTurnsTheQuadCounterClockwise) {
    ParticleSystem* system = MakeDrawn(QuietSettings());
    Particle p = ParticleAt({0, 0, 0});
    p.startSize = 20.0f;
    p.rotation = 90.0f;
    system->SetParticles(std::array{p});
    const std::vector<Quad> quads = Draw();
    ASSERT_EQ(quads.size(), 1u);
    // The picture's top-left corner turns to the bottom-left.
    ExpectCorners(quads[0], {Vector2{950, 550}, {950, 530}, {970, 530}, {970, 550}}, "turned");
}

// At half its life a particle has size 40 * 0.5 = 20 and the gradient colour (1, 0.5, 0.5, 0.5).
// The renderer's tint then halves the alpha again, 0.5 * 0.5 = 0.25. The newborn one keeps size 40
// and gets its alpha of 0.5 from the tint alone.
TEST_F(WorldParticlesTest, SizeCurveColourGradientAndTintApplyAtTheParticlesAge) {
    ParticleSettings s = QuietSettings();
    s.sizeOverLifetime.AddKey(0.0f, 1.0f);
    s.sizeOverLifetime.AddKey(1.0f, 0.0f);
    s.colorOverLifetime.AddKey(0.0f, Color::White());
    s.colorOverLifetime.AddKey(1.0f, Color{1, 0, 0, 0});
    ParticleSystem* system = MakeDrawn(s);
    system->GetComponent<ParticleRenderer>()->SetColor({1, 1, 1, 0.5f});
    Particle young = ParticleAt({-100, 0, 0}, 0.0f);
    Particle halfway = ParticleAt({100, 0, 0}, 0.5f);
    // Both start at the same size, so a difference in the drawn widths can only come from the
    // curve.
    young.startSize = halfway.startSize = 40.0f;
    system->SetParticles(std::array{young, halfway});
    const std::vector<Quad> quads = Draw();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_NEAR(quads[0].corners[1].x - quads[0].corners[0].x, 40.0f, 1e-3f);
    EXPECT_NEAR(quads[1].corners[1].x - quads[1].corners[0].x, 20.0f, 1e-3f);
    EXPECT_EQ(quads[0].colors[0], (Color{1, 1, 1, 0.5f}));
    const Color mid = quads[1].colors[0];
    EXPECT_FLOAT_EQ(mid.r, 1.0f);
    EXPECT_FLOAT_EQ(mid.g, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 0.25f);
}

// Objects are created in the reverse of the expected draw order (10, then 5, then 0), so the check
// cannot pass by creation order alone.
TEST_F(WorldParticlesTest, ParticlesSortWithSpritesByTheirOrder) {
    // The two textures look alike on purpose: the draw commands are told apart by texture address,
    // not by pixels.
    auto back = Texture::Create(4, 4, Color::White());
    auto front = Texture::Create(4, 4, Color::White());
    auto sprite = [](std::shared_ptr<Texture> texture, int order) {
        auto* renderer = GameObject::Create("Sprite")->AddComponent<SpriteRenderer>();
        renderer->SetSprite(Sprite(std::move(texture)));
        renderer->SetSortingOrder(order);
    };
    sprite(front, 10);
    ParticleSystem* system = MakeDrawn(QuietSettings(), 5);
    sprite(back, 0);
    system->SetParticles(std::array{ParticleAt({})});
    Draw();
    const std::vector<DrawCommand>& commands = render.Frame().Commands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].texture, back.get());
    EXPECT_EQ(commands[1].texture, SparkleTexture::Get().get());
    EXPECT_EQ(commands[2].texture, front.get());
}

TEST_F(WorldParticlesTest, ParticlesOffTheScreenAreLeftOut) {
    ParticleSystem* system = MakeDrawn(QuietSettings());
    // The right edge is at world x 960. Centred at 964, this particle spans 959 to 969 and so
    // covers one pixel column, while the one at 980 starts at 975 and misses the screen.
    Particle onEdge = ParticleAt({964, 0, 0});  // 10 across: reaches back onto the screen
    Particle away = ParticleAt({980, 0, 0});
    // Comparisons with NaN are false, so a plain "is it outside" test would let this particle
    // through; it has to be dropped as well.
    Particle broken = ParticleAt({std::nanf(""), 0, 0});
    system->SetParticles(std::array{onEdge, away, broken});
    Draw();
    EXPECT_EQ(system->GetComponent<ParticleRenderer>()->LastQuadCount(), 1);
}

// Both systems emit at x 100 and then move to 300. The local particle follows, with its left edge
// at 960 + 300 - 5 = 1255, and the world one stays at 960 + 100 - 5 = 1055. Both share a sorting
// order, so the quads are expected in the order the systems were made.
TEST_F(WorldParticlesTest, WorldParticlesStayWhereTheyWereEmittedLocalOnesFollowTheObject) {
    ParticleSettings s = QuietSettings();
    s.startSize = ParticleRange::Constant(10.0f);
    ParticleSystem* local = MakeDrawn(s);
    s.simulationSpace = ParticleSimulationSpace::World;
    ParticleSystem* world = MakeDrawn(s);
    for (ParticleSystem* system : {local, world}) {
        system->GetTransform().SetPosition({100, 0, 0});
        system->Emit(1);
        system->GetTransform().SetPosition({300, 0, 0});
    }
    Draw();
    const std::vector<Quad> quads = Quads(render.Frame());
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_NEAR(quads[0].corners[0].x, 960 + 300 - 5, 1e-3f);
    EXPECT_NEAR(quads[1].corners[0].x, 960 + 100 - 5, 1e-3f);
}

// A 960x540 window: the 1920x1080 reference canvas is drawn at half size, and the
// element sits in its middle, at pixel (480, 270).
class UiParticlesTest : public ::testing::Test {
protected:
    // The renderer is added before any system exists on the element, so it has to cope with a
    // system that arrives later through AddSystem.
    UiParticlesTest() {
        element = world.Element("Effect");
        renderer = element->AddComponent<UiParticleRenderer>();
        renderer->SetScale(10.0f);
    }

    ParticleSystem* AddSystem(ParticleSettings s) { return element->AddComponent<ParticleSystem>(std::move(s)); }

    // Declared ahead of the UI world, so the window already has its 960x540 size when the canvas
    // is built.
    testing::ScreenScope screen{960, 540};
    testing::UiWorld world;
    GameObject* element = nullptr;
    UiParticleRenderer* renderer = nullptr;
};

TEST_F(UiParticlesTest, OneUnitIsTheScaleInCanvasUnits) {
    ParticleSystem* system = AddSystem(QuietSettings());
    Particle p = ParticleAt({3, 0, 0});
    p.startSize = 2.0f;
    system->SetParticles(std::array{p});
    const std::vector<Quad> quads = world.Draw();
    ASSERT_EQ(quads.size(), 1u);
    // 3 units = 30 canvas units = 15 pixels right of the pivot; 2 units across = 10 pixels.
    ExpectCorners(quads[0], {Vector2{490, 265}, {500, 265}, {500, 275}, {490, 275}}, "ui");
    EXPECT_EQ(renderer->LastQuadCount(), 1);
    // An effect is decoration, so by default it does not take pointer hits from the elements it
    // covers.
    EXPECT_FALSE(renderer->RaycastTarget());
}

// The group's alpha and the renderer's colour multiply, 0.5 * 0.5 = 0.25, for a particle that is
// itself opaque.
TEST_F(UiParticlesTest, CanvasGroupsAndTheColourFadeTheParticles) {
    ParticleSystem* system = AddSystem(QuietSettings());
    system->SetParticles(std::array{ParticleAt({})});
    element->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    renderer->SetColor({1, 1, 1, 0.5f});
    const std::vector<Quad> quads = world.Draw();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].colors[0].a, 0.25f);
}

// The particle is emitted at pixel (480, 270) and is 2 * 10 / 2 = 10 pixels across. Moving the
// element by 100 canvas units shifts it 50 pixels, so a particle that followed would start at x
// 525 instead of 475.
TEST_F(UiParticlesTest, WorldParticlesStayOnTheScreenWhenTheElementMoves) {
    ParticleSettings s = QuietSettings();
    s.simulationSpace = ParticleSimulationSpace::World;
    s.startSize = ParticleRange::Constant(2.0f);
    ParticleSystem* system = AddSystem(s);
    // Without this draw the element would have no placement yet, and Emit would have no right spot
    // to record for a world particle.
    world.Draw();  // lays the element out
    system->Emit(1);
    RectTransform::Of(*element).SetAnchoredPosition({100, 0});
    const std::vector<Quad> quads = world.Draw();
    ASSERT_EQ(quads.size(), 1u);
    ExpectCorners(quads[0], {Vector2{475, 265}, {485, 265}, {485, 275}, {475, 275}}, "left behind");
}

// A refused scale leaves the previous value of 10 in force, and each refused call logs its own
// warning.
TEST_F(UiParticlesTest, AScaleNotAboveZeroIsRefused) {
    LogCapture log;
    renderer->SetScale(0.0f);
    renderer->SetScale(-2.0f);
    EXPECT_EQ(renderer->Scale(), 10.0f);
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 2u);
}

}  // namespace
}  // namespace quodra
