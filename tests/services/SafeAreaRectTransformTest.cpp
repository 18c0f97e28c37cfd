/*
 * Checks that a panel's anchors follow the safe area, expressed as fractions of the screen size.
 * Some tests set up a screen and step the runtime so that the component picks the area up by
 * itself; others call ApplySafeArea with an area and a size of their own. The anchors are
 * rewritten when the area or the screen changes and are otherwise left alone. Values that cannot
 * be used change nothing and give one warning.
 */
#include "services/SafeAreaRectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTestSupport.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace quodra {
namespace {

using testing::ScreenScope;

// NaN compares false with any number, so a test such as x < 0 does not catch it. That is why it
// gets cases beside the negative values.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct PanelRig {
    testing::TestRuntime runtime;
    RectTransform* panel = nullptr;
    SafeAreaRectTransform* safeArea = nullptr;

    PanelRig() {
        GameObject* object = GameObject::Create("Panel");
        panel = &RectTransform::Of(*object);
        safeArea = object->AddComponent<SafeAreaRectTransform>();
    }
    // The text names the case or phase in a failure, since one test may call this several times.
    void ExpectAnchors(Vector2 min, Vector2 max, const std::string& what) const {
        EXPECT_FLOAT_EQ(panel->AnchorMin().x, min.x) << what;
        EXPECT_FLOAT_EQ(panel->AnchorMin().y, min.y) << what;
        EXPECT_FLOAT_EQ(panel->AnchorMax().x, max.x) << what;
        EXPECT_FLOAT_EQ(panel->AnchorMax().y, max.y) << what;
    }
};

TEST(SafeAreaRectTransformTest, FitsTheSafeAreaWhenTheSceneStarts) {
    struct Case {
        const char* name;
        int width, height;
        SafeArea area;
        Vector2 min, max;
    };
    // An area is a position and a size, not two corners. For the home bar, 102 / 2532 is the lower
    // anchor and (102 + 2343) / 2532 = 2445 / 2532 the upper one; for the left notch, 132 + 2268 =
    // 2400 fills the width, so the right anchor is 1.
    const Case cases[] = {
        {"full landscape", 1920, 1080, {0, 0, 1920, 1080}, {0, 0}, {1, 1}},
        {"full portrait", 1080, 2400, {0, 0, 1080, 2400}, {0, 0}, {1, 1}},
        {"notch on the left", 2400, 1080, {132, 0, 2268, 1080}, {132.0f / 2400, 0}, {1, 1}},
        {"notch and home bar", 1170, 2532, {0, 102, 1170, 2343}, {0, 102.0f / 2532}, {1, 2445.0f / 2532}},
    };
    for (const Case& c : cases) {
        // Screen and area are set before the rig exists, so the first frame already sees them.
        ScreenScope screen(c.width, c.height);
        Screen::SetSafeArea(c.area);
        PanelRig rig;
        rig.runtime.Step();
        rig.ExpectAnchors(c.min, c.max, c.name);
    }
}

TEST(SafeAreaRectTransformTest, FollowsChangesOfTheSafeAreaAndOfTheScreen) {
    ScreenScope screen(2000, 1000);
    Screen::SetSafeArea({0, 0, 1000, 500});
    PanelRig rig;
    rig.runtime.Step();
    rig.ExpectAnchors({0, 0}, {0.5f, 0.5f}, "first");

    // Nothing changed: the panel is not touched again.
    rig.panel->SetAnchors({0.2f, 0.2f}, {0.3f, 0.3f});
    // Applying the same area again would bring back 0 and 0.5. The values set by hand surviving
    // three frames show that no rewrite took place.
    rig.runtime.Step(3);
    rig.ExpectAnchors({0.2f, 0.2f}, {0.3f, 0.3f}, "unchanged");

    // The safe area moves.
    Screen::SetSafeArea({100, 0, 1900, 1000});
    rig.runtime.Step();
    // 100 / 2000 = 0.05 on the left, and (100 + 1900) / 2000 = 1 on the right.
    rig.ExpectAnchors({0.05f, 0}, {1, 1}, "safe area");

    // The screen turns to portrait with the same safe area.
    Screen::Set(1000, 2000, 96.0f);
    rig.runtime.Step();
    // Only the screen changed, and that alone triggers a new fit: 100 / 1000 = 0.1, 2000 / 1000 =
    // 2 and 1000 / 2000 = 0.5. The 2 shows that anchors are not clamped to the screen.
    rig.ExpectAnchors({0.1f, 0}, {2.0f, 0.5f}, "portrait");
}

TEST(SafeAreaRectTransformTest, OrientationComesFromTheScreenShape) {
    using O = SafeAreaRectTransform::Orientation;
    EXPECT_EQ(SafeAreaRectTransform::OrientationOf(1920, 1080), O::Landscape);
    EXPECT_EQ(SafeAreaRectTransform::OrientationOf(1080, 1920), O::Portrait);
    // A square is a tie, and it goes to landscape.
    EXPECT_EQ(SafeAreaRectTransform::OrientationOf(800, 800), O::Landscape);
}

TEST(SafeAreaRectTransformTest, UnusableSafeAreasLeaveThePanelAsItIs) {
    struct Case {
        const char* name;
        SafeArea area;
        int width, height;
    };
    // In the last case the size is what fails: 0 + -2000 puts the upper edge below zero although
    // the position is fine.
    const Case cases[] = {
        {"zero width", {0, 0, 1920, 1080}, 0, 1080},
        {"zero height", {0, 0, 1920, 1080}, 1920, 0},
        {"negative screen", {0, 0, 1920, 1080}, -5, 1080},
        {"NaN x", {kNaN, 0, 1920, 1080}, 1920, 1080},
        {"NaN height", {0, 0, 1920, kNaN}, 1920, 1080},
        {"negative x", {-10, 0, 1920, 1080}, 1920, 1080},
        {"negative max", {0, 0, 1920, -2000}, 1920, 1080},
    };
    for (const Case& c : cases) {
        PanelRig rig;
        rig.panel->SetAnchors({0.1f, 0.2f}, {0.7f, 0.8f});
        // Starts after the rig is set up, so the count of one covers the call under test alone.
        LogCapture log;
        EXPECT_FALSE(rig.safeArea->ApplySafeArea(c.area, c.width, c.height)) << c.name;
        rig.ExpectAnchors({0.1f, 0.2f}, {0.7f, 0.8f}, c.name);
        EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 1u) << c.name;
    }
}

TEST(SafeAreaRectTransformTest, ANaNSafeAreaFromTheScreenIsReportedOnceAndChangesNothing) {
    ScreenScope screen(1920, 1080);
    Screen::SetSafeArea({kNaN, 0, 1920, 1080});
    PanelRig rig;
    rig.panel->SetAnchors({0.1f, 0.2f}, {0.7f, 0.8f});
    LogCapture log;
    // NaN is not equal even to itself, so comparing the area with the last one by plain equality
    // would see a change in each of the ten frames and warn ten times.
    rig.runtime.Step(10);
    rig.ExpectAnchors({0.1f, 0.2f}, {0.7f, 0.8f}, "NaN");
    EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Warning,
                                                     "[SafeArea] 'Panel' keeps its anchors: safe area (nan, 0, "
                                                     "1920, 1080) does not fit a 1920x1080 screen"}}));

    // A usable area afterwards applies again.
    Screen::SetSafeArea({0, 0, 960, 1080});
    rig.runtime.Step();
    rig.ExpectAnchors({0, 0}, {0.5f, 1}, "recovered");
}

}  // namespace
}  // namespace quodra
