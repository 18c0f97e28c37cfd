/*
 * Plays JSON input scripts through the InputSystem and compares the touches, pointer and keys seen
 * in each frame with a written-out list. A script is parsed, handed to Play and then advances as
 * the runtime is stepped. Its times are measured on the runtime's clock, not from the call to
 * Play, so a script started late finds its actions already due. Actions due together are spread
 * over frames so that each touch phase can be seen. Object names are turned into positions by the
 * installed locator when an action fires, and an action whose object cannot be found is logged and
 * skipped.
 */
#include "platform/input/InputScriptPlayer.h"

#include "TouchLog.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::DescribePointer;
using testing::DescribeTouches;
using Frames = std::vector<std::string>;

// Quarter-second frames: every frame's real time is exact, so are the drag's positions.
constexpr double kStep = 0.25;

// The file name passed here is the one that the log messages quote before the line number, as in
// "s.json:2".
InputScript ScriptOf(const char* text) {
    InputScript::Result r = InputScript::Parse(text, "s.json");
    EXPECT_EQ(r.error, "");
    return std::move(r.script);
}

// Takes one description after each step, so entry i is what game code would see in that frame.
// With the pointer included, it follows the touches after a slash.
Frames PlayFrames(testing::TestRuntime& runtime, int frames, bool withPointer = false) {
    Frames out;
    for (int i = 0; i < frames; ++i) {
        runtime.Step(1, kStep);
        out.push_back(withPointer ? DescribeTouches() + " / " + DescribePointer() : DescribeTouches());
    }
    return out;
}

TEST(InputScriptPlayerTest, ATapAndADragArriveAsTouchesFrameByFrame) {
    testing::TestRuntime runtime;
    InputSystem& input = runtime->FindOrInstall<InputSystem>();
    input.Play(ScriptOf(R"([
        {"action": "tap", "at": 0.5, "x": 100, "y": 200},
        {"action": "drag", "at": 1.0, "from": {"x": 0, "y": 0}, "to": {"x": 400, "y": 200}, "duration": 1.0},
        {"action": "down", "at": 2.25, "x": 10, "y": 10},
        {"action": "up", "at": 2.75, "x": 30, "y": 10}
    ])"));
    EXPECT_TRUE(input.ScriptPlaying());
    // The drag covers 400,200 in 1 s, so each frame of 0.25 s moves it by 100,50; at 1.25 s, a
    // quarter of the way, it is at 100,50. A tap lifts one frame after it presses. Once no touch
    // is left, the pointer stays at the last position, 30,10.
    const Frames expected = {
        " / up 0,0",                                        // 0.25 s
        "0 Began 100,200 d+0,+0 / pressed held 100,200",    // 0.5 s
        "0 Ended 100,200 d+0,+0 / released 100,200",        // 0.75 s
        "0 Began 0,0 d+0,+0 / pressed held 0,0",            // 1.0 s
        "0 Moved 100,50 d+100,+50 / held 100,50",           // 1.25 s
        "0 Moved 200,100 d+100,+50 / held 200,100",         // 1.5 s
        "0 Moved 300,150 d+100,+50 / held 300,150",         // 1.75 s
        "0 Ended 400,200 d+100,+50 / released 400,200",     // 2.0 s
        "0 Began 10,10 d+0,+0 / pressed held 10,10",        // 2.25 s
        "0 Stationary 10,10 d+0,+0 / held 10,10",           // 2.5 s
        "0 Ended 30,10 d+20,+0 / released 30,10",           // 2.75 s
        " / up 30,10",                                      // 3.0 s
    };
    EXPECT_EQ(PlayFrames(runtime, 12, true), expected);
    EXPECT_FALSE(input.ScriptPlaying());
}

TEST(InputScriptPlayerTest, ActionsDueTogetherStillShowEachPhase) {
    testing::TestRuntime runtime;
    InputSystem& input = runtime->FindOrInstall<InputSystem>();
    // Started late: both taps are already due in the first frame.
    runtime.Step(8, kStep);
    input.Play(ScriptOf(R"([
        {"action": "tap", "at": 0.5, "x": 1, "y": 2},
        {"action": "tap", "at": 0.5, "x": 3, "y": 4}
    ])"));
    // The second tap waits until the first has lifted, although both were due. Each tap needs one
    // frame for Began and one for Ended, so two taps fill four frames and the fifth is empty.
    EXPECT_EQ(PlayFrames(runtime, 5),
              (Frames{"0 Began 1,2 d+0,+0", "0 Ended 1,2 d+0,+0", "0 Began 3,4 d+0,+0", "0 Ended 3,4 d+0,+0", ""}));
}

// Keys press at their time, each in a frame of its own; like any action, one due with a
// tap waits for the tap's finger to lift.
TEST(InputScriptPlayerTest, KeysArePressedAtTheirTimeBesideTheFinger) {
    testing::TestRuntime runtime;
    InputSystem& input = runtime->FindOrInstall<InputSystem>();
    input.Play(ScriptOf(R"([
        {"action": "key", "at": 0.5, "key": "Escape"},
        {"action": "tap", "at": 1.0, "x": 1, "y": 2},
        {"action": "key", "at": 1.0, "key": "F11"},
        {"action": "key", "at": 1.0, "key": "F11"}
    ])"));
    Frames frames;
    for (int i = 0; i < 6; ++i) {
        runtime.Step(1, kStep);
        // Keys are read after every single step because a press shows for one frame only.
        frames.push_back(DescribeTouches() + (input.BackPressed() ? " back" : "") +
                         (input.FullScreenPressed() ? " F11" : ""));
    }
    // Three actions are due at 1.0 s. The tap begins in that frame, the first F11 comes with its
    // lift at 1.25 s, and the second F11 follows at 1.5 s, since two presses in one frame would
    // read as one.
    EXPECT_EQ(frames, (Frames{"", " back", "", "0 Began 1,2 d+0,+0", "0 Ended 1,2 d+0,+0 F11", " F11"}));
    EXPECT_FALSE(input.ScriptPlaying());
}

TEST(InputScriptPlayerTest, ObjectsAreLookedUpWhenTheActionFires) {
    testing::TestRuntime runtime;
    InputSystem& input = runtime->FindOrInstall<InputSystem>();
    std::map<std::string, Vector2> objects;
    // The map is captured by reference, so changes made to it between frames are seen by the next
    // lookup.
    input.SetObjectLocator([&objects](const std::string& name) -> std::optional<Vector2> {
        auto it = objects.find(name);
        return it == objects.end() ? std::nullopt : std::optional<Vector2>(it->second);
    });
    input.Play(ScriptOf(R"([
        {"action": "tap", "at": 0.25, "object": "Star"},
        {"action": "drag", "at": 1.0, "from": {"object": "Piece"}, "to": {"object": "Slot"}, "duration": 0.5}
    ])"));
    // Set only after Play, so the tap can find it only by looking it up when it fires.
    objects["Star"] = {10, 20};
    EXPECT_EQ(PlayFrames(runtime, 1), (Frames{"0 Began 10,20 d+0,+0"}));
    objects["Star"] = {99, 99};  // already tapped: the lift stays where the tap was
    objects["Piece"] = {0, 0};
    objects["Slot"] = {300, 500};
    EXPECT_EQ(PlayFrames(runtime, 1), (Frames{"0 Ended 10,20 d+0,+0"}));
    // Passes the idle frame at 0.75 s, leaving the drag to start in the next one.
    PlayFrames(runtime, 1);
    objects["Piece"] = {100, 100};  // moved before the drag starts: the drag starts there
    // From 100,100 to 300,500 in 0.5 s takes two frames of 100,200 each, so the middle frame is at
    // 200,300.
    EXPECT_EQ(PlayFrames(runtime, 3),
              (Frames{"0 Began 100,100 d+0,+0", "0 Moved 200,300 d+100,+200", "0 Ended 300,500 d+100,+200"}));
}

TEST(InputScriptPlayerTest, AMissingObjectIsReportedOnceAndItsActionSkipped) {
    testing::TestRuntime runtime;
    InputSystem& input = runtime->FindOrInstall<InputSystem>();
    const char* script = R"([
        {"action": "tap", "at": 0.25, "object": "Ghost"},
        {"action": "tap", "at": 0.5, "x": 5, "y": 6},
        {"action": "drag", "at": 1, "from": {"x": 0, "y": 0}, "to": {"object": "Ghost"}, "duration": 1}
    ])";
    {
        LogCapture log;
        input.Play(ScriptOf(script));
        EXPECT_EQ(PlayFrames(runtime, 6), (Frames{"", "0 Began 5,6 d+0,+0", "0 Ended 5,6 d+0,+0", "", "", ""}));
        EXPECT_EQ(log.Messages(LogLevel::Error),
                  (std::vector<std::string>{
                      "input script s.json:2: cannot find object \"Ghost\" (nothing locates objects yet); the \"tap\" "
                      "is skipped",
                      "input script s.json:4: cannot find object \"Ghost\" (nothing locates objects yet); the "
                      "\"drag\" is skipped"}));
        // Only 1.5 s have passed. A drag that had really started at 1 s would run until 2 s, so
        // the skipped one takes up no time.
        EXPECT_FALSE(input.ScriptPlaying());
    }
    // With a locator in place that finds nothing, the message loses its remark that nothing
    // locates objects yet.
    input.SetObjectLocator([](const std::string&) { return std::nullopt; });
    LogCapture log;
    input.Play(ScriptOf(script));  // its times have passed: everything is due at once
    // The skipped tap costs no frame: the tap behind it begins in the very first one.
    EXPECT_EQ(PlayFrames(runtime, 3), (Frames{"0 Began 5,6 d+0,+0", "0 Ended 5,6 d+0,+0", ""}));
    EXPECT_EQ(
        log.Messages(LogLevel::Error),
        (std::vector<std::string>{"input script s.json:2: cannot find object \"Ghost\"; the \"tap\" is skipped",
                                  "input script s.json:4: cannot find object \"Ghost\"; the \"drag\" is skipped"}));
}

TEST(InputScriptPlayerTest, ScriptedTouchesFollowTheSameRulesAsRealOnes) {
    testing::TestRuntime runtime;
    InputSystem& input = runtime->FindOrInstall<InputSystem>();
    input.SetMultiTouchEnabled(false);
    // Goes down before any frame is stepped, hence ahead of the scripted finger, and with
    // multi-touch off only one of them is let through.
    input.FingerDown({1, 1}, {50, 50});
    input.Play(ScriptOf(R"([
        {"action": "down", "at": 0.5, "x": 100, "y": 100},
        {"action": "move", "at": 0.75, "x": 110, "y": 100}
    ])"));
    // The real finger came first; the scripted one is ignored while it is down.
    EXPECT_EQ(PlayFrames(runtime, 3),
              (Frames{"0 Began 50,50 d+0,+0", "0 Stationary 50,50 d+0,+0", "0 Stationary 50,50 d+0,+0"}));

    // A new script lifts the finger the old one left down.
    input.SetMultiTouchEnabled(true);
    input.FingerUp({1, 1}, {50, 50});
    // Uses up the frame that reports the real finger's lift, so the next script starts with no
    // touch on screen.
    PlayFrames(runtime, 1);
    // Time 0 has long passed on the runtime's clock, so the press is due in the very next frame.
    input.Play(ScriptOf(R"([{"action": "down", "at": 0, "x": 7, "y": 8}])"));
    EXPECT_EQ(PlayFrames(runtime, 1), (Frames{"0 Began 7,8 d+0,+0"}));
    // A script without actions still replaces the old one, whose finger is then lifted where it
    // was, at 7,8.
    input.Play(ScriptOf("[]"));
    EXPECT_EQ(PlayFrames(runtime, 2), (Frames{"0 Ended 7,8 d+0,+0", ""}));
}

}  // namespace
}  // namespace quodra
