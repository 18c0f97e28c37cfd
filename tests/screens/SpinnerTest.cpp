/*
 * Drives a loading spinner in 0.05 s frames and reads back the wheel's rotation and the loader's
 * active flag. Each test builds its own scene, starts or stops the spinner through Toggle,
 * StartLoader or StopLoader, and compares the angle with -360 times the frequency times the
 * seconds spent turning. Angles are not wrapped, so they also show how many turns were made.
 */
#include "screens/Spinner.h"

#include "WidgetScene.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quodra {
namespace {

using testing::WidgetScene;

// The loader of the main scene: a full-screen object, hidden until asked for, with the
// turning wheel inside it.
struct SpinnerScene : WidgetScene {
    SpinnerScene() {
        RectTransform& root = Element("Loader", nullptr, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f});
        wheel = &Element("Wheel", &root.GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {120.0f, 120.0f});
        spinner = root.GetGameObject().AddComponent<Spinner>();
        spinner->m_rotatingPart = wheel;
        // Hidden last, once the component and its wheel are in place, so a test starts from the
        // hidden state and Toggle(true) has to activate the object.
        root.GetGameObject().SetActive(false);
    }

    float Angle() const { return wheel->GetTransform().LocalRotation(); }
    bool Shown() const { return spinner->GetGameObject().ActiveSelf(); }

    RectTransform* wheel = nullptr;
    Spinner* spinner = nullptr;
};

struct TurnCase {
    const char* name;
    float frequency;  // turns per second
    double seconds;
    float angle;  // degrees, counter-clockwise
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class SpinnerTurnTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(SpinnerTurnTest, TurnsClockwiseAtAConstantRateWithoutWrapping) {
    const TurnCase& c = GetParam();
    SpinnerScene scene;
    scene.spinner->m_frequency = c.frequency;
    scene.spinner->Toggle(true);
    EXPECT_TRUE(scene.Shown());

    scene.StepSeconds(c.seconds);
    // For PastOneTurn, 1.5 s at 1 turn per second is 540 degrees, negative because clockwise; an
    // angle wrapped to -180 would fail. The tolerance absorbs float error summed over the frames,
    // 63 of them for 3.15 s.
    EXPECT_NEAR(scene.Angle(), c.angle, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpinnerTurnTest,
                         ::testing::Values(TurnCase{"QuarterTurn", 1.0f, 0.25, -90.0f},
                                           TurnCase{"PastOneTurn", 1.0f, 1.5, -540.0f},
                                           TurnCase{"SlowSpinner", 0.5f, 2.5, -450.0f},
                                           TurnCase{"FastSpinnerManyTurns", 2.0f, 3.15, -2268.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpinnerTest, StopLoaderFreezesTheWheelAndKeepsItShown) {
    SpinnerScene scene;
    scene.spinner->Toggle(true);
    scene.StepSeconds(0.75);
    scene.spinner->StopLoader();
    scene.StepSeconds(1.0);
    // No frequency is set in this test, so 270 degrees in 0.75 s also pins the component's default
    // at one turn per second.
    EXPECT_NEAR(scene.Angle(), -270.0f, 0.05f);
    EXPECT_TRUE(scene.Shown());
}

TEST(SpinnerTest, HidingStopsTheWheelAndShowingAgainTurnsOnFromThere) {
    SpinnerScene scene;
    scene.spinner->Toggle(true);
    scene.StepSeconds(0.5);
    scene.spinner->Toggle(false);
    EXPECT_FALSE(scene.Shown());
    scene.StepSeconds(1.0);
    EXPECT_NEAR(scene.Angle(), -180.0f, 0.05f);

    scene.spinner->Toggle(true);
    EXPECT_TRUE(scene.Shown());
    scene.StepSeconds(0.25);
    EXPECT_NEAR(scene.Angle(), -270.0f, 0.05f);
}

TEST(SpinnerTest, ShowingTwiceDoesNotTurnFaster) {
    SpinnerScene scene;
    scene.spinner->Toggle(true);
    scene.StepSeconds(0.25);
    scene.spinner->Toggle(true);
    scene.spinner->StartLoader();
    scene.StepSeconds(0.25);
    // Half a second in total gives 180 degrees. A second turn running beside the first would go
    // past that, and a restart from zero would end at -90.
    EXPECT_NEAR(scene.Angle(), -180.0f, 0.05f);
}

TEST(SpinnerTest, BadSetupIsReportedAndTheSpinnerStillShowsAndHides) {
    SpinnerScene scene;
    scene.spinner->m_frequency = 0.0f;
    {
        LogCapture log;
        scene.spinner->Toggle(true);
        EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
    }
    scene.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(scene.Angle(), 0.0f);
    EXPECT_TRUE(scene.Shown());

    // The frequency is still 0 here, so two settings are wrong at once, yet one warning is
    // expected for the call.
    scene.spinner->m_rotatingPart = nullptr;
    LogCapture log;
    scene.spinner->Toggle(true);
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
    scene.spinner->Toggle(false);
    EXPECT_FALSE(scene.Shown());
}

}  // namespace
}  // namespace quodra
