/*
 * Checks how a camera converts between world points and pixels, which camera counts as the main
 * one, and what unusable sizes do. The mapping depends on shared state: the static Screen size, or
 * the target texture's size once one is set, together with the camera's transform and orthographic
 * size. Tests therefore set the screen before mapping, and the fixture puts it back afterwards.
 * Each camera is a component on a GameObject, created while the fixture's runtime is alive.
 */
#include "platform/render/Camera.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Screen.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quodra {
namespace {

class CameraTest : public ::testing::Test {
protected:
    // Screen is static and outlives the fixture, so a size left behind would leak into later
    // tests.
    ~CameraTest() override { Screen::Set(1920, 1080, 96.0f); }
    testing::TestRuntime runtime;
};

TEST_F(CameraTest, KnownPointsAndRoundTripsWithTheOriginAtTheBottomLeft) {
    struct Case {
        int width, height;  // screen pixels
        Vector3 position;   // camera
        float size;
    };
    const Case cases[] = {{1920, 1080, {0, 0, -10}, 540.0f}, {800, 600, {150, -40, -10}, 300.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Screen::Set(c.width, c.height, 96.0f);
        Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
        camera->GetTransform().SetPosition(c.position);
        camera->SetOrthographicSize(c.size);
        // The orthographic size is half the visible height; the width follows from the aspect. For
        // 800x600 and size 300 this gives 300 * 800 / 600 = 400, so the view spans x from -250 to
        // 550 around the camera at 150.
        const float halfWidth = c.size * c.width / c.height;
        const float w = float(c.width), h = float(c.height);

        // Screen z is the depth measured from the camera, not the world z: with the camera at z =
        // -10, a point at world z 5 has depth 15.
        const struct {
            Vector3 world, screen;
        } known[] = {
            {{c.position.x, c.position.y, 0}, {w / 2, h / 2, 10}},
            {{c.position.x - halfWidth, c.position.y - c.size, 0}, {0, 0, 10}},
            {{c.position.x + halfWidth, c.position.y + c.size, 5}, {w, h, 15}},
            {{c.position.x - halfWidth, c.position.y + c.size, 0}, {0, h, 10}},
        };
        for (const auto& k : known) {
            const Vector3 s = camera->WorldToScreenPoint(k.world);
            EXPECT_NEAR(s.x, k.screen.x, 1e-3f);
            EXPECT_NEAR(s.y, k.screen.y, 1e-3f);
            EXPECT_NEAR(s.z, k.screen.z, 1e-4f);
            const Vector3 back = camera->ScreenToWorldPoint(k.screen);
            EXPECT_NEAR(back.x, k.world.x, 1e-3f);
            EXPECT_NEAR(back.y, k.world.y, 1e-3f);
            EXPECT_NEAR(back.z, k.world.z, 1e-4f);
        }
        for (Vector3 p : {Vector3{12.5f, -300.25f, 1}, Vector3{-777, 42, -3}}) {
            const Vector3 back = camera->ScreenToWorldPoint(camera->WorldToScreenPoint(p));
            EXPECT_NEAR(back.x, p.x, 1e-3f);
            EXPECT_NEAR(back.y, p.y, 1e-3f);
            EXPECT_NEAR(back.z, p.z, 1e-4f);
        }
        // Removes this case's camera, so that the next one starts without it.
        DestroyImmediate(&camera->GetGameObject());
    }
}

TEST_F(CameraTest, RotatedCameraAndRenderTextureTargetMapThroughTheirOwnFrame) {
    Screen::Set(1920, 1080, 96.0f);
    Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->GetTransform().SetLocalRotation(90.0f);
    // Turned a quarter counter-clockwise, the camera has world +y on its right.
    const Vector3 s = camera->WorldToScreenPoint({0, 100, 0});
    EXPECT_NEAR(s.x, 960 + 100, 1e-3f);
    EXPECT_NEAR(s.y, 540, 1e-3f);

    auto target = RenderTexture::Create(200, 100);
    // The turn is undone first, otherwise it would still apply to the corner checked below.
    camera->GetTransform().SetLocalRotation(0.0f);
    camera->SetTargetTexture(target);
    camera->SetOrthographicSize(50.0f);
    // Half height 50 and aspect 2 give a half width of 100, so (100, 50) is the view's top-right
    // corner. It lands on the texture's (200, 100), not on a corner of the 1920x1080 screen.
    const Vector3 corner = camera->WorldToScreenPoint({100, 50, 0});
    EXPECT_NEAR(corner.x, 200, 1e-3f);
    EXPECT_NEAR(corner.y, 100, 1e-3f);
}

TEST_F(CameraTest, MainIsTheMarkedOneElseTheFirstEnabledScreenCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);
    // Created before the others, so creation order alone would pick this camera if its target were
    // ignored.
    Camera* toTexture = GameObject::Create("Strokes")->AddComponent<Camera>();
    toTexture->SetTargetTexture(RenderTexture::Create(8, 8));
    Camera* disabled = GameObject::Create("Off")->AddComponent<Camera>();
    disabled->SetEnabled(false);
    Camera* first = GameObject::Create("First")->AddComponent<Camera>();
    Camera* second = GameObject::Create("Second")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), first);
    second->SetMarkedMain(true);
    EXPECT_EQ(Camera::Main(), second);
    // The mark doesn't help a camera whose object is inactive; the choice falls back to the first
    // usable one.
    second->GetGameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), first);
    toTexture->SetMarkedMain(true);  // a camera drawing into a texture is never the main one
    EXPECT_EQ(Camera::Main(), first);
}

TEST_F(CameraTest, TinyScreensAndBadSizesStayFinite) {
    Screen::Set(0, -5, 96.0f);
    Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    // Capturing has to begin before the bad sizes are set: each rejected call logs one warning and
    // leaves the size at 540.
    LogCapture log;
    camera->SetOrthographicSize(0.0f);
    camera->SetOrthographicSize(-3.0f);
    EXPECT_EQ(camera->OrthographicSize(), 540.0f);
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 2u);
    const Vector3 s = camera->WorldToScreenPoint({10, 10, 0});
    const Vector3 w = camera->ScreenToWorldPoint({0, 0, 0});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(w.x) && std::isfinite(w.y));
    // Both 0 and -5 come out as 1, which keeps the mapping's divisions finite.
    EXPECT_EQ(camera->PixelSize(), (Vector2{1, 1}));
}

}  // namespace
}  // namespace quodra
