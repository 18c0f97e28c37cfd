/*
 * Checks how line strokes are painted into a RenderTexture by a camera that targets it, and how
 * the texture records its own changes. The fixture tests add LineRenderer objects on the camera's
 * layer, call Step and read single pixels back; painted values stay until Clear, and a cleared
 * mask is painted again from the strokes still live. The later tests use a RenderTexture alone,
 * without a runtime, for copying, out-of-range input and the version numbers with which a caller
 * asks what area has changed since.
 */
#include "platform/render/RenderTexture.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/RenderSystem.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

// A layer index, not a mask: it is shifted into a bit for the culling mask but passed as it is to
// SetLayer.
constexpr int kStrokeLayer = 8;

// A 100x100 mask seen by a camera at the origin with one pixel per world unit, so world
// (x, y) is pixel (50 + x, 50 + y).
class RenderTextureTest : public ::testing::Test {
protected:
    RenderTextureTest() {
        runtime->Install<RenderSystem>();
        Camera* camera = GameObject::Create("StrokeCamera")->AddComponent<Camera>();
        // The orthographic size is half the visible height, so 50 shows 100 units over the mask's
        // 100 pixels.
        camera->SetOrthographicSize(50.0f);
        camera->SetTargetTexture(mask);
        camera->SetCullingMask(1u << kStrokeLayer);
    }

    // The width of 10 set here paints 5 pixels to either side of the line and beyond its ends. The
    // red channel becomes the mask value: 1.0 gives 255 and 0.5 gives 128.
    LineRenderer* Stroke(std::vector<Vector3> points, float red = 1.0f, int layer = kStrokeLayer) {
        GameObject* object = GameObject::Create("Stroke");
        object->SetLayer(layer);
        auto* line = object->AddComponent<LineRenderer>();
        line->SetWidth(10.0f);
        line->SetColor({red, 0, 0, 1});
        line->SetPositions(std::move(points));
        return line;
    }

    testing::TestRuntime runtime;
    // Initialised before the constructor body runs, which hands it to the camera as its target.
    std::shared_ptr<RenderTexture> mask = RenderTexture::Create(100, 100);
};

TEST_F(RenderTextureTest, StrokesAccumulateWithoutClearingOnlyFromTheCameraLayers) {
    LineRenderer* first = Stroke({{-30, 0, -1}, {30, 0, -1}});
    Stroke({{-30, 30, -1}, {30, 30, -1}}, 1.0f, 0);  // another layer
    runtime.Step();
    EXPECT_EQ(mask->Value(50, 50), 255);
    EXPECT_EQ(mask->Value(20, 50), 255);  // the round cap reaches x = -30
    // The line ends at pixel 20 and its cap reaches 5 further, to 15, so 14 stays empty.
    EXPECT_EQ(mask->Value(14, 50), 0);    // ... and half the width beyond the end, no more
    EXPECT_EQ(mask->Value(50, 53), 255);
    EXPECT_EQ(mask->Value(50, 57), 0);
    // The centre of the other layer's stroke: world y = 30 is row 80.
    EXPECT_EQ(mask->Value(50, 80), 0);

    // The stroke is gone from the scene; what it painted stays. A dimmer stroke across it
    // keeps the brighter value where they cross.
    DestroyImmediate(&first->GetGameObject());
    Stroke({{0, -40, -1}, {0, 40, -1}}, 0.5f);
    // Three frames, so a live stroke painted repeatedly would show if its value built up instead
    // of staying at 128.
    runtime.Step(3);
    EXPECT_EQ(mask->Value(20, 50), 255);
    EXPECT_EQ(mask->Value(50, 50), 255);
    EXPECT_EQ(mask->Value(50, 15), 128);
    // The array is stored row by row: y times the width of 100, plus x.
    EXPECT_EQ(mask->Values()[15 * 100 + 50], 128);
}

TEST_F(RenderTextureTest, PointsAddedLaterAreDrawnAndAClearedMaskIsRedrawnFromLiveStrokes) {
    // A single point already paints a round dot, here at pixel (10, 10).
    LineRenderer* line = Stroke({{-40, -40, -1}});
    runtime.Step();
    EXPECT_EQ(mask->Value(10, 10), 255);
    EXPECT_EQ(mask->Value(90, 10), 0);
    line->AddPosition({40, -40, -1});
    runtime.Step();
    EXPECT_EQ(mask->Value(90, 10), 255);
    line->AddPosition({40, 40, -1});
    runtime.Step();
    EXPECT_EQ(mask->Value(90, 90), 255);

    mask->Clear();
    // Hidden before the step, because a live stroke would be painted back at once and the clear
    // could not be observed.
    line->GetGameObject().SetActive(false);
    runtime.Step();
    EXPECT_EQ(mask->Value(90, 10), 0);
    line->GetGameObject().SetActive(true);
    runtime.Step();
    EXPECT_EQ(mask->Value(10, 10), 255);
    EXPECT_EQ(mask->Value(90, 90), 255);

    // Cleared while the stroke stays live: the whole stroke comes back, not only new points.
    mask->Clear();
    runtime.Step();
    EXPECT_EQ(mask->Value(10, 10), 255);
}

TEST_F(RenderTextureTest, LocalSpaceLinesFollowTheirObject) {
    LineRenderer* line = Stroke({{0, 0, 0}, {10, 0, 0}});
    line->SetUseWorldSpace(false);
    line->GetTransform().SetPosition({-30, 30, 0});
    runtime.Step();
    // The object's offset moves the line to world x -30 to -20 at y = 30, which is pixels 20 to 30
    // in row 80. The next check looks where the points would lie if they were still read as world
    // positions.
    EXPECT_EQ(mask->Value(25, 80), 255);
    EXPECT_EQ(mask->Value(55, 50), 0);
}

TEST_F(RenderTextureTest, PointsAddedThisFrameCanBeWrittenBeforeTheFrameIsDrawn) {
    LineRenderer* line = Stroke({{-40, -40, -1}});
    runtime.Step();
    line->AddPosition({40, -40, -1});
    // Adding a point paints nothing by itself; the mask changes when the render textures are
    // rasterised, which the next call does without waiting for a frame.
    EXPECT_EQ(mask->Value(90, 10), 0);
    RenderSystem::Current()->RasteriseRenderTextures();
    EXPECT_EQ(mask->Value(90, 10), 255);
    // The frame that follows draws only what is new: nothing changes the mask again.
    const auto version = mask->Version();
    runtime.Step();
    EXPECT_EQ(mask->Version(), version);
}

TEST(RenderTextureEdgeTest, CopyFromCopiesTheOverlapOfBothTexturesAsOneChange) {
    auto source = RenderTexture::Create(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) source->SetValue(x, y, static_cast<std::uint8_t>(10 * y + x + 1));
    struct Case {
        const char* what;
        PixelRect area;
        int x, y;
        PixelRect changed;
    };
    const Case cases[] = {
        {"all of it at the origin", {0, 0, 4, 3}, 0, 0, {0, 0, 4, 3}},
        {"a part, moved", {1, 1, 2, 2}, 3, 0, {3, 0, 2, 2}},
        {"hanging off the source", {2, -1, 5, 2}, 0, 0, {0, 1, 2, 1}},
        {"hanging off the target", {0, 0, 4, 3}, 3, 4, {3, 4, 2, 1}},
    };
    for (const Case& c : cases) {
        auto target = RenderTexture::Create(5, 5);
        const auto before = target->Version();
        target->CopyFrom(*source, c.area, c.x, c.y);
        EXPECT_EQ(target->ChangedSince(before), c.changed) << c.what;
        // However many pixels are copied, the version rises by one.
        EXPECT_EQ(target->Version(), before + 1) << c.what;
        int copied = 0;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                const bool inside = x >= c.changed.x && x < c.changed.x + c.changed.width && y >= c.changed.y &&
                                    y < c.changed.y + c.changed.height;
                // Maps a target pixel back to its source: in the third case target (0, 1) comes
                // from source (2, 0), whose value is 3.
                const int sx = x - c.x + c.area.x, sy = y - c.y + c.area.y;
                EXPECT_EQ(target->Value(x, y), inside ? source->Value(sx, sy) : 0) << c.what << " at " << x << "," << y;
                copied += inside;
            }
        // Fails if the expected rectangle itself reached outside the 5x5 target, where the loops
        // never look.
        EXPECT_EQ(copied, c.changed.width * c.changed.height) << c.what;
    }
    auto target = RenderTexture::Create(5, 5);
    const auto before = target->Version();
    target->CopyFrom(*source, {0, 0, 4, 3}, 9, 9);  // nothing overlaps
    EXPECT_EQ(target->Version(), before);
}

TEST(RenderTextureEdgeTest, BadSizesAndOutOfRangeReadsAreSafe) {
    // Width and height are each raised to at least 1, so there is always one pixel to read.
    auto tiny = RenderTexture::Create(0, -3);
    EXPECT_EQ(tiny->Width(), 1);
    EXPECT_EQ(tiny->Height(), 1);
    EXPECT_EQ(tiny->Value(-1, 0), 0);
    EXPECT_EQ(tiny->Value(5, 5), 0);
    // Both ends lie far outside, but the shape passes over the one pixel that exists, which must
    // still be painted.
    tiny->DrawCapsule({-100, -100}, {100, 100}, 3.0f, 200);
    EXPECT_EQ(tiny->Value(0, 0), 200);
    tiny->SetValue(9, 9, 1);  // ignored
    EXPECT_EQ(tiny->Values().size(), 1u);
}

TEST(RenderTextureEdgeTest, ChangesAreRecordedByArea) {
    auto texture = RenderTexture::Create(64, 64);
    const auto start = texture->Version();
    // An empty rectangle means nothing has changed, while nullopt means the history no longer
    // tells, so callers must treat the two differently.
    EXPECT_EQ(texture->ChangedSince(start), PixelRect{});
    texture->SetValue(3, 4, 9);
    texture->SetValue(10, 20, 9);
    // One rectangle around both pixels: columns 3 to 10 make 8 and rows 4 to 20 make 17.
    EXPECT_EQ(texture->ChangedSince(start), (PixelRect{3, 4, 8, 17}));
    EXPECT_EQ(texture->ChangedSince(0), std::nullopt);  // from before the texture existed
    // Writing the same value again still counts as a change, so these calls push the start version
    // out of the limited history.
    for (int i = 0; i < 1000; ++i) texture->SetValue(0, 0, 1);
    EXPECT_EQ(texture->ChangedSince(start), std::nullopt);  // too far back: everything
}

}  // namespace
}  // namespace quodra
