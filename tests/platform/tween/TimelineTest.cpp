/*
 * Builds timelines from tweens, steps a test runtime to chosen moments and compares the targets
 * with values worked out from each piece's start and length. The tests go from a realistic popup
 * to the placement rules, nesting, loops, killing, destroyed targets and refused pieces. Swatches
 * stand for widgets and count their writes, while transforms carry scale, position and rotation. A
 * timeline is put together before the first step, because it can't be changed once it runs.
 */
#include "platform/tween/Timeline.h"

#include "Swatch.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::ColorTo;
using testing::FadeTo;
using testing::MakeSwatch;
using testing::Swatch;

// Expected progress of a tween that sets no ease of its own. It asks the same function with the
// default settings, so these tests follow if the default ease changes.
float Eased(float t) { return EvaluateEase(kDefaultEase, t, kDefaultOvershoot, 0.0f); }

// ---------------------------------------------------------------- a popup

// A popup over a dimmed background: the popup's alpha is its canvas group's.
struct Popup {
    Swatch* background;
    Swatch* panel;
    // The transform of the panel's object, kept here so that the tests can read scale and position
    // directly.
    Transform* transform;
};

// Leaves the popup in its hidden pose, which the showing tweens read as their start. The
// background begins at 0.7 so that the jump to 0 made by From can be seen.
Popup MakePopup() {
    Popup p{MakeSwatch("Background"), MakeSwatch("Popup"), nullptr};
    p.transform = &p.panel->GetTransform();
    p.transform->SetLocalScale({0, 0, 0});
    p.transform->SetLocalPosition({0, -100, 0});
    p.panel->alpha = 0.0f;
    p.background->alpha = 0.7f;
    return p;
}

// Shows the popup, holds it for `time` seconds and hides it again.
Timeline ShowPopup(const Popup& p, float time, std::function<void()> done) {
    Transform& t = *p.transform;
    auto seq = Tween::Timeline();
    // With time = 1 the pieces run as follows: the wait to 0.05, scale and panel fade from 0.05 to
    // 0.55, the move to 0.25, and the inserted background fade from 0.1 to 0.6. The hold starts at
    // 0.6, the latest end so far, and lasts to 1.6. The background then fades until 1.85, scale
    // and panel hide until 2.1, and the callback comes at 2.1.
    seq.AppendInterval(0.05f)
        .Append(Tween::Scale(t, 1.0f, 0.5f))
        .Join(FadeTo(p.panel, 1.0f, 0.5f))
        .Join(Tween::MoveLocalY(t, 0.0f, 0.2f))
        .Insert(0.1f, FadeTo(p.background, 1.0f, 0.5f).From(0.0f))
        .AppendInterval(time)
        .Append(FadeTo(p.background, 0.0f, 0.25f))
        .Append(Tween::Scale(t, 0.0f, 0.25f))
        .Join(FadeTo(p.panel, 0.0f, 0.25f))
        .AppendCallback(std::move(done));
    return seq;
}

// Samples the popup at moments where the progress of each piece is a simple fraction.
TEST(TimelineTest, PopupShowsHoldsAndHidesOnTime) {
    testing::TestRuntime runtime;
    const Popup p = MakePopup();
    int done = 0;
    ShowPopup(p, 1.0f, [&] { ++done; });
    EXPECT_EQ(p.background->alpha, 0.0f);  // set at once by From
    const double dt = 0.025;

    runtime.Step(2, dt);  // 0.05 s: only the first wait has passed
    EXPECT_EQ(p.transform->LocalScale(), Vector3(0, 0, 0));
    EXPECT_EQ(p.transform->LocalPosition().y, -100.0f);
    EXPECT_EQ(p.background->alpha, 0.0f);
    runtime.Step(10, dt);  // 0.3 s
    // The scale started at 0.05 s and takes 0.5 s: (0.3 - 0.05) / 0.5 = 0.5.
    EXPECT_NEAR(p.transform->LocalScale().x, Eased(0.5f), 1e-5f);
    EXPECT_NEAR(p.panel->alpha, Eased(0.5f), 1e-5f);
    EXPECT_EQ(p.transform->LocalPosition().y, 0.0f);  // done at 0.25 s
    // The background started later, at 0.1 s: (0.3 - 0.1) / 0.5 = 0.4.
    EXPECT_NEAR(p.background->alpha, Eased(0.4f), 1e-5f);
    runtime.Step(12, dt);  // 0.6 s: all shown
    EXPECT_EQ(p.transform->LocalScale(), Vector3(1, 1, 1));
    EXPECT_EQ(p.background->alpha, 1.0f);
    runtime.Step(45, dt);  // 1.725 s: halfway through the background's fade
    // The fade starts at 1.6 s, so its progress is (1.725 - 1.6) / 0.25 = 0.5. The popup itself
    // has not begun to hide, as it is appended after this fade.
    EXPECT_NEAR(p.background->alpha, 1.0f - Eased(0.5f), 1e-5f);
    EXPECT_EQ(p.transform->LocalScale(), Vector3(1, 1, 1));
    runtime.Step(10, dt);  // 1.975 s: halfway through hiding
    EXPECT_EQ(p.background->alpha, 0.0f);
    // Hiding starts at 1.85 s: (1.975 - 1.85) / 0.25 = 0.5, and the value runs down from 1.
    EXPECT_NEAR(p.transform->LocalScale().x, 1.0f - Eased(0.5f), 1e-5f);
    EXPECT_NEAR(p.panel->alpha, 1.0f - Eased(0.5f), 1e-5f);
    runtime.Step(4, dt);
    // 83 frames make 2.075 s, one frame short of the end.
    EXPECT_EQ(done, 0);
    runtime.Step(1, dt);  // 2.1 s
    EXPECT_EQ(done, 1);
    EXPECT_EQ(p.transform->LocalScale(), Vector3(0, 0, 0));
    EXPECT_EQ(p.panel->alpha, 0.0f);
}

class PopupLengthTest : public ::testing::TestWithParam<float> {};

// The length must not depend on how frames are cut: the whole popup is run here in only two steps.
TEST_P(PopupLengthTest, EndsAtExactlyTheShowingPlusTheHoldPlusTheHiding) {
    const float time = GetParam();
    testing::TestRuntime runtime;
    const Popup p = MakePopup();
    int done = 0;
    Timeline seq = ShowPopup(p, time, [&] { ++done; });
    // 0.6 s of showing, the hold, then two hiding steps of 0.25 s each. A hold of 0.35 gives 1.45
    // s.
    const double end = 0.6 + time + 0.5;
    EXPECT_NEAR(seq.Duration(), end, 1e-6);
    // One long frame runs every piece in order, then a short one reaches the end.
    runtime.Step(1, end - 0.001);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(seq.IsActive());
    // With 1 ms left the hiding scale is almost at 0. This needs the showing, the hold and the
    // background fade to have run inside the same long frame.
    EXPECT_LT(p.transform->LocalScale().x, 0.1f);
    runtime.Step(1, 0.001);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(p.transform->LocalScale(), Vector3(0, 0, 0));
    EXPECT_EQ(p.background->alpha, 0.0f);
    EXPECT_EQ(p.panel->alpha, 0.0f);
}

// A hold of 0 is included: hiding then starts at the moment when showing ends, and the popup lasts
// 1.1 s.
INSTANTIATE_TEST_SUITE_P(Table, PopupLengthTest, ::testing::Values(0.0f, 0.35f, 1.0f, 2.5f));

// ---------------------------------------------------------------- placement

TEST(TimelineTest, GridCellsStartOneAfterAnotherAndTheCompletionFollowsTheLast) {
    testing::TestRuntime runtime;
    std::vector<Transform*> cells;
    auto grid = Tween::Timeline();
    for (int i = 0; i < 10; ++i) {
        Transform& cell = GameObject::Create("Cell")->GetTransform();
        cell.SetLocalScale({0, 0, 0});
        cells.push_back(&cell);
        grid.Insert(static_cast<float>(i) * 0.025f, Tween::Scale(cell, 1.0f, 0.2f));
    }
    int done = 0;
    grid.OnComplete([&] { ++done; });
    // The tenth cell starts at 9 * 0.025 = 0.225 s and ends at 0.425 s.
    EXPECT_NEAR(grid.Duration(), 9 * 0.025 + 0.2, 1e-6);

    runtime.Step(4, 0.025);  // 0.1 s
    for (int i = 0; i < 10; ++i) {
        // Cell 2 started at 0.05 s and is at (0.1 - 0.05) / 0.2 = 0.25. From cell 4 on the result
        // is 0 or below, and max keeps those at their starting scale.
        const float expected = Eased(std::max(0.0f, (0.1f - 0.025f * static_cast<float>(i)) / 0.2f));
        EXPECT_NEAR(cells[static_cast<std::size_t>(i)]->LocalScale().x, expected, 1e-5f) << "cell " << i;
    }
    // 16 frames make 0.4 s, when the last cell is still growing.
    runtime.Step(12, 0.025);
    EXPECT_EQ(done, 0);
    runtime.Step(1, 0.025);  // 0.425 s
    EXPECT_EQ(done, 1);
    for (Transform* cell : cells) EXPECT_EQ(cell->LocalScale(), Vector3(1, 1, 1));
}

// Mixes the ways of placing a piece and checks every piece at every frame against a start and
// length written down by hand.
TEST(TimelineTest, AppendJoinInsertIntervalsAndCallbacksLandAtExactTimes) {
    testing::TestRuntime runtime;
    // What the test expects of one piece. The start is counted from the beginning of the timeline
    // and includes the piece's own delay.
    struct Span {
        Swatch* swatch;
        double start;
        double length;
    };
    std::vector<Span> spans;
    // Makes a target with its tween and notes the expected span. The start is only recorded, not
    // given to the tween, so the timeline has to arrive at it by itself.
    const auto piece = [&](double start, float length) {
        Swatch* s = MakeSwatch();
        s->alpha = 0.0f;
        spans.push_back({s, start, length});
        return FadeTo(s, 1.0f, length).SetEase(Ease::Linear);
    };
    std::vector<std::string> calls;
    std::vector<double> callTimes;
    // Returns a callback holding its own copy of the name, since the parameter is gone by the time
    // it runs. The two lists are captured by reference and outlive the calls.
    const auto record = [&](std::string name) {
        return [&, name] {
            calls.push_back(name);
            callTimes.push_back(Time::GameTime());
        };
    };
    auto seq = Tween::Timeline();
    // Join takes the start of the piece placed just before it, even when that piece was inserted.
    // Append and AppendInterval go on from the latest end: neither insert nor join reaches past
    // 0.5 s, so the interval runs from 0.5 to 0.6.
    seq.Append(piece(0.0, 0.3f))                      // 0 - 0.3
        .Join(piece(0.05, 0.1f).SetDelay(0.05f))      // with the first, after its own delay
        .Append(piece(0.3, 0.2f))                     // after the longest so far
        .Insert(0.05f, piece(0.05, 0.1f))             // 0.05 - 0.15
        .Join(piece(0.05, 0.25f))                     // with the inserted one
        .AppendInterval(0.1f)                         // to 0.6
        .AppendCallback(record("end"))
        .InsertCallback(0.25f, record("quarter"))
        .OnComplete(record("complete"));
    EXPECT_NEAR(seq.Duration(), 0.6, 1e-6);

    const double dt = 0.025;
    // The 26th frame lies past the end at 0.6 s and shows that finished pieces stay at their end
    // values.
    for (int frame = 1; frame <= 26; ++frame) {
        runtime.Step(1, dt);
        const double now = frame * dt;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            // A piece that starts at 0.05 s and lasts 0.25 s is at (0.175 - 0.05) / 0.25 = 0.5 on
            // frame 7. The clamp covers the time before its start and after its end.
            const double expected = std::clamp((now - spans[i].start) / spans[i].length, 0.0, 1.0);
            EXPECT_NEAR(spans[i].swatch->alpha, expected, 1e-5) << "piece " << i << " at " << now << " s";
        }
    }
    // The callback at 0.25 s was added after the one at the end and still comes first, so time
    // decides and not the order of the calls. At 0.6 s the appended callback runs before the
    // completion.
    EXPECT_EQ(calls, (std::vector<std::string>{"quarter", "end", "complete"}));
    // Stops the test here if a call is missing, as the lines below index the list.
    ASSERT_EQ(callTimes.size(), 3u);
    EXPECT_NEAR(callTimes[0], 0.25, 1e-9);
    EXPECT_NEAR(callTimes[1], 0.6, 1e-9);
    EXPECT_NEAR(callTimes[2], 0.6, 1e-9);
}

// Puts a timeline that loops twice behind a tween and checks that its loops count towards the
// outer length.
TEST(TimelineTest, NestedTimelineRunsInPlaceWithItsOwnLoopsAndCallbacks) {
    testing::TestRuntime runtime;
    Swatch* first = MakeSwatch("First");
    Swatch* second = MakeSwatch("Second");
    first->alpha = second->alpha = 0.0f;
    int calls = 0;
    int innerDone = 0;
    int outerDone = 0;
    auto inner = Tween::Timeline();
    // The callback belongs to a single loop and runs once in each, while OnComplete waits for the
    // last one.
    inner.Append(FadeTo(second, 1.0f, 0.25f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++calls; })
        .SetLoops(2)
        .OnComplete([&] { ++innerDone; });
    auto outer = Tween::Timeline();
    outer.Append(FadeTo(first, 1.0f, 0.5f).SetEase(Ease::Linear)).Append(inner).OnComplete([&] { ++outerDone; });
    // 0.5 s for the first fade and 2 * 0.25 s for the inner loops.
    EXPECT_NEAR(outer.Duration(), 1.0, 1e-6);

    const double dt = 1.0 / 64.0;
    runtime.Step(32, dt);
    EXPECT_EQ(first->alpha, 1.0f);
    EXPECT_EQ(second->alpha, 0.0f);
    runtime.Step(8, dt);
    // 40 frames make 0.625 s, which is 0.125 s into an inner loop of 0.25 s.
    EXPECT_NEAR(second->alpha, 0.5f, 1e-6f);
    runtime.Step(8, dt);  // 0.75 s: the first inner loop is over, the second restarts from 0
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(second->alpha, 0.0f);
    EXPECT_EQ(innerDone, 0);
    runtime.Step(16, dt);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(innerDone, 1);
    EXPECT_EQ(outerDone, 1);
    // The last loop stays at its end value and doesn't rewind as the first one did.
    EXPECT_EQ(second->alpha, 1.0f);
}

// ---------------------------------------------------------------- loops

TEST(TimelineTest, CountedPulseRestartsEachRepetitionAndEndsAfterAllOfThem) {
    testing::TestRuntime runtime;
    Swatch* badge = MakeSwatch("Badge");
    Transform& t = badge->GetTransform();
    const Color orange{1.0f, 0.5f, 0.0f, 1.0f};
    int done = 0;
    auto pulse = Tween::Timeline();
    pulse.Append(ColorTo(badge, orange, 0.25f).From(Color::White()).SetEase(Ease::Linear))
        .Join(Tween::Scale(t, 1.0f, 0.25f).From(0.8f).SetEase(Ease::Linear))
        .SetLoops(3)
        .OnComplete([&] { ++done; });
    // From is applied while the timeline is being built, before any frame.
    EXPECT_EQ(t.LocalScale().x, 0.8f);

    const double dt = 1.0 / 64.0;
    runtime.Step(8, dt);
    // Halfway through the first repetition: 0.8 + 0.5 * 0.2 = 0.9, and green goes from 1 to 0.75
    // on its way to 0.5.
    EXPECT_NEAR(t.LocalScale().x, 0.9f, 1e-6f);
    EXPECT_NEAR(badge->color.g, 0.75f, 1e-6f);
    runtime.Step(8, dt);  // 0.25 s: the second repetition begins at 0.8 again
    EXPECT_EQ(t.LocalScale().x, 0.8f);
    EXPECT_EQ(badge->color, Color::White());
    runtime.Step(4, dt);
    // 4 of 16 frames into the second repetition: 0.8 + 0.25 * 0.2 = 0.85.
    EXPECT_NEAR(t.LocalScale().x, 0.85f, 1e-6f);
    runtime.Step(27, dt);
    EXPECT_EQ(done, 0);
    runtime.Step(1, dt);  // 0.75 s
    EXPECT_EQ(done, 1);
    // On the boundary after the last repetition the end values stand, whereas the boundary at 0.25
    // s showed the start values.
    EXPECT_EQ(t.LocalScale(), Vector3(1, 1, 1));
    EXPECT_EQ(badge->color, orange);
}

struct TimelineLoopCase {
    const char* name;
    LoopType type;
    float xAt1_25;  // a walk of +10 on x in 0.5 s, then a turn to 90 degrees in 0.5 s, three times
    float angleAt1_25;
    float xEnd;
    float angleEnd;
};

class TimelineLoopTest : public ::testing::TestWithParam<TimelineLoopCase> {};

// Shows how the loop type acts on pieces that run one after another, including one that hasn't
// started yet in the current loop.
TEST_P(TimelineLoopTest, RestartRewindsEveryPieceAndIncrementalContinuesIt) {
    const TimelineLoopCase& c = GetParam();
    testing::TestRuntime runtime;
    Transform& t = GameObject::Create("Walker")->GetTransform();
    auto walk = Tween::Timeline();
    // The relative walk adds 10 to the x it starts from, which is 0 for this new object.
    walk.Append(Tween::MoveLocalX(t, 10.0f, 0.5f).SetRelative().SetEase(Ease::Linear))
        .Append(Tween::RotateLocal(t, 90.0f, 0.5f).SetEase(Ease::Linear))
        .SetLoops(3, c.type);
    const double dt = 1.0 / 64.0;
    runtime.Step(80, dt);
    // 80 frames are 1.25 s: one full loop of 1 s and half of the second walk. Restart has put x
    // back to 0 and gives 5, with the angle back at 0. Incremental goes on from 10 and 90 and
    // gives 15, with the angle still at 90.
    EXPECT_NEAR(t.LocalPosition().x, c.xAt1_25, 1e-5f);
    EXPECT_NEAR(t.LocalRotation(), c.angleAt1_25, 1e-5f);
    runtime.Step(112, dt);  // 3 s
    EXPECT_FALSE(walk.IsActive());
    // After three loops Restart ends where one loop ends, and Incremental at three times that: 30
    // and 270.
    EXPECT_EQ(t.LocalPosition().x, c.xEnd);
    EXPECT_EQ(t.LocalRotation(), c.angleEnd);
}

INSTANTIATE_TEST_SUITE_P(Table, TimelineLoopTest,
                         ::testing::Values(TimelineLoopCase{"Restart", LoopType::Restart, 5, 0, 10, 90},
                                           TimelineLoopCase{"Incremental", LoopType::Incremental, 15, 90, 30, 270}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- kill and liveness

class TimelineKillTest : public ::testing::TestWithParam<bool> {};

// Kills the timeline in the middle of its first piece, before the second has started.
TEST_P(TimelineKillTest, KillingATimelineCompletesEveryPieceOnlyIfAsked) {
    const bool complete = GetParam();
    testing::TestRuntime runtime;
    Swatch* a = MakeSwatch("A");
    Swatch* b = MakeSwatch("B");
    a->alpha = b->alpha = 0.0f;
    int pieceDone = 0;
    int calls = 0;
    int done = 0;
    auto seq = Tween::Timeline();
    seq.Append(FadeTo(a, 1.0f, 0.5f).SetEase(Ease::Linear))
        .Append(FadeTo(b, 1.0f, 0.5f).OnComplete([&] { ++pieceDone; }))
        .AppendCallback([&] { ++calls; })
        .OnComplete([&] { ++done; });
    runtime.Step(16, 1.0 / 64.0);
    // The second call must do nothing, or the counters below would reach 2.
    seq.Kill(complete);
    seq.Kill(complete);
    // Two more seconds, well past the timeline's length of 1 s, would show a piece that was still
    // running.
    runtime.Step(128, 1.0 / 64.0);
    EXPECT_FALSE(seq.IsActive());
    // Without completion the first fade keeps the 0.5 it had reached and the second keeps its
    // start. With completion even the unstarted piece jumps to its end, and its own callback runs
    // along with those of the timeline.
    EXPECT_EQ(a->alpha, complete ? 1.0f : 0.5f);
    EXPECT_EQ(b->alpha, complete ? 1.0f : 0.0f);
    EXPECT_EQ(pieceDone, complete ? 1 : 0);
    EXPECT_EQ(calls, complete ? 1 : 0);
    EXPECT_EQ(done, complete ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, TimelineKillTest, ::testing::Bool());

class TimelineDestroyTest : public ::testing::TestWithParam<bool> {};

// The timeline ends when its owner goes, although no piece uses the owner, and also when the
// target of the running piece goes.
TEST_P(TimelineDestroyTest, DestroyedTargetStopsTheWholeTimelineWithoutACall) {
    const bool destroyOwner = GetParam();  // else the target of the running piece
    testing::TestRuntime runtime;
    Swatch* owner = MakeSwatch("Owner");
    Swatch* a = MakeSwatch("A");
    Swatch* b = MakeSwatch("B");
    int bWrites = 0;
    int calls = 0;
    int done = 0;
    auto seq = Tween::Timeline(owner);
    seq.Append(FadeTo(a, 0.0f, 0.5f))
        .Append(Tween::To(
            b, [b] { return b->alpha; },
            [b, &bWrites](float v) {
                b->alpha = v;
                ++bWrites;
            },
            0.0f, 0.5f))
        .AppendCallback([&] { ++calls; })
        .OnComplete([&] { ++done; });
    // 0.25 s in, only the fade of the first piece is running; the second is due at 0.5 s.
    runtime.Step(16, 1.0 / 64.0);
    DestroyImmediate(destroyOwner ? owner : a);
    runtime.Step(128, 1.0 / 64.0);
    EXPECT_FALSE(seq.IsActive());
    // The second target is still alive, so its piece would have written by now if the timeline had
    // gone on.
    EXPECT_EQ(bWrites, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(done, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, TimelineDestroyTest, ::testing::Bool());

// Each refused piece is logged and left out, and the timeline goes on with what it has.
TEST(TimelineTest, PiecesThatCantJoinAreRefusedWithOneLineEach) {
    testing::TestRuntime runtime;
    Swatch* s = MakeSwatch();
    auto seq = Tween::Timeline();
    Tween fade = FadeTo(s, 0.0f, 0.5f);
    seq.Append(fade);
    Tween running = FadeTo(s, 1.0f, 0.5f);
    runtime.Step(1, 0.01);  // the timeline and `running` run now
    Tween endless = FadeTo(s, 1.0f, 0.5f).SetLoops(-1);
    // Created after the setup, so it holds only the messages of the calls below.
    LogCapture capture;
    seq.Append(FadeTo(MakeSwatch(), 1.0f, 0.5f));
    auto other = Tween::Timeline();
    // The fade runs inside the first timeline, yet the message names its membership, so that is
    // checked before whether it runs. The negative insert time is corrected to 0 and its piece is
    // accepted.
    other.Append(fade).Append(running).Append(endless).Insert(-1.0f, FadeTo(s, 0.5f, 0.5f));
    EXPECT_EQ(capture.Messages(LogLevel::Error),
              (std::vector<std::string>{
                  "Timeline Append ignored: a timeline can't change once it runs or is in another timeline",
                  "Timeline Append ignored: the tween is in a timeline already",
                  "Timeline Append ignored: the tween is running already",
                  "Timeline Append ignored: a tween that loops endlessly can't be in a timeline",
              }));
    EXPECT_EQ(capture.Messages(LogLevel::Warning),
              (std::vector<std::string>{"Timeline Insert time -1 s is not valid (it must be 0 or more); 0 is used"}));
    // Unchanged by the refused Append, which would have made it 1 s.
    EXPECT_NEAR(seq.Duration(), 0.5, 1e-6);
    // Only the inserted piece counts: it starts at 0 and lasts 0.5 s.
    EXPECT_NEAR(other.Duration(), 0.5, 1e-6);
}

}  // namespace
}  // namespace quodra
