/*
 * Plays scripted finger and mouse input into a headless frame loop and compares the gesture events
 * that come out with expected lists of text. GestureRig owns the loop: each input call queues one
 * change and then steps one frame, and its handlers append to one shared list, so both the events
 * and their order are checked. The decision table feeds one parameterised test, which plays a
 * whole path on a fresh rig for each case. The separate tests below it cover what a single path
 * cannot express: press state, missed or cancelled lifts, the mouse, several fingers and a bad
 * stick radius.
 */
#include "services/InputManager.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/input/InputSystem.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace quodra {
namespace {

// Seconds per frame: an exact binary fraction, so a press can last exactly a time limit.
constexpr double kStep = 0.125;

// Finger positions in screen pixels, one per frame: put down on the first, lifted on the
// last, moved to (or kept on) the others. A path of n positions lasts (n - 1) steps.
using Path = std::vector<Vector2>;

// n positions evenly from `from` to `to`.
Path Line(Vector2 from, Vector2 to, int n) {
    // Needs n of at least 2, because n = 1 would divide 0 by 0 and give a position that is not a
    // number. Both ends are included: Line(kPress, {250, 100}, 4) has t = 0, 1/3, 2/3, 1, so x
    // runs 100, 150, 200, 250 and the path lasts three steps, 0.375 s.
    Path path;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        path.push_back(from + (to - from) * t);
    }
    return path;
}

// Default stream formatting keeps six significant digits and drops trailing zeros. So 150.0f reads
// as "150", and a stick value such as -0.2, which a float cannot hold exactly, still compares
// equal to the text "-0.2".
std::string Text(Vector2 v) {
    std::ostringstream out;
    out << v.x << "," << v.y;
    return out.str();
}

// The first field is the same for every finger here and n alone tells them apart, so a down, a
// move and an up must pass the same n to concern the same finger.
InputSystem::Finger FingerNumber(int n) { return {1, n}; }

// A headless frame loop with input, and a gesture component whose events are written
// down as text in the order they are raised.
struct GestureRig {
    // Must stay the first member: input is initialised from it, and members are initialised in the
    // order they are declared.
    testing::TestRuntime runtime;
    InputSystem& input = runtime->FindOrInstall<InputSystem>();
    // Empty until AddManager runs, which lets a test send input before the component exists.
    Ref<InputManager> manager;
    std::vector<std::string> events;

    // The order matters. The settings and the handlers are in place before the component's first
    // frame, and that frame has passed before the caller sends further input. An empty configure
    // means default settings; it is tested first because calling an empty std::function throws.
    void AddManager(const std::function<void(InputManager&)>& configure = {}) {
        InputManager* created = GameObject::Create("Input")->AddComponent<InputManager>();
        if (configure) configure(*created);
        Record(*created);
        manager = created;
        Frame();
    }

    void Frame() { runtime.Step(1, kStep); }
    // The finger change is handed over before the frame is stepped, so that frame already sees it.
    // Each Down, Move or Up therefore costs exactly one step, and two fingers can never go down in
    // the same frame through these helpers.
    void Down(Vector2 at, int finger = 0) {
        input.FingerDown(FingerNumber(finger), at);
        Frame();
    }
    void Move(Vector2 to, int finger = 0) {
        input.FingerMove(FingerNumber(finger), to);
        Frame();
    }
    void Up(Vector2 at, int finger = 0) {
        input.FingerUp(FingerNumber(finger), at);
        Frame();
    }
    // The path must not be empty, and needs two positions for the press and the release to differ.
    // With two there is no Move and the lift follows one step after the press. Five positions put
    // four steps between press and lift, 4 x 0.125 = 0.5 s, which is exactly the tap time limit.
    void Play(const Path& path) {
        Down(path.front());
        // Written as i + 1 < size rather than i < size - 1 because the size is unsigned. The last
        // position is left out as it belongs to Up.
        for (std::size_t i = 1; i + 1 < path.size(); ++i) Move(path[i]);
        Up(path.back());
    }

private:
    // The handlers keep a pointer to this rig, so the rig must not be copied or moved once
    // AddManager has run.
    void Record(InputManager& m) {
        auto point = [this](const char* name) {
            // The inner lambda takes its own copies of this and name, since the outer lambda is
            // gone when Record returns. Copying only the pointer is enough for name because every
            // caller passes a string literal, which lives as long as the program.
            return [this, name](Vector2 v) { events.push_back(std::string(name) + " " + Text(v)); };
        };
        auto plain = [this](const char* name) { return [this, name] { events.push_back(name); }; };
        m.OnInputTapDownEvent.Subscribe(point("tapDown"));
        m.OnInputTapEvent.Subscribe(point("tap"));
        m.OnInputHoldStartEvent.Subscribe(point("holdStart"));
        m.OnInputHoldMoveEvent.Subscribe(point("holdMove"));
        m.OnInputHoldStopEvent.Subscribe(point("holdStop"));
        m.OnInputSwipeEvent.Subscribe(point("swipe"));
        m.OnInputSwipeLeft.Subscribe(plain("left"));
        m.OnInputSwipeRight.Subscribe(plain("right"));
        m.OnInputSwipeUp.Subscribe(plain("up"));
        m.OnInputSwipeDown.Subscribe(plain("down"));
    }
};

// ---------------------------------------------------------------- the decision table

struct GestureCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores only, as GoogleTest requires.
    const char* name;
    Path path;
    std::vector<std::string> expected;
    // Left empty when the case runs with the component's default settings; AddManager skips an
    // empty one.
    std::function<void(InputManager&)> configure = {};
};

// Sets both fields because holds are off by default: a type alone would raise no hold events.
void HoldOfType(InputManager& m, HoldType type) {
    m.m_holdEnabled = true;
    m.m_holdType = type;
}

const Vector2 kPress{100.0f, 100.0f};
// The third position repeats the second, which separates the hold types: the delta from the
// previous frame is then 0,0 while the delta from the start stays 10,0. The release is 30,5 from
// the press, too far for a tap and too short for a swipe, so only hold events follow tapDown.
const Path kWander{{100.0f, 100.0f}, {110.0f, 100.0f}, {110.0f, 100.0f}, {130.0f, 105.0f}};

// A function-local static is built on the first call, and kPress and kWander, defined above it in
// the same file, are initialised before any later object here could ask for the table.
const std::vector<GestureCase>& Cases() {
    // The limits are hit exactly. An offset of 6,8 has length 10, the tap distance. Seventeen
    // positions make 16 steps, 2 s, the swipe time, while 21 make 2.5 s. The amplitude is tested
    // twice: 80,70 is about 106 px long, so the swipe event is raised, but the larger axis has
    // only 80 of the 100 px needed for a direction. With one axis switched off the other decides
    // alone, so 300,120 counts as up.
    static const std::vector<GestureCase> cases = {
        // Taps: the press position, within 10 px and 0.5 s (both limits included).
        {"TapCarriesThePressPositionNotTheRelease", Line(kPress, {109, 100}, 3), {"tapDown 100,100", "tap 100,100"}},
        {"TapAtExactlyTheDistanceLimit", {kPress, {106, 108}}, {"tapDown 100,100", "tap 100,100"}},
        {"JustPastTheTapDistanceIsNoTap", {kPress, {110.5f, 100}}, {"tapDown 100,100"}},
        {"TapAtExactlyTheTimeLimit", Line(kPress, kPress, 5), {"tapDown 100,100", "tap 100,100"}},
        {"OneFramePastTheTimeLimitIsNoTap", Line(kPress, kPress, 6), {"tapDown 100,100"}},
        {"TapsOffRaiseNeitherTapDownNorTap", Line(kPress, kPress, 2), {},
         [](InputManager& m) { m.m_tapEnabled = false; }},

        // Swipes: at least 100 px within 2 s, then a direction.
        {"SwipeRight", Line(kPress, {250, 100}, 4), {"tapDown 100,100", "swipe 150,0", "right"}},
        {"SwipeLeft", Line({300, 100}, {150, 100}, 4), {"tapDown 300,100", "swipe -150,0", "left"}},
        {"SwipeUp", Line(kPress, {100, 300}, 4), {"tapDown 100,100", "swipe 0,200", "up"}},
        {"SwipeDown", Line({100, 400}, {100, 200}, 4), {"tapDown 100,400", "swipe 0,-200", "down"}},
        {"DiagonalLongEnoughButShortOnTheWinningAxis", Line(kPress, {180, 170}, 3),
         {"tapDown 100,100", "swipe 80,70"}},
        {"TieGoesHorizontal", Line({300, 300}, {200, 200}, 3), {"tapDown 300,300", "swipe -100,-100", "left"}},
        {"SwipeAtExactlyTheAmplitude", {kPress, {200, 100}}, {"tapDown 100,100", "swipe 100,0", "right"}},
        {"JustShortOfTheAmplitudeIsNoSwipe", {kPress, {199.5f, 100}}, {"tapDown 100,100"}},
        {"SwipeAtExactlyTheTimeLimit", Line(kPress, {400, 100}, 17), {"tapDown 100,100", "swipe 300,0", "right"}},
        {"TooSlowForASwipe", Line(kPress, {400, 100}, 21), {"tapDown 100,100"}},
        {"OnlyVerticalDecidesUpDespiteMoreSideways", Line(kPress, {400, 220}, 3),
         {"tapDown 100,100", "swipe 300,120", "up"},
         [](InputManager& m) { m.m_swipeXEnabled = false; }},
        {"OnlyHorizontalNeverTriesVertical", Line({100, 400}, {150, 100}, 3), {"tapDown 100,400", "swipe 50,-300"},
         [](InputManager& m) { m.m_swipeYEnabled = false; }},
        {"NoAxisLeavesOnlyTheSwipeEvent", Line(kPress, {300, 100}, 3), {"tapDown 100,100", "swipe 200,0"},
         [](InputManager& m) { m.m_swipeXEnabled = m.m_swipeYEnabled = false; }},
        {"SwipesOff", Line(kPress, {300, 100}, 3), {"tapDown 100,100"},
         [](InputManager& m) { m.m_swipeEnabled = false; }},
        {"OneReleaseMakesASwipeAndThenATapWhenTheLimitsOverlap", Line(kPress, {250, 100}, 3),
         {"tapDown 100,100", "swipe 150,0", "right", "tap 100,100"},
         [](InputManager& m) { m.m_maxTapDistance = 200.0f; }},

        // Holds: start at the press, a move every frame the finger stays down, a stop at the
        // release before the swipe and tap are decided.
        {"HoldsAreOffByDefault", kWander, {"tapDown 100,100"}},
        {"HoldDeltaFromPreviousIsTheDefaultType", kWander,
         {"tapDown 100,100", "holdStart 100,100", "holdMove 10,0", "holdMove 0,0", "holdStop 20,5"},
         [](InputManager& m) { m.m_holdEnabled = true; }},
        {"HoldDeltaFromStart", kWander,
         {"tapDown 100,100", "holdStart 100,100", "holdMove 10,0", "holdMove 10,0", "holdStop 30,5"},
         [](InputManager& m) { HoldOfType(m, HoldType::DeltaFromStart); }},
        {"HoldScreenPosition", kWander,
         {"tapDown 100,100", "holdStart 100,100", "holdMove 110,100", "holdMove 110,100", "holdStop 130,105"},
         [](InputManager& m) { HoldOfType(m, HoldType::ScreenPosition); }},
        {"HoldStopComesBeforeTheSwipeAndTheTap", Line(kPress, {250, 100}, 2),
         {"tapDown 100,100", "holdStart 100,100", "holdStop 150,0", "swipe 150,0", "right", "tap 100,100"},
         [](InputManager& m) {
             HoldOfType(m, HoldType::DeltaFromStart);
             // Widened so that the 150 px release also passes as a tap; one release then shows the
             // order of hold stop, swipe and tap.
             m.m_maxTapDistance = 200.0f;
         }},
        {"HoldWithoutTaps", Line(kPress, kPress, 2), {"holdStart 100,100", "holdStop 0,0"},
         [](InputManager& m) {
             m.m_holdEnabled = true;
             // The press is still followed without taps: the hold starts and stops, and only the
             // two tap events are missing.
             m.m_tapEnabled = false;
         }},

        // The virtual stick, radius 50: offset / radius, clamped, its centre dragged along
        // at the rim so that moving back reverses at once.
        {"StickPastTheRimReadsFullAndReversesOnTheWayBack", {kPress, {180, 100}, {120, 100}, {120, 100}},
         {"tapDown 100,100", "holdStart 100,100", "holdMove 1,0", "holdMove -0.2,0", "holdStop -0.2,0"},
         [](InputManager& m) { HoldOfType(m, HoldType::VirtualStick); }},
        {"StickInsideTheRimIsProportionalAndClampsEachAxisBeyond",
         {{500, 500}, {530, 460}, {800, 100}, {800, 100}, {800, 100}},
         {"tapDown 500,500", "holdStart 500,500", "holdMove 0.6,-0.8", "holdMove 1,-1", "holdMove 0.6,-0.8",
          "holdStop 0.6,-0.8", "swipe 300,-400", "down"},
         [](InputManager& m) { HoldOfType(m, HoldType::VirtualStick); }},
        {"StickRadiusIsConfigurable", {kPress, {110, 95}, {110, 95}},
         {"holdStart 100,100", "holdMove 0.5,-0.25", "holdStop 0.5,-0.25"},
         [](InputManager& m) {
             HoldOfType(m, HoldType::VirtualStick);
             // The offset 10,-5 divided by 20 gives 0.5,-0.25. At the default 50 the first stick
             // case reads 80 / 50 = 1.6, clamped to 1, and drags the centre to x = 180 - 50 = 130,
             // so moving back to 120 reads (120 - 130) / 50 = -0.2.
             m.m_maxDistanceFromVirtualStick = 20.0f;
             m.m_tapEnabled = false;
         }},
    };
    return cases;
}

class GestureTable : public ::testing::TestWithParam<GestureCase> {};

TEST_P(GestureTable, RaisesTheExpectedEventsInOrder) {
    const GestureCase& c = GetParam();
    GestureRig rig;
    rig.AddManager(c.configure);
    rig.Play(c.path);
    // Compares the whole list, so an extra event or a changed order fails just as a missing event
    // does.
    EXPECT_EQ(rig.events, c.expected);
    EXPECT_FALSE(rig.manager->IsDown());
}

// Names each test after its case; without this function GoogleTest would number them.
INSTANTIATE_TEST_SUITE_P(InputManagerTest, GestureTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<GestureCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- press state and fingers

TEST(InputManagerTest, IsDownFromThePressFrameUntilTheReleaseFrame) {
    GestureRig rig;
    rig.AddManager();
    EXPECT_EQ(InputManager::Instance(), rig.manager.Get());
    EXPECT_FALSE(rig.manager->IsDown());
    rig.Down(kPress);
    EXPECT_TRUE(rig.manager->IsDown());
    // A frame without new input: a resting finger must still count as down.
    rig.Frame();
    rig.Move({300, 300});
    EXPECT_TRUE(rig.manager->IsDown());
    rig.Up({300, 300});
    EXPECT_FALSE(rig.manager->IsDown());
}

TEST(InputManagerTest, AReleaseWithoutAPressRaisesNothing) {
    GestureRig rig;
    rig.Down(kPress);  // before the component exists
    // Raised far above the time that passes here, so the missing tap can only come from the
    // missing press and not from the time limit.
    rig.AddManager([](InputManager& m) { m.m_maxTapTime = 10.0f; });
    rig.Up(kPress);
    EXPECT_TRUE(rig.events.empty());
    EXPECT_FALSE(rig.manager->IsDown());
}

TEST(InputManagerTest, ACancelledTouchEndsTheGestureLikeALift) {
    GestureRig rig;
    rig.AddManager();
    rig.Down(kPress);
    // The cancel takes effect for the component in the next frame. The finger has not moved and
    // only 0.125 s have gone by, so the ending qualifies as a tap.
    rig.input.CancelAll();
    rig.Frame();
    EXPECT_EQ(rig.events, (std::vector<std::string>{"tapDown 100,100", "tap 100,100"}));
    EXPECT_FALSE(rig.manager->IsDown());
}

TEST(InputManagerTest, ANewPressRestartsTheGestureAndItsClock) {
    GestureRig rig;
    rig.AddManager();
    rig.Down({700, 700});
    // The lift is missed while the component is off; the next press starts afresh.
    rig.manager->SetEnabled(false);
    rig.Up({700, 700});
    // One second passes, more than the tap time. Measured from the first press, the last release
    // would come after 11 steps, 1.375 s, and about 849 px away, which is a swipe. The expected
    // list has a tap instead, so both position and clock must have been reset.
    rig.runtime.Step(8, kStep);
    rig.manager->SetEnabled(true);
    rig.Down(kPress);
    rig.Up(kPress);
    // A tap at the new press: measured from where and when it went down, not the first.
    EXPECT_EQ(rig.events, (std::vector<std::string>{"tapDown 700,700", "tapDown 100,100", "tap 100,100"}));
}

TEST(InputManagerTest, WithoutTouchesTheMouseSwipesAndTapsLikeAFinger) {
    GestureRig rig;
    rig.AddManager();
    rig.input.MouseDown(kPress);
    rig.Frame();
    EXPECT_TRUE(rig.manager->IsDown());
    rig.input.MouseMove({300, 100});
    rig.Frame();
    rig.input.MouseUp({300, 100});
    rig.Frame();
    rig.Frame();  // a released mouse raises nothing more
    EXPECT_EQ(rig.events, (std::vector<std::string>{"tapDown 100,100", "swipe 200,0", "right"}));
    EXPECT_FALSE(rig.manager->IsDown());

    // Drops the swipe's events so that the second list holds only the click.
    rig.events.clear();
    rig.input.MouseDown({500, 500});
    rig.Frame();
    rig.input.MouseUp({500, 500});
    rig.Frame();
    EXPECT_EQ(rig.events, (std::vector<std::string>{"tapDown 500,500", "tap 500,500"}));
}

TEST(InputManagerTest, OnlyTheFirstFingerIsFollowed) {
    GestureRig rig;
    // With screen positions each holdMove tells which finger was read: 100,100 in all three frames
    // in which the second finger goes down, moves and lifts. The first finger lifts four steps
    // after its press, exactly 0.5 s, so the tap still counts.
    rig.AddManager([](InputManager& m) { HoldOfType(m, HoldType::ScreenPosition); });
    rig.Down(kPress, 0);
    rig.Down({400, 400}, 1);
    rig.Move({900, 400}, 1);
    rig.Up({900, 400}, 1);
    rig.Up(kPress, 0);
    EXPECT_EQ(rig.events, (std::vector<std::string>{"tapDown 100,100", "holdStart 100,100", "holdMove 100,100",
                                                    "holdMove 100,100", "holdMove 100,100", "holdStop 100,100",
                                                    "tap 100,100"}));
}

TEST(InputManagerTest, ASecondFingerLeftDownAfterTheFirstLiftsMakesNoGesture) {
    GestureRig rig;
    rig.AddManager();
    rig.Down(kPress, 0);
    // This finger later travels from 400 to 700. If its press had been taken over when the first
    // finger lifted, those 300 px would be a swipe.
    rig.Down({400, 400}, 1);
    rig.Up(kPress, 0);
    EXPECT_EQ(rig.events, (std::vector<std::string>{"tapDown 100,100", "tap 100,100"}));
    // The remaining finger now comes first, but its press was never seen.
    rig.Move({700, 400}, 1);
    rig.Up({700, 400}, 1);
    EXPECT_EQ(rig.events, (std::vector<std::string>{"tapDown 100,100", "tap 100,100"}));
    EXPECT_FALSE(rig.manager->IsDown());
}

TEST(InputManagerTest, TurningMultiTouchOffMidPressEndsOnlyTheOtherFingers) {
    GestureRig rig;
    rig.AddManager();
    rig.Down(kPress, 0);
    rig.Down({400, 400}, 1);
    // Switched off while both fingers are down. The first finger then lifts 150 px from its press
    // after four steps, and the swipe shows that its original start was kept.
    rig.input.SetMultiTouchEnabled(false);
    rig.Frame();  // the second finger is cancelled here; the first keeps its press
    EXPECT_TRUE(rig.manager->IsDown());
    rig.Move({250, 100}, 0);
    rig.Up({250, 100}, 0);
    EXPECT_EQ(rig.events, (std::vector<std::string>{"tapDown 100,100", "swipe 150,0", "right"}));
}

// ---------------------------------------------------------------- bad configuration

TEST(InputManagerTest, ANonPositiveStickRadiusIsReportedOnceAndReadsFullDeflection) {
    // Declared before the rig so that it is already listening when the component is created and
    // through each frame after that.
    LogCapture log;
    GestureRig rig;
    rig.AddManager([](InputManager& m) {
        HoldOfType(m, HoldType::VirtualStick);
        m.m_maxDistanceFromVirtualStick = 0.0f;
        m.m_tapEnabled = false;
    });
    // With no radius the centre is dragged all the way to the finger, so each reading is the
    // direction from the previous position at full deflection: 30,0 gives 1,0, then 0,-10 gives
    // 0,-1, then -10,0 gives -1,0.
    rig.Play({kPress, {130, 100}, {130, 90}, {120, 90}});
    EXPECT_EQ(rig.events,
              (std::vector<std::string>{"holdStart 100,100", "holdMove 1,0", "holdMove 0,-1", "holdStop -1,0"}));
    const std::vector<std::string> warnings = log.Messages(LogLevel::Warning);
    // One warning for a press of several frames. This is an ASSERT because front() on an empty
    // list is undefined.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings.front().find("m_maxDistanceFromVirtualStick"), std::string::npos);
}

}  // namespace
}  // namespace quodra
