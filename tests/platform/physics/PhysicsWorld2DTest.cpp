/*
 * Runs the physics world frame by frame and checks how game time turns into fixed steps, which
 * trigger callbacks each step delivers and in what order, and which colliders a point query finds.
 * The trigger tests place colliders, attach logs that write to one shared journal, step the scene
 * and compare what Take() returns. Take() also empties the journal, so each comparison covers just
 * what happened since the one before. Journals are compared as ordered lists, which makes the
 * order of creation, and with it the order of the set-up lines, part of what is tested.
 */
#include "platform/physics/PhysicsWorld2D.h"

#include "PhysicsTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::Journal;
using testing::PhysicsScene;

// Keeps the order of the query's result, so comparing names also checks the order.
std::vector<std::string> Names(const std::vector<BoxCollider2D*>& colliders) {
    std::vector<std::string> names;
    for (const BoxCollider2D* c : colliders) names.push_back(c->Name());
    return names;
}

// ---------------------------------------------------------------- the fixed step

struct StepCase {
    const char* name;
    double timeScale;
    std::vector<double> frames;  // real seconds of each frame
    // One entry for each entry of frames; the test compares the two as whole lists.
    std::vector<int> steps;      // steps each frame makes
    double carried;              // game seconds left in the accumulator at the end
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class FixedStepTest : public ::testing::TestWithParam<StepCase> {};

// The world's step count runs on across frames, so each frame's share is the difference around it.
// Frames are run one call at a time because each has its own length.
TEST_P(FixedStepTest, GameTimeIsSteppedInWholeFiftiethsOfASecond) {
    const StepCase& c = GetParam();
    testing::TestRuntime runtime;
    PhysicsWorld2D& world = PhysicsWorld2D::For(*runtime);
    runtime->SetTimeScale(c.timeScale);
    std::vector<int> steps;
    for (double frame : c.frames) {
        const std::uint64_t before = world.StepCount();
        runtime.Step(1, frame);
        steps.push_back(static_cast<int>(world.StepCount() - before));
    }
    EXPECT_EQ(steps, c.steps);
    // Lengths such as 1/60 and 0.01 have no exact binary form, so the remainder is compared with a
    // small tolerance.
    EXPECT_NEAR(world.Accumulator(), c.carried, 1e-9);
}

// At 0.02 s a step, a frame of 0.05 s gives two steps and leaves 0.01. At sixty frames a second
// the time held grows to 0.0167, too little for a step, then to 0.0333, one step with 0.0133 left,
// and the sixth frame uses up the last of it. A stall of 3 s counts as 0.25 s: twelve steps and
// 0.01 over. At half speed 0.04 s real is 0.02 s of game time, one step.
INSTANTIATE_TEST_SUITE_P(
    Frames, FixedStepTest,
    ::testing::Values(StepCase{"ALongFrameStepsTwiceAndCarriesTheRest", 1.0, {0.05}, {2}, 0.01},
                      StepCase{"ShortFramesWaitForAWholeStep", 1.0, {0.01, 0.01}, {0, 1}, 0.0},
                      StepCase{"SixtyFramesASecond", 1.0, {1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60},
                               {0, 1, 1, 1, 1, 1}, 0.0},
                      StepCase{"AStallStepsAQuarterSecondAtMost", 1.0, {3.0, 0.02}, {12, 1}, 0.01},
                      StepCase{"SlowMotionStepsLess", 0.5, {0.04, 0.04, 0.02}, {1, 1, 0}, 0.01},
                      StepCase{"PausedDoesNotStep", 0.0, {0.05, 0.05}, {0, 0}, 0.0}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST(PhysicsWorld2DTest, UnusableSettingsFallBackToTheDefaults) {
    testing::TestRuntime runtime;
    LogCapture log;
    // A step length of zero could never use up the accumulated time. The world takes the default
    // of 0.02 instead and warns once.
    PhysicsWorld2D& world = runtime->Install<PhysicsWorld2D>(Physics2DSettings{.fixedStep = 0.0});
    EXPECT_EQ(world.Settings().fixedStep, 0.02);
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
    // Validate returns an empty result for usable settings. A catch-up limit shorter than one step
    // is refused, while one exactly as long as a step passes, as the next line checks.
    EXPECT_FALSE(PhysicsWorld2D::Validate({.fixedStep = 0.02, .maxCatchUp = 0.01}).empty());
    EXPECT_TRUE(PhysicsWorld2D::Validate({.fixedStep = 0.1, .maxCatchUp = 0.1}).empty());
}

// ---------------------------------------------------------------- triggers

// A jigsaw spot (a trigger on a kinematic body) and a piece (a collider without a body)
// dragged by its parent, as the board builds them.
struct SpotAndPiece : PhysicsScene {
    BoxCollider2D* spot = nullptr;
    // The piece is moved and scaled through this parent and not directly, so the world has to
    // notice changes made higher up in the hierarchy.
    GameObject* pivot = nullptr;
    BoxCollider2D* piece = nullptr;
    SpotAndPiece() {
        spot = Spot("Spot", {0, 0}, {100, 100});
        pivot = GameObject::Create("Pivot");
        pivot->GetTransform().SetPosition({300, 0});
        // Placed in world space at the pivot's own position, so its local position is zero. From
        // then on MovePivot's argument is the centre of the piece, and scaling the pivot grows the
        // piece about that centre.
        piece = Box("Piece", {300, 0}, {50, 50}, &pivot->GetTransform());
        Log(spot);
        Log(piece);
    }
    void MovePivot(Vector2 position) { pivot->GetTransform().SetPosition(position); }
};

TEST(TriggerTest, AKinematicSpotHearsAPieceMovedByItsParentEnterStayAndLeave) {
    SpotAndPiece s;
    s.Step();
    EXPECT_EQ(s.Take(), Journal{});

    s.MovePivot({74, 0});  // the piece's box spans 49..99, the spot's -50..50
    s.Step();
    EXPECT_EQ(s.Take(), (Journal{"Spot.enter Piece", "Piece.enter Spot"}));
    EXPECT_TRUE(s.world.IsTouching(*s.piece, *s.spot));
    // Two frames of one step each, hence two rounds of stay.
    s.Step(2);
    EXPECT_EQ(s.Take(), (Journal{"Spot.stay Piece", "Piece.stay Spot", "Spot.stay Piece", "Piece.stay Spot"}));

    s.MovePivot({76, 0});  // a unit apart
    s.Step();
    EXPECT_EQ(s.Take(), (Journal{"Spot.exit Piece", "Piece.exit Spot"}));
    EXPECT_FALSE(s.world.IsTouching(*s.spot, *s.piece));

    // Scaling the parent grows the piece back over the spot's edge.
    s.pivot->GetTransform().SetLocalScale({1.2f, 1.2f, 1.0f});  // 30 units from the centre
    // At scale 1.2 the half width of 25 becomes 30, so the piece spans 46..106 and reaches over
    // the spot's edge at 50 again without having moved.
    s.Step();
    EXPECT_EQ(s.Take(), (Journal{"Spot.enter Piece", "Piece.enter Spot"}));
}

// Steps the runtime directly, since the scene's own Step always passes exactly one step's length.
// The 0.05 s frame makes two steps, enter and then stay, and carries 0.01; another 0.005 brings
// that to 0.015, still short of 0.02, so nothing is delivered although the two overlap.
TEST(TriggerTest, ALongFrameDeliversOneCallbackAStepAndAShortOneNone) {
    SpotAndPiece s;
    s.MovePivot({0, 0});
    s.runtime.Step(1, 0.05);
    EXPECT_EQ(s.Take(), (Journal{"Spot.enter Piece", "Piece.enter Spot", "Spot.stay Piece", "Piece.stay Spot"}));
    s.runtime.Step(1, 0.005);
    EXPECT_EQ(s.Take(), Journal{});
}

struct PairCase {
    const char* name;
    bool aTrigger, aBody, bTrigger, bBody;
    Journal expected;  // the first step they overlap
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class PairRuleTest : public ::testing::TestWithParam<PairCase> {};

// One side must be a trigger and one side must have a body, but it need not be the same side. The
// boxes overlap from -10 to 50 on both axes, so an empty journal comes from the rule and not from
// the distance.
TEST_P(PairRuleTest, APairNeedsATriggerAndABody) {
    const PairCase& c = GetParam();
    PhysicsScene s;
    BoxCollider2D* a = s.Box("A", {0, 0}, {100, 100});
    BoxCollider2D* b = s.Box("B", {40, 40}, {100, 100});
    a->SetTrigger(c.aTrigger);
    b->SetTrigger(c.bTrigger);
    if (c.aBody) a->GetGameObject().AddComponent<Rigidbody2D>();
    if (c.bBody) b->GetGameObject().AddComponent<Rigidbody2D>();
    s.Log(a);
    s.Log(b);
    s.Step();
    EXPECT_EQ(s.Take(), c.expected);
}

// The collider created first hears first, and each side hears once, even when both are triggers
// with bodies.
const Journal kBothEnter{"A.enter B", "B.enter A"};

INSTANTIATE_TEST_SUITE_P(
    Kinds, PairRuleTest,
    ::testing::Values(PairCase{"KinematicTriggerAndStaticBox", true, true, false, false, kBothEnter},
                      PairCase{"StaticTriggerAndKinematicBox", true, false, false, true, kBothEnter},
                      PairCase{"TwoKinematicTriggersOnce", true, true, true, true, kBothEnter},
                      PairCase{"NoBody", true, false, true, false, {}},
                      PairCase{"NoTrigger", false, true, false, true, {}}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

// Pairs are ordered by their older collider and then by the younger one. Left's pair with Second
// therefore comes before Right's with First, though First is older than Second. In the next step
// the exit leads, and after it enter and stay are not kept apart: Left's enter of First precedes
// its stay with Second because First is older.
TEST(TriggerTest, PairsAreDeliveredInCreationOrderExitsFirst) {
    PhysicsScene s;
    BoxCollider2D* left = s.Spot("Left", {-100, 0}, {100, 100});
    BoxCollider2D* right = s.Spot("Right", {100, 0}, {100, 100});
    BoxCollider2D* first = s.Box("First", {100, 0}, {20, 20});
    BoxCollider2D* second = s.Box("Second", {-100, 0}, {20, 20});
    for (BoxCollider2D* c : {left, right, first, second}) s.Log(c);
    s.Step();
    EXPECT_EQ(s.Take(), (Journal{"Left.enter Second", "Second.enter Left", "Right.enter First", "First.enter Right"}));

    // First crosses over to the left spot while Second stays.
    first->GetTransform().SetPosition({-80, 0});
    s.Step();
    EXPECT_EQ(s.Take(), (Journal{"Right.exit First", "First.exit Right", "Left.enter First", "First.enter Left",
                                 "Left.stay Second", "Second.stay Left"}));
}

struct LeaveCase {
    const char* name;
    std::function<void(SpotAndPiece&)> leave;
    // Kept apart from nextFrame because some ways of leaving are reported inside the call itself
    // and others wait for the world to step.
    Journal atOnce;     // during the call that makes the collider leave
    Journal nextFrame;  // from the next frame (its step and its end)
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeaveTest : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeaveTest, AColliderThatLeavesWhileOverlappingGetsItsExits) {
    const LeaveCase& c = GetParam();
    SpotAndPiece s;
    s.MovePivot({0, 0});
    // The first step enters and the second stays, so the collider leaves a pair that is well
    // established; the Take() below drops those lines.
    s.Step(2);
    s.Take();
    c.leave(s);
    EXPECT_EQ(s.Take(), c.atOnce);
    s.Step();
    EXPECT_EQ(s.Take(), c.nextFrame);
    // One more step shows that the exits are delivered once and not repeated.
    s.Step();
    EXPECT_EQ(s.Take(), Journal{});
}

// Disabling, deactivating and destroying at once end the pair inside the call. Losing the body or
// the trigger flag leaves both colliders in place, so the next step is what finds that the pair no
// longer qualifies. A piece whose object is inactive or destroyed gets no exit itself, while the
// spot still gets its own.
INSTANTIATE_TEST_SUITE_P(
    Ways, LeaveTest,
    ::testing::Values(
        // The piece's object is still active: its other components hear of it too.
        LeaveCase{"ColliderDisabled",
                  [](SpotAndPiece& s) { s.piece->SetEnabled(false); },
                  {"Spot.exit Piece", "Piece.exit Spot"},
                  {}},
        LeaveCase{"ObjectDeactivated",
                  [](SpotAndPiece& s) { s.pivot->SetActive(false); },
                  {"Spot.exit Piece"},
                  {}},
        // Still there for the next step; gone at that frame's end.
        LeaveCase{"DestroyedAtTheFrameEnd",
                  [](SpotAndPiece& s) { Destroy(s.pivot); },
                  {},
                  {"Spot.stay Piece", "Piece.stay Spot", "Spot.exit Piece"}},
        LeaveCase{"ObjectDestroyedAtOnce",
                  [](SpotAndPiece& s) { DestroyImmediate(&s.piece->GetGameObject()); },
                  {"Spot.exit Piece"},
                  {}},
        LeaveCase{"ColliderDestroyedAtOnce",
                  [](SpotAndPiece& s) { DestroyImmediate(s.piece); },
                  {"Spot.exit Piece", "Piece.exit Spot"},
                  {}},
        LeaveCase{"SpotLosesItsBody",
                  [](SpotAndPiece& s) { s.spot->GetComponent<Rigidbody2D>()->SetEnabled(false); },
                  {},
                  {"Spot.exit Piece", "Piece.exit Spot"}},
        LeaveCase{"SpotStopsBeingATrigger",
                  [](SpotAndPiece& s) { s.spot->SetTrigger(false); },
                  {},
                  {"Spot.exit Piece", "Piece.exit Spot"}}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

struct CallbackCase {
    const char* name;
    // What the spot does when the piece enters it.
    std::function<void(SpotAndPiece&, BoxCollider2D& other)> onEnter;
    // Covers the whole first frame, including objects destroyed at its end.
    Journal firstStep;
    Journal secondStep;
};

void PrintTo(const CallbackCase& c, std::ostream* os) { *os << c.name; }

class CallbackChangesTest : public ::testing::TestWithParam<CallbackCase> {};

// The spot is told first, so its hook runs before the piece has heard of the enter. What the hook
// does then decides whether the piece's callback still follows.
TEST_P(CallbackChangesTest, ACallbackMayChangeTheWorldItIsCalledFrom) {
    const CallbackCase& c = GetParam();
    SpotAndPiece s;
    // The scene's set-up already put a log on the spot. It is switched off so that the hooked one
    // below is the one writing; with both, each of the spot's lines would appear twice.
    s.spot->GetComponent<testing::TriggerLog>()->SetEnabled(false);
    s.Log(s.spot, [&s, &c](const std::string& callback, BoxCollider2D& other) {
        // The check on the name matters in the case that adds Extra: its enter in the second step
        // would otherwise run the change again.
        if (callback == "enter" && other.Name() == "Piece") c.onEnter(s, other);
    });
    s.MovePivot({0, 0});
    s.Step();
    EXPECT_EQ(s.Take(), c.firstStep);
    s.Step();
    EXPECT_EQ(s.Take(), c.secondStep);
}

// A delayed destroy lets the piece hear its enter, and the spot gets the exit at the frame's end.
// An immediate one cuts the piece's enter off, and the spot hears the exit at once. A spot that
// destroys itself leaves one line, for it is gone and the piece was told nothing. A spot that
// disables its collider still hears the exit, as its object stays active.
INSTANTIATE_TEST_SUITE_P(
    Changes, CallbackChangesTest,
    ::testing::Values(
        CallbackCase{"DestroyTheOtherAtTheFrameEnd",
                     [](SpotAndPiece&, BoxCollider2D& other) { Destroy(&other.GetGameObject()); },
                     {"Spot.enter Piece", "Piece.enter Spot", "Spot.exit Piece"},
                     {}},
        // The piece never heard of the enter, so it is owed no exit.
        CallbackCase{"DestroyTheOtherAtOnce",
                     [](SpotAndPiece&, BoxCollider2D& other) { DestroyImmediate(&other.GetGameObject()); },
                     {"Spot.enter Piece", "Spot.exit Piece"},
                     {}},
        CallbackCase{"DestroyItselfAtOnce",
                     [](SpotAndPiece& s, BoxCollider2D&) { DestroyImmediate(&s.spot->GetGameObject()); },
                     {"Spot.enter Piece"},
                     {}},
        CallbackCase{"DisableItsOwnCollider",
                     [](SpotAndPiece& s, BoxCollider2D&) { s.spot->SetEnabled(false); },
                     {"Spot.enter Piece", "Spot.exit Piece"},
                     {}},
        CallbackCase{"AddAnotherPieceThatJoinsTheNextStep",
                     [](SpotAndPiece& s, BoxCollider2D&) { s.Log(s.Box("Extra", {10, 10}, {20, 20})); },
                     {"Spot.enter Piece", "Piece.enter Spot"},
                     {"Spot.stay Piece", "Piece.stay Spot", "Spot.enter Extra", "Extra.enter Spot"}},
        CallbackCase{"StepTheWorldAgainIsRefused",
                     [](SpotAndPiece& s, BoxCollider2D&) {
                         // Lives just for the nested call, so the one warning counted comes from
                         // the refused step. The journal agrees: no extra stay shows up in the
                         // first frame.
                         LogCapture log;
                         s.world.Step();
                         EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
                     },
                     {"Spot.enter Piece", "Piece.enter Spot"},
                     {"Spot.stay Piece", "Piece.stay Spot"}}),
    [](const ::testing::TestParamInfo<CallbackCase>& info) { return std::string(info.param.name); });

// Leaving's exit disables another collider whose pair is still waiting for its stay in the same
// step. That pair must end with its two exits, delivered inside the callback, and its stay must be
// dropped, while the pair after it gets its stay as usual.
TEST(TriggerTest, AnExitCallbackThatEndsALaterPairSkipsItsStay) {
    PhysicsScene s;
    BoxCollider2D* spot = s.Spot("Spot", {0, 0}, {100, 100});
    BoxCollider2D* leaving = s.Box("Leaving", {0, 0}, {20, 20});
    BoxCollider2D* disabled = s.Box("Disabled", {10, 0}, {20, 20});
    BoxCollider2D* staying = s.Box("Staying", {-10, 0}, {20, 20});
    s.Log(spot);
    // The log's hook runs for enter and stay as well, so it has to pick out the exit.
    s.Log(leaving, [disabled](const std::string& callback, BoxCollider2D&) {
        if (callback == "exit") disabled->SetEnabled(false);
    });
    s.Log(disabled);
    s.Log(staying);
    s.Step();
    s.Take();

    leaving->GetTransform().SetPosition({500, 0});
    s.Step();
    EXPECT_EQ(s.Take(), (Journal{"Spot.exit Leaving", "Leaving.exit Spot", "Spot.exit Disabled", "Disabled.exit Spot",
                                 "Spot.stay Staying", "Staying.stay Spot"}));
    EXPECT_TRUE(s.world.IsTouching(*spot, *staying));
}

TEST(TriggerTest, AColliderAddedToAnInactiveObjectJoinsWhenItWakes) {
    SpotAndPiece s;
    GameObject* holder = GameObject::Create("Holder");
    holder->SetActive(false);
    // Its parent is inactive, so the collider is not enabled yet and the step below passes it
    // over, though it lies in the middle of the spot.
    BoxCollider2D* late = s.Box("Late", {0, 0}, {20, 20}, &holder->GetTransform());
    s.Log(late);
    s.Step();
    EXPECT_EQ(s.Take(), Journal{});
    holder->SetActive(true);
    s.Step();
    EXPECT_EQ(s.Take(), (Journal{"Spot.enter Late", "Late.enter Spot"}));
}

TEST(TriggerTest, AWorldInstalledLaterTakesTheCollidersAlreadyEnabled) {
    SpotAndPiece s;
    // Moved over the spot without stepping, so no world has reported the pair before the new one
    // does.
    s.MovePivot({0, 0});
    s.runtime->Uninstall<PhysicsWorld2D>();
    PhysicsWorld2D& fresh = s.runtime->Install<PhysicsWorld2D>();
    // The spot and the piece, both enabled before this world existed.
    EXPECT_EQ(fresh.ColliderCount(), 2u);
    // The scene's Step would read the step length through its reference to the world uninstalled
    // above, so the runtime is stepped directly.
    s.runtime.Step(1, 0.02);
    EXPECT_EQ(s.Take(), (Journal{"Spot.enter Piece", "Piece.enter Spot"}));
}

// ---------------------------------------------------------------- point queries

TEST(PointQueryTest, TheCollidersUnderAPointAsTheirTransformsPlaceThemNow) {
    PhysicsScene s;
    s.Box("Plain", {0, 0}, {100, 100});
    // Covers the first two probes, yet is not expected in their answers: point queries leave
    // triggers out.
    s.Spot("Trigger", {0, 0}, {200, 200});
    s.Box("Disabled", {0, 0}, {100, 100})->SetEnabled(false);
    s.Box("Turned", {300, 0}, {100, 100})->GetTransform().SetRotation(45.0f);
    s.Box("Stretched", {-300, 0}, {100, 100})->GetTransform().SetLocalScale({2.0f, 0.5f, 1.0f});
    s.Box("Shifted", {0, 300}, {50, 50})->SetOffset({100, 0});
    s.Box("Empty", {0, -300}, {-3.4e38f, -3.4e38f});
    GameObject* parent = GameObject::Create("Parent");
    // Created at the origin and carried away with its parent on the next line. If the query used
    // the old place, Child would turn up in the probe at {0, 0}.
    s.Box("Child", {0, 0}, {10, 10}, &parent->GetTransform());
    parent->GetTransform().SetPosition({600, 600});  // no step since: the query syncs

    struct Probe {
        Vector2 point;
        std::vector<std::string> names;
    };
    // Turned reaches 70.7 from its centre along the axes, so 60 to the right is inside, while (45,
    // 45) from the centre is past its slanted edge. Stretched spans -400..-200 by -25..25. Shifted
    // is centred on (100, 300), away from its object's position. The first probe is repeated at
    // the end to show that queries leave the answer unchanged.
    const Probe probes[] = {
        {{0, 0}, {"Plain"}},
        {{50, 50}, {"Plain"}},  // a corner counts
        {{360, 0}, {"Turned"}},
        {{345, 45}, {}},  // inside the unturned square only
        {{-210, 0}, {"Stretched"}},
        {{-300, 40}, {}},
        {{100, 300}, {"Shifted"}},
        {{0, 300}, {}},
        {{0, -300}, {}},
        {{600, 600}, {"Child"}},
        {{0, 0}, {"Plain"}},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(Names(s.world.OverlapPoint(p.point)), p.names) << p.point.x << ", " << p.point.y;
}

TEST(PointQueryTest, OverlappingCollidersComeInCreationOrder) {
    PhysicsScene s;
    BoxCollider2D* first = s.Box("First", {0, 0}, {100, 100});
    s.Box("Second", {10, 0}, {100, 100});
    s.Box("Third", {20, 0}, {100, 100});
    // Re-enabled, the first keeps its place.
    first->SetEnabled(false);
    // Order follows creation, not the moment of enabling; if the collider were added anew at the
    // end, the answer would be Second, Third, First. The point 15 lies in all three boxes, which
    // span -50..50, -40..60 and -30..70.
    first->SetEnabled(true);
    EXPECT_EQ(Names(s.world.OverlapPoint({15, 0})), (std::vector<std::string>{"First", "Second", "Third"}));
}

}  // namespace
}  // namespace quodra
