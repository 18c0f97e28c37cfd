/*
 * Checks how a skeleton's animations play on a game object: poses at given times, pass counts, the
 * completion event, refused plays, template copies and game time. The helpers build animations as
 * JSON, the fixture's Make turns a document into a skeleton with a component playing it, and the
 * tests read the arm's pose back. Time moves in two ways: runtime.Step runs whole frames, while
 * Advance moves one component directly by a chosen amount. The expected positions follow from the
 * arm resting at x = 1 unit, with 100 pixels to a unit.
 */
#include "platform/anim/SkeletonAnimation.h"

#include "AnimTestSupport.h"
#include "platform/anim/SkeletonRenderer.h"
#include "platform/anim/SkeletonTemplate.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace quodra {
namespace {

using nlohmann::json;
using testing::ArmSkeleton;
using testing::MakeSkeleton;

// Frame counts become seconds through this: 15 frames are 0.25 s, 30 are 0.5 s and 60 are 1 s.
// Adding it up carries rounding, so a time reached part-way through a play is compared with a
// tolerance.
constexpr double kFrame = 1.0 / 60.0;

// A brace list becomes a JSON object when each element is a pair led by a string, as here; a brace
// list of such keys, as in Turn, becomes an array. The curve is JSON too, so it can be a name or
// four bezier numbers.
json Key(double time, double angle, json curve = "linear") {
    return {{"time", time}, {"angle", angle}, {"curve", std::move(curve)}};
}

// One animation turning the arm: 0 -> 90 degrees at 0.5 s -> 0 at 1 s.
json Turn() { return {{"name", "Turn"}, {"bones", {{"arm", {{"rotate", {Key(0, 0), Key(0.5, 90), Key(1.0, 0)}}}}}}}; }

// Moves the arm right by `pixels` over `seconds`, along `curve`.
json Move(const std::string& name, double seconds, double pixels, json curve = "linear") {
    // Only x is keyed, and it adds to the arm's rest position: 200 pixels carry ArmX from 1 to 3.
    // The curve sits on the first key because it shapes the change that starts there. The last
    // key's time sets the duration unless the document gives one.
    return {{"name", name},
            {"bones",
             {{"arm",
               {{"translate",
                 {{{"time", 0}, {"x", 0}, {"curve", std::move(curve)}}, {{"time", seconds}, {"x", pixels}}}}}}}}};
}

// y at x of the bezier through (0, 0) and (1, 1), by dense sampling of its parameter:
// worked out apart from the curve's own solver.
float ReferenceBezier(double x1, double y1, double x2, double y2, double x) {
    // Steps this fine keep the error of the interpolation below far under the 2e-4 that the curve
    // test allows.
    constexpr int kSteps = 200000;
    // One coordinate of the cubic at parameter u. The end points are built in: the term for 0
    // drops out and the one for 1 is plain u * u * u.
    auto at = [](double p1, double p2, double u) {
        return 3 * (1 - u) * (1 - u) * u * p1 + 3 * (1 - u) * u * u * p2 + u * u * u;
    };
    double previousX = 0, previousY = 0;
    for (int i = 1; i <= kSteps; ++i) {
        const double u = double(i) / kSteps;
        const double bx = at(x1, x2, u), by = at(y1, y2, u);
        // With x1 and x2 within 0 to 1, bx does not fall as u grows, so the first sample at or
        // past x closes the interval that holds it. The divisor stays above zero: previousX is
        // below x, or, at the first step, bx is already above 0.
        if (bx >= x) return float(previousY + (by - previousY) * (x - previousX) / (bx - previousX));
        previousX = bx;
        previousY = by;
    }
    // At the last step bx is exactly 1, so an x up to 1 has returned by now; beyond that the curve
    // is held at its end value.
    return 1.0f;
}

class SkeletonAnimationTest : public ::testing::Test {
protected:
    // Each call replaces the fixture's skeleton but leaves earlier objects in place, so one test
    // can make several figures. The pointer returned is not the test's to delete: the component
    // sits on its game object.
    SkeletonAnimation* Make(const json& document) {
        skeleton = MakeSkeleton(document);
        GameObject* object = GameObject::Create("Figure");
        return object->AddComponent<SkeletonAnimation>(skeleton);
    }

    // Bone 1 is the arm and bone 0 the root. Local values are relative to the parent, so a turn or
    // scale of the root does not show in them.
    static float ArmRotation(const SkeletonAnimation& a) { return a.Pose().Local()[1].rotation; }
    static float ArmX(const SkeletonAnimation& a) { return a.Pose().Local()[1].position.x; }

    // Declared ahead of the skeleton, so it is built first and destroyed after the fixture's
    // reference to the skeleton is gone.
    testing::TestRuntime runtime;
    std::shared_ptr<const AnimationTemplate> skeleton;
};

// At 15 frames, 0.25 s, the arm is half of the way to 90 degrees, hence 45; at 45 frames, 0.75 s,
// it is half of the way back, hence 45 again. The single pass lasts 1 s, so it is still running at
// the end.
TEST_F(SkeletonAnimationTest, AKeyIsReachedAtItsTimeAndTheValuesBetweenKeysAreInterpolated) {
    SkeletonAnimation* a = Make(ArmSkeleton({Turn()}));
    ASSERT_TRUE(a->Play("Turn", 1));
    EXPECT_FLOAT_EQ(ArmRotation(*a), 0.0f) << "the first pose shows at once";
    runtime.Step(15, kFrame);
    EXPECT_NEAR(ArmRotation(*a), 45.0f, 1e-3f) << "halfway to the key at 0.5 s";
    runtime.Step(15, kFrame);
    EXPECT_NEAR(ArmRotation(*a), 90.0f, 1e-3f) << "the key at 0.5 s, at 0.5 s";
    runtime.Step(15, kFrame);
    EXPECT_NEAR(ArmRotation(*a), 45.0f, 1e-3f);
    EXPECT_TRUE(a->IsPlaying());
}

TEST_F(SkeletonAnimationTest, EachCurveShapesTheChangeFromItsKeyToTheNext) {
    struct Case {
        const char* name;
        json curve;
        // A plain function pointer, so the lambdas below cannot capture and the bezier ones spell
        // out their control points. It maps the share of time passed to the share of the change
        // made: linear at 0.5 s of 2 s gives 0.25 and x = 1 + 2 * 0.25 = 1.5, while stepped gives
        // 0 and x stays 1.
        float (*expected)(float);
    };
    const std::vector<Case> cases = {
        {"linear", "linear", [](float t) { return t; }},
        {"easeIn", "easeIn", [](float t) { return ReferenceBezier(0.42, 0, 1, 1, t); }},
        {"easeOut", "easeOut", [](float t) { return ReferenceBezier(0, 0, 0.58, 1, t); }},
        {"easeInOut", "easeInOut", [](float t) { return ReferenceBezier(0.42, 0, 0.58, 1, t); }},
        {"overshooting bezier", json::array({0.3, 1.6, 0.7, 1.2}),
         [](float t) { return ReferenceBezier(0.3, 1.6, 0.7, 1.2, t); }},
        {"stepped", "stepped", [](float) { return 0.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new figure for each curve, so no time or pose carries over from the case before.
        SkeletonAnimation* a = Make(ArmSkeleton({Move("Move", 2.0, 200, c.curve)}));
        // Without a count this makes one pass, so the fourth half second ends on the last key
        // instead of wrapping to the start.
        ASSERT_TRUE(a->Play("Move"));
        for (int quarter = 1; quarter <= 3; ++quarter) {
            a->Advance(0.5f);
            const float fraction = quarter / 4.0f;
            // Rest at 1 unit, moving 2 units over the 2 s.
            EXPECT_NEAR(ArmX(*a), 1.0f + 2.0f * c.expected(fraction), 2e-4f) << "at " << fraction * 2 << " s";
        }
        a->Advance(0.5f);
        EXPECT_NEAR(ArmX(*a), 3.0f, 1e-5f) << "every curve lands on the next key";
    }
    // Guards the test data: without a value above 1 the overshooting case would not show that
    // eased values go unclamped.
    EXPECT_GT(ReferenceBezier(0.3, 1.6, 0.7, 1.2, 0.5), 1.0f) << "the overshoot case does overshoot";
}

TEST_F(SkeletonAnimationTest, APlayOfCountOneEndsOnItsLastPoseAndSaysSoOnce) {
    SkeletonAnimation* a = Make(ArmSkeleton({Move("Move", 1.0, 100)}));
    std::vector<std::string> completed;
    // The names are collected and compared as a whole after 30 further frames, so a second
    // completion fails the test just as a missing one does.
    a->OnAnimationCompleted.Subscribe([&](const std::string& name) { completed.push_back(name); });
    ASSERT_TRUE(a->Play("Move", 1));
    runtime.Step(59, kFrame);
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_TRUE(completed.empty());
    runtime.Step(1, kFrame);
    EXPECT_FALSE(a->IsPlaying()) << "60 frames of 1/60 s are its 1 s, rounding aside";
    EXPECT_FLOAT_EQ(ArmX(*a), 2.0f);
    runtime.Step(30, kFrame);
    EXPECT_FLOAT_EQ(ArmX(*a), 2.0f) << "holds its last pose";
    EXPECT_EQ(completed, std::vector<std::string>{"Move"});
    EXPECT_EQ(a->LastAnimation(), "Move");
}

TEST_F(SkeletonAnimationTest, CountedPlaysRunThatManyPassesAndCountZeroLoopsWithoutEnd) {
    SkeletonAnimation* a = Make(ArmSkeleton({Move("Move", 1.0, 100)}));
    int completions = 0;
    a->OnAnimationCompleted.Subscribe([&](const std::string&) { ++completions; });

    ASSERT_TRUE(a->Play("Move", 3));
    runtime.Step(1, kFrame);
    EXPECT_EQ(runtime->SecondsUntilNeeded(), 0.0) << "a counted play wants every frame";
    // The frame just stepped has already moved the play by kFrame, so that is taken off to make
    // 2.25 s in total: two full passes and a quarter of the third.
    a->Advance(2.25f - kFrame);
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_NEAR(ArmX(*a), 1.25f, 1e-4f) << "the third pass, a quarter in";
    // This makes 3.05 s, past the end of three passes. The pose must rest on the last key, not at
    // 0.05 s of a fourth pass.
    a->Advance(0.8f);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_FLOAT_EQ(ArmX(*a), 2.0f);
    // One event for the whole play, not one for each pass.
    EXPECT_EQ(completions, 1);

    ASSERT_TRUE(a->Play("Move", 0));
    a->Advance(1.25f);
    EXPECT_NEAR(ArmX(*a), 1.25f, 1e-4f) << "wrapped round to the start";
    EXPECT_NEAR(a->AnimationTime(), 0.25f, 1e-4f);
    runtime.Step(6000, kFrame);
    EXPECT_TRUE(a->IsPlaying()) << "100 s on, still looping";
    // An endless loop is ambient: drawn at its own rate when nothing else moves.
    EXPECT_GT(runtime->SecondsUntilNeeded(), 0.0);
    // A range, not a value: above 0 the next frame is not due at once, and up to this bound the
    // loop is still drawn at least at the ambient rate.
    EXPECT_LE(runtime->SecondsUntilNeeded(), 1.0 / Runtime::kAmbientRate);
    EXPECT_EQ(completions, 1);
}

TEST_F(SkeletonAnimationTest, TheDefaultAnimationPlaysWithTheSkeletonsOwnRepeatCount) {
    json document = ArmSkeleton({Move("First", 1.0, 100), Move("Second", 0.5, 50)});
    document["defaultAnimation"] = "Second";
    document["repeatCount"] = 2;
    SkeletonAnimation* a = Make(document);
    ASSERT_TRUE(a->PlayDefault());
    EXPECT_EQ(a->LastAnimation(), "Second");
    a->Advance(0.9f);
    EXPECT_TRUE(a->IsPlaying()) << "two passes of 0.5 s";
    a->Advance(0.1f);
    EXPECT_FALSE(a->IsPlaying());

    // Here 0 must count as a given value and not as "none given": the document's two passes would
    // have ended after 1 s.
    ASSERT_TRUE(a->PlayDefault(0));
    a->Advance(100.0f);
    EXPECT_TRUE(a->IsPlaying()) << "a count given overrides the skeleton's";

    // Without a named default the first animation is the default, played once.
    SkeletonAnimation* plain = Make(ArmSkeleton({Move("First", 1.0, 100), Move("Second", 0.5, 50)}));
    ASSERT_TRUE(plain->PlayDefault());
    EXPECT_EQ(plain->LastAnimation(), "First");
    plain->Advance(1.0f);
    EXPECT_FALSE(plain->IsPlaying());
}

TEST_F(SkeletonAnimationTest, NamesComeInAuthoredOrderWithTheirDurations) {
    json idle = Move("Idle", 2.0, 10);
    idle["duration"] = 2.5;  // a rest after the last key
    SkeletonAnimation* a = Make(ArmSkeleton({idle, Move("Hop", 0.75, 30), Turn()}));
    // Sorting by name would put Hop first, so this order shows that the document's own is kept.
    EXPECT_EQ(a->AnimationNames(), (std::vector<std::string>{"Idle", "Hop", "Turn"}));
    EXPECT_FLOAT_EQ(a->Duration("Idle"), 2.5f);
    EXPECT_FLOAT_EQ(a->Duration("Hop"), 0.75f);
    EXPECT_FLOAT_EQ(a->Duration("Turn"), 1.0f);

    // The list is compared as a whole, so the unknown name must give exactly one warning besides
    // its duration of 0.
    LogCapture log;
    EXPECT_FLOAT_EQ(a->Duration("Dance"), 0.0f);
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{
                  "[Skeleton] 'Figure' (skeleton 'test'): no animation \"Dance\"; its duration is 0"});

    // The explicit duration holds the last pose until it ends.
    ASSERT_TRUE(a->Play("Idle"));
    a->Advance(2.25f);
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_FLOAT_EQ(ArmX(*a), 1.1f);
    a->Advance(0.25f);
    EXPECT_FALSE(a->IsPlaying());
}

TEST_F(SkeletonAnimationTest, StopFreezesThePoseAndKeepsTheLastAnimationsName) {
    SkeletonAnimation* a = Make(ArmSkeleton({Move("Move", 1.0, 100), Turn()}));
    EXPECT_EQ(a->LastAnimation(), "");
    EXPECT_FALSE(a->IsPlaying());
    ASSERT_TRUE(a->Play("Move", 0));
    a->Advance(0.5f);
    a->Stop();
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(a->LastAnimation(), "Move");
    runtime.Step(30, kFrame);
    EXPECT_NEAR(ArmX(*a), 1.5f, 1e-5f) << "no longer advanced";

    // Another animation starts from its own first pose; what it does not key is at rest.
    ASSERT_TRUE(a->Play("Turn", 1));
    EXPECT_FLOAT_EQ(ArmX(*a), 1.0f);
    EXPECT_EQ(a->LastAnimation(), "Turn");
}

TEST_F(SkeletonAnimationTest, RefusedPlaysLeaveWhatWasPlayingAlone) {
    SkeletonAnimation* a = Make(ArmSkeleton({Move("Move", 1.0, 100)}));
    ASSERT_TRUE(a->Play("Move", 0));
    a->Advance(0.5f);
    LogCapture log;
    // Both refusals come while the loop stands at 0.5 s, so a play that reset anything before
    // checking its name or count would show in the time below.
    EXPECT_FALSE(a->Play("Dance", 1));
    EXPECT_FALSE(a->Play("Move", -1));
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              (std::vector<std::string>{
                  "[Skeleton] 'Figure' (skeleton 'test'): no animation \"Dance\" to play",
                  "[Skeleton] 'Figure' (skeleton 'test'): play count -1 of \"Move\" refused: it must be 0 (without "
                  "end) or more"}));
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_NEAR(a->AnimationTime(), 0.5f, 1e-6f);

    // A component added without a skeleton still answers: it refuses to play and lists no names.
    SkeletonAnimation* empty = GameObject::Create("Empty")->AddComponent<SkeletonAnimation>();
    EXPECT_FALSE(empty->PlayDefault());
    EXPECT_TRUE(empty->AnimationNames().empty());
    EXPECT_FALSE(empty->IsPlaying());
}

TEST_F(SkeletonAnimationTest, AskingAgainForTheEndlessLoopLetsItGoOnWhileACountedPlayRestarts) {
    SkeletonAnimation* a = Make(ArmSkeleton({Move("Move", 1.0, 100)}));
    ASSERT_TRUE(a->Play("Move", 0));
    for (int frame = 0; frame < 30; ++frame) {
        // Move is the only animation and so the default, which makes this the same endless play as
        // the one running. If each request restarted it, the time would not get past one frame
        // instead of reaching 0.5 s.
        ASSERT_TRUE(a->PlayDefault(0));  // as the carousel does every frame
        runtime.Step(1, kFrame);
    }
    EXPECT_NEAR(a->AnimationTime(), 0.5f, 1e-4f);
    ASSERT_TRUE(a->Play("Move", 1));
    EXPECT_FLOAT_EQ(a->AnimationTime(), 0.0f);
}

TEST_F(SkeletonAnimationTest, BonesComposeTheirParentsAndSlotsTakeTheirColourKeys) {
    json document = ArmSkeleton({{{"name", "Blush"},
                                  {"bones", {{"root", {{"rotate", {Key(0, 90)}}}}}},
                                  {"slots",
                                   {{"arm",
                                     {{"color",
                                       {{{"time", 0}, {"color", {1, 1, 1, 1}}},
                                        {{"time", 1}, {"color", {1, 0, 0, 0.5}}}}}}}}}}});
    document["bones"][0]["scaleX"] = 2;
    document["bones"][0]["scaleY"] = 2;
    SkeletonAnimation* a = Make(document);
    // At rest: the arm 1 unit right of the root, doubled by the root's scale.
    Vector2 arm = a->Pose().BoneToSkeleton()[1].Apply({0, 0});
    EXPECT_NEAR(arm.x, 2.0f, 1e-5f);
    EXPECT_NEAR(arm.y, 0.0f, 1e-5f);

    ASSERT_TRUE(a->Play("Blush"));
    // The root's single key holds 90 degrees throughout, which turns the arm's (2, 0) into (0, 2).
    // The colour keys are 1 s apart, so this is midway: green from 1 to 0 gives 0.5, alpha from 1
    // to 0.5 gives 0.75.
    a->Advance(0.5f);
    arm = a->Pose().BoneToSkeleton()[1].Apply({0, 0});
    EXPECT_NEAR(arm.x, 0.0f, 1e-5f) << "the root turned a quarter turn carries the arm above it";
    EXPECT_NEAR(arm.y, 2.0f, 1e-5f);
    const Color c = a->Pose().SlotColors()[0];
    EXPECT_NEAR(c.g, 0.5f, 1e-5f);
    EXPECT_NEAR(c.a, 0.75f, 1e-5f);
}

TEST_F(SkeletonAnimationTest, ATemplateCopyStartsItsConfiguredAnimationFromItsFirstPose) {
    json document = ArmSkeleton({Turn(), Move("Move", 1.0, 100)});
    document["defaultAnimation"] = "Move";
    document["repeatCount"] = 0;
    skeleton = MakeSkeleton(document, {}, "figure");
    // Neither an animation nor a count is given, so the copy takes the document's own: Move,
    // without end. The 4 becomes the renderer's sorting order.
    const Template copyable = SkeletonTemplate::ForWorld(skeleton, {.play = true}, 4);
    ASSERT_TRUE(copyable);
    GameObject* copy = copyable.Instantiate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "figure");
    SkeletonAnimation* a = copy->GetComponent<SkeletonAnimation>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(copy->GetComponent<SkeletonRenderer>(), nullptr);
    EXPECT_EQ(copy->GetComponent<SkeletonRenderer>()->SortingOrder(), 4);

    runtime.Step(1, kFrame);
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_EQ(a->LastAnimation(), "Move");
    EXPECT_FLOAT_EQ(a->AnimationTime(), 0.0f) << "the start frame shows the first pose";
    runtime.Step(30, kFrame);
    EXPECT_NEAR(a->AnimationTime(), 0.5f, 1e-4f);

    // A named start animation with its own count.
    GameObject* once =
        SkeletonTemplate::ForWorld(skeleton, {.play = true, .animation = "Turn", .playCount = 1}).Instantiate();
    // One start frame at time 0, as for the copy above, then 60 frames for the single 1 s pass of
    // Turn.
    runtime.Step(61, kFrame);
    EXPECT_EQ(once->GetComponent<SkeletonAnimation>()->LastAnimation(), "Turn");
    EXPECT_FALSE(once->GetComponent<SkeletonAnimation>()->IsPlaying());

    LogCapture log;
    EXPECT_FALSE(SkeletonTemplate::ForUi(nullptr));
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{"[Skeleton] a UI template needs a skeleton; none was given"});
}

TEST_F(SkeletonAnimationTest, GameTimeDrivesItSoAPausedGameHoldsThePose) {
    SkeletonAnimation* a = Make(ArmSkeleton({Move("Move", 1.0, 100)}));
    ASSERT_TRUE(a->Play("Move", 1));
    runtime->SetTimeScale(0.0);
    runtime.Step(30, kFrame);
    EXPECT_FLOAT_EQ(a->AnimationTime(), 0.0f);
    runtime->SetTimeScale(0.5);
    // 30 frames are 0.5 s of real time, which a scale of 0.5 makes 0.25 s. The scale stays at 0.5
    // for the next 30 frames, so there it is the inactive object alone that holds the time.
    runtime.Step(30, kFrame);
    EXPECT_NEAR(a->AnimationTime(), 0.25f, 1e-4f);
    a->GetGameObject().SetActive(false);
    runtime.Step(30, kFrame);
    EXPECT_NEAR(a->AnimationTime(), 0.25f, 1e-4f) << "an inactive object does not advance";
}

}  // namespace
}  // namespace quodra
