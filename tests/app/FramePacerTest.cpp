#include "platform/app/FramePacer.h"

#include <gtest/gtest.h>

#include <limits>

namespace quodra {
namespace {

using Kind = FramePacer::WaitKind;
constexpr double kNever = std::numeric_limits<double>::infinity();

struct PaceCase {
    const char* what;
    double secondsUntilNeeded;
    double sinceLastDrawn;  // seconds between the last frame that drew and now
    int targetFrameRate;
    bool asleep;
    Kind kind;
    double seconds;
};

class FramePacerWaitTest : public ::testing::TestWithParam<PaceCase> {};

TEST_P(FramePacerWaitTest, WaitsAsTheScreenAndTheRoutinesNeed) {
    const PaceCase& c = GetParam();
    FramePacer pacer;
    const double now = 100.0;
    pacer.FrameDone(now - c.sinceLastDrawn, true);
    // The frame that ended took 4 ms.
    const FramePacer::Wait wait = pacer.Next(now, now - 0.004, c.secondsUntilNeeded, c.targetFrameRate, c.asleep);
    EXPECT_EQ(wait.kind, c.kind) << c.what;
    EXPECT_NEAR(wait.seconds, c.seconds, 1e-9) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FramePacerWaitTest,
    ::testing::Values(
        PaceCase{"a tween runs: the rest of a 60 Hz frame", 0.0, 10.0, 60, false, Kind::Pace, 1.0 / 60 - 0.004},
        PaceCase{"the game's own rate", 0.0, 10.0, 30, false, Kind::Pace, 1.0 / 30 - 0.004},
        PaceCase{"no rate set: 60 Hz", 0.0, 10.0, -1, false, Kind::Pace, 1.0 / 60 - 0.004},
        PaceCase{"drawn just now: full rate through the grace", kNever, 0.2, 60, false, Kind::Pace,
                 1.0 / 60 - 0.004},
        PaceCase{"still: idle up to the idle frame", kNever, 10.0, 60, false, Kind::Idle, 0.1},
        PaceCase{"only ambient motion, drawn just now: its own rate", 1.0 / 30, 0.0, 60, false, Kind::Idle,
                 1.0 / 30},
        PaceCase{"still, a routine due sooner", 0.03, 10.0, 60, false, Kind::Idle, 0.03},
        PaceCase{"still, a routine due within this frame's share", 0.001, 10.0, 60, false, Kind::Idle,
                 1.0 / 60 - 0.004},
        PaceCase{"minimised: sleep on events, whatever runs", 0.0, 0.0, 60, true, Kind::UntilEvent, 0.0}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(FramePacerTest, AFrameCoversTheIdleWaitInFullButNoLongStall) {
    FramePacer pacer;
    pacer.FrameDone(0.0, true);
    // Busy: a frame covers what really passed, up to a quarter of a second.
    pacer.Next(0.01, 0.0, 0.0, 60, false);
    EXPECT_DOUBLE_EQ(pacer.DeltaFor(0.017), 0.017);
    EXPECT_DOUBLE_EQ(pacer.DeltaFor(5.0), pacer.Settings().maxStall + (1.0 / 60 - 0.01));
    EXPECT_DOUBLE_EQ(pacer.DeltaFor(-1.0), 0.0);

    // Idle for 0.1 s, woken late: the wait counts, the lateness up to the stall limit.
    pacer.Next(10.0, 9.99, kNever, 60, false);
    EXPECT_DOUBLE_EQ(pacer.DeltaFor(0.1), 0.1);
    EXPECT_DOUBLE_EQ(pacer.DeltaFor(3.0), 0.1 + pacer.Settings().maxStall);

    // Asleep while minimised: none of the sleep becomes game time.
    pacer.Next(20.0, 19.99, 0.0, 60, true);
    EXPECT_DOUBLE_EQ(pacer.DeltaFor(600.0), pacer.Settings().maxStall);
}

}  // namespace
}  // namespace quodra
