/*
 * Checks that a background pattern repeats a whole number of times across the screen, by reading
 * the UV rectangle of its RawImage after frames have run. Tests that depend on the size set the
 * screen first, then build the scene and step it, because the tile count is worked out during a
 * frame and again when the screen width changes. Captured log lines serve to count those
 * refreshes.
 */
#include "screens/TiledBackground.h"

#include "WidgetScene.h"
#include "platform/core/Log.h"
#include "platform/ui/RawImage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::ScreenScope;
using testing::WidgetScene;

struct BackgroundScene : WidgetScene {
    explicit BackgroundScene(float ratio = 0.008293839f) {
        RectTransform& rt = Element("Pattern", nullptr, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f});
        image = rt.GetGameObject().AddComponent<RawImage>();
        // The offset and height differ from the usual full rectangle of 0, 0, 1, 1, so a refresh
        // that overwrote more than the width would be noticed.
        image->SetUvRect({0.3f, 0.2f, 1.0f, 1.5f});
        background = rt.GetGameObject().AddComponent<TiledBackground>();
        background->m_ratio = ratio;
    }

    RawImage* image = nullptr;
    TiledBackground* background = nullptr;
};

struct TilingCase {
    const char* name;
    float ratio;
    int screenWidth;
    float tiles;
};

void PrintTo(const TilingCase& c, std::ostream* os) { *os << c.name; }

class TiledBackgroundTilingTest : public ::testing::TestWithParam<TilingCase> {};

TEST_P(TiledBackgroundTilingTest, TileCountIsTheRatioTimesTheScreenWidthRoundedHalfToEven) {
    const TilingCase& c = GetParam();
    // Declared before the scene so that the first frame already sees this width; its destructor
    // puts back 1920x1080 at 96 dpi for later tests.
    ScreenScope screen(c.screenWidth, 1080, 96.0f);
    BackgroundScene scene(c.ratio);
    scene.Step();

    const UiRect uv = scene.image->UvRect();
    // 1080 * 0.008293839 is about 8.96, giving 9 tiles; 0.25 * 10 is 2.5 and goes down to 2, while
    // 0.25 * 14 is 3.5 and goes up to 4.
    EXPECT_FLOAT_EQ(uv.width, c.tiles);
    EXPECT_FLOAT_EQ(uv.x, 0.3f);
    EXPECT_FLOAT_EQ(uv.y, 0.2f);
    EXPECT_FLOAT_EQ(uv.height, 1.5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, TiledBackgroundTilingTest,
                         ::testing::Values(TilingCase{"Phone1080", 0.008293839f, 1080, 9.0f},
                                           TilingCase{"Wide2400", 0.008293839f, 2400, 20.0f},
                                           TilingCase{"Reference1920", 0.008293839f, 1920, 16.0f},
                                           TilingCase{"HalfRoundsDownToEven", 0.25f, 10, 2.0f},
                                           TilingCase{"HalfRoundsUpToEven", 0.25f, 14, 4.0f},
                                           TilingCase{"HalfNearZero", 0.5f, 1, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TiledBackgroundTest, RoundingSendsHalvesToTheEvenNeighbourOnBothSidesOfZero) {
    const std::vector<std::pair<float, float>> cases = {
        {0.5f, 0.0f},   {1.5f, 2.0f},   {2.5f, 2.0f},   {3.5f, 4.0f},  {2.4999f, 2.0f},
        {2.5001f, 3.0f}, {-0.5f, 0.0f}, {-2.5f, -2.0f}, {-3.5f, -4.0f}, {-1.2f, -1.0f}};
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(TiledBackground::RoundHalfToEven(value), rounded) << value;
}

TEST(TiledBackgroundTest, RefreshIsLoggedWithTheDpiOnTheFirstFrameAndOnWidthChangesOnly) {
    ScreenScope screen(1080, 720, 401.5f);
    BackgroundScene scene;
    LogCapture log;

    scene.Step();
    EXPECT_EQ(log.Messages(LogLevel::Info), std::vector<std::string>{"Refresh UV: 401.5"});
    EXPECT_FLOAT_EQ(scene.background->LastWidth(), 1080.0f);

    scene.Step(5);
    Screen::Set(1080, 1920, 401.5f);  // a new height alone changes nothing
    scene.Step(5);
    EXPECT_EQ(log.Messages(LogLevel::Info).size(), 1u);

    // The dpi changes along with the width, so 480 in the second line shows that it is read at
    // each refresh and not kept from the first.
    Screen::Set(2400, 1080, 480.0f);
    scene.Step(3);
    EXPECT_EQ(log.Messages(LogLevel::Info), (std::vector<std::string>{"Refresh UV: 401.5", "Refresh UV: 480"}));
    EXPECT_FLOAT_EQ(scene.image->UvRect().width, 20.0f);
    EXPECT_FLOAT_EQ(scene.background->LastWidth(), 2400.0f);
}

TEST(TiledBackgroundTest, WithoutARawImageItWarnsOnceAndKeepsRunning) {
    WidgetScene scene;
    RectTransform& rt = scene.Element("Pattern");
    // Capturing starts before the component is added, so a warning given at that moment would
    // count too; the three frames must not repeat it.
    LogCapture log;
    rt.GetGameObject().AddComponent<TiledBackground>();
    scene.Step(3);
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
}

}  // namespace
}  // namespace quodra
