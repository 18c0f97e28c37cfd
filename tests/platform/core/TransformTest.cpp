/*
 * Checks how positions, rotations and scales combine through parents, what re-parenting keeps, and
 * how children and scene roots are ordered. A pose holds local values, with the rotation as one
 * angle in degrees, and Make turns it into an object in the current runtime, so a test creates its
 * runtime first. World values come from floating-point sums and products and are compared with a
 * tolerance. The parameterized tests run one body over a table of cases.
 */
#include "platform/core/Transform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace quodra {
namespace {

// An absolute limit. Near the largest coordinate used here, 104, neighbouring floats are about
// 0.000008 apart, so it leaves room for rounding.
constexpr float kTolerance = 1e-4f;

::testing::AssertionResult Near(Vector3 actual, Vector3 expected) {
    // Compares each axis by itself. A NaN fails too, because a comparison with it is false.
    if (std::fabs(actual.x - expected.x) <= kTolerance && std::fabs(actual.y - expected.y) <= kTolerance &&
        std::fabs(actual.z - expected.z) <= kTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") is not near (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << ")";
}

// Degrees, compared modulo a full turn.
::testing::AssertionResult NearAngle(float actual, float expected) {
    // The remainder lies between -180 and 180, so 315 and -45 differ by 360 and compare as equal.
    const float diff = std::remainder(actual - expected, 360.0f);
    if (std::fabs(diff) <= kTolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " degrees is not near " << expected;
}

struct Pose {
    Vector3 position;
    float rotation = 0.0f;
    // One instead of zero, so a pose that gives just a position leaves sizes as they are and
    // doesn't flatten its children.
    Vector3 scale = Vector3::One();
};

// Creates the object under its parent first and then sets the pose, which therefore counts
// relative to that parent. Without a parent it becomes a root of the active scene. The reference
// is good for as long as the object lives.
Transform& Make(const char* name, const Pose& local, Transform* parent = nullptr) {
    Transform& t = GameObject::Create(name, parent)->GetTransform();
    t.SetLocalPosition(local.position);
    t.SetLocalRotation(local.rotation);
    t.SetLocalScale(local.scale);
    return t;
}

// Names in sibling order, which lets a test compare membership and order in one go.
std::vector<std::string> ChildNames(const Transform& t) {
    std::vector<std::string> names;
    for (Transform* child : t.Children()) names.push_back(child->GetGameObject().Name());
    return names;
}

std::vector<std::string> RootNames(const Scene& scene) {
    std::vector<std::string> names;
    for (GameObject* root : scene.RootObjects()) names.push_back(root->Name());
    return names;
}

// ---------------------------------------------------------------- world values

struct ChainCase {
    // Also becomes part of the test's name, so it must be unique in its table and free of spaces
    // and punctuation.
    const char* name;
    std::vector<Pose> ancestors;  // outermost first
    Pose local;
    Pose world;  // scale: the lossy scale
    // GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw
    // bytes of the case.
    friend void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }
};

class TransformChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(TransformChainTest, WorldValuesComposeThroughTheParents) {
    const ChainCase& c = GetParam();
    testing::TestRuntime runtime;
    Transform* parent = nullptr;
    // Each new object is the parent of the next one, so the list nests from the outside in; an
    // empty list leaves the child a root.
    for (const Pose& pose : c.ancestors) parent = &Make("Ancestor", pose, parent);
    Transform& child = Make("Child", c.local, parent);

    EXPECT_TRUE(Near(child.Position(), c.world.position));
    EXPECT_TRUE(NearAngle(child.Rotation(), c.world.rotation));
    EXPECT_TRUE(Near(child.LossyScale(), c.world.scale));
    if (parent) {
        // The parent's conversion must agree with the child's own position, and the inverse must
        // lead back to the local one.
        EXPECT_TRUE(Near(parent->TransformPoint(c.local.position), c.world.position));
        EXPECT_TRUE(Near(parent->InverseTransformPoint(c.world.position), c.local.position));
    }
}

// In "ThreeLevels" the point (4, 2) is halved to (2, 1), turned by -90 degrees to (1, -2) and
// moved to (11, -2). The outer parent doubles that to (22, -4), turns it by 90 degrees to (4, 22)
// and moves it to (104, 22). The two turns cancel out, and so do the scales, 2 * 0.5 = 1. In
// "ScaledParent" each axis has its own factor: 5 + 1 * 2 = 7 and 0 + 1 * 3 = 3.
INSTANTIATE_TEST_SUITE_P(
    Chains, TransformChainTest,
    ::testing::Values(
        ChainCase{"Root", {}, {{3, 4, 1}, 30, {2, 2, 1}}, {{3, 4, 1}, 30, {2, 2, 1}}},
        ChainCase{"MovedParent", {{{10, 20}}}, {{1, 2}}, {{11, 22}}},
        ChainCase{"RotatedParent", {{{0, 0}, 90}}, {{1, 0}, 15}, {{0, 1}, 105}},
        ChainCase{"ScaledParent", {{{5, 0}, 0, {2, 3, 1}}}, {{1, 1}, 0, {2, 1, 1}}, {{7, 3}, 0, {4, 3, 1}}},
        ChainCase{"ThreeLevels",
                  {{{100, 0}, 90, {2, 2, 1}}, {{10, 0}, -90, {0.5f, 0.5f, 1}}},
                  {{4, 2}},
                  {{104, 22}, 0, {1, 1, 1}}},
        ChainCase{"DepthFollowsTheParent", {{{0, 0, 5}}}, {{0, 0, -2}}, {{0, 0, 3}}}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

TEST(TransformTest, SettingWorldValuesUnderATransformedParentSolvesTheLocalOnes) {
    testing::TestRuntime runtime;
    Transform& parent = Make("P", {{10, 0}, 90, {2, 2, 1}});
    Transform& child = Make("C", {}, &parent);
    child.SetPosition({10, 6});
    child.SetRotation(45);
    // Undoes the parent step by step: (10, 6) less (10, 0) is (0, 6), turned back by 90 degrees it
    // is (6, 0), and halved it is (3, 0). The rotation is 45 - 90 = -45.
    EXPECT_TRUE(Near(child.LocalPosition(), {3, 0}));
    EXPECT_TRUE(NearAngle(child.LocalRotation(), -45));
    // Setting the rotation after the position must not move the child.
    EXPECT_TRUE(Near(child.Position(), {10, 6}));
    EXPECT_TRUE(NearAngle(child.Rotation(), 45));
}

// ---------------------------------------------------------------- re-parenting

struct ReparentCase {
    const char* name;
    Pose newParent;
    friend void PrintTo(const ReparentCase& c, std::ostream* os) { *os << c.name; }
};

class TransformReparentTest : public ::testing::TestWithParam<ReparentCase> {};

TEST_P(TransformReparentTest, WorldPositionStaysKeepsTheWorldValues) {
    testing::TestRuntime runtime;
    // Scaled evenly and turned, so the child's world values differ from its local ones: the
    // rotation is 20 + 30 = 50 and the scale 1.5 * 2 = 3.
    Transform& oldParent = Make("Old", {{-3, 7}, 20, {1.5f, 1.5f, 1}});
    Transform& child = Make("C", {{5, 5}, 30, {2, 2, 1}}, &oldParent);
    Transform& newParent = Make("New", GetParam().newParent);
    // Copied before the move, as the getters answer for whatever parent the child has at the time.
    const Vector3 position = child.Position();
    const float rotation = child.Rotation();
    const Vector3 scale = child.LossyScale();

    child.SetParent(&newParent, true);
    EXPECT_EQ(child.Parent(), &newParent);
    EXPECT_TRUE(Near(child.Position(), position));
    EXPECT_TRUE(NearAngle(child.Rotation(), rotation));
    EXPECT_TRUE(Near(child.LossyScale(), scale));

    // Without a parent, local and world values are the same, so the old world values must now turn
    // up as the local ones.
    child.SetParent(nullptr, true);
    EXPECT_EQ(child.Parent(), nullptr);
    EXPECT_TRUE(Near(child.Position(), position));
    EXPECT_TRUE(Near(child.LocalPosition(), position));
    EXPECT_TRUE(NearAngle(child.LocalRotation(), rotation));
    EXPECT_TRUE(Near(child.LocalScale(), scale));
}

TEST_P(TransformReparentTest, WithoutWorldPositionStaysTheLocalValuesAreKept) {
    testing::TestRuntime runtime;
    const Pose local{{5, 5}, 30, {2, 2, 1}};
    Transform& child = Make("C", local);
    const Pose& p = GetParam().newParent;
    Transform& newParent = Make("New", p);

    child.SetParent(&newParent, false);
    EXPECT_TRUE(Near(child.LocalPosition(), local.position));
    EXPECT_TRUE(NearAngle(child.LocalRotation(), local.rotation));
    EXPECT_TRUE(Near(child.LocalScale(), local.scale));
    // The same local values mean another place in the world. Under the parent moved by (10, -4),
    // for example, (5, 5) ends up at (15, 1).
    EXPECT_TRUE(Near(child.Position(), newParent.TransformPoint(local.position)));
    EXPECT_TRUE(NearAngle(child.Rotation(), p.rotation + local.rotation));
}

// The cases bring in a move, a turn and a scale one by one before combining them, so a failure
// points to the part that broke.
INSTANTIATE_TEST_SUITE_P(
    Parents, TransformReparentTest,
    ::testing::Values(ReparentCase{"Identity", {}}, ReparentCase{"Moved", {{10, -4}}},
                      ReparentCase{"Rotated", {{0, 0}, 90}}, ReparentCase{"Scaled", {{0, 0}, 0, {4, 0.5f, 1}}},
                      ReparentCase{"MovedRotatedAndScaled", {{10, 0}, -135, {3, 3, 1}}}),
    [](const ::testing::TestParamInfo<ReparentCase>& info) { return std::string(info.param.name); });

class TransformCycleTest : public ::testing::TestWithParam<const char*> {};

// Tries the object itself, its child and its grandchild as the new parent. If one were accepted, A
// would be its own ancestor, and a walk up the parents would never reach a root.
TEST_P(TransformCycleTest, ParentingUnderItselfOrADescendantIsRefused) {
    testing::TestRuntime runtime;
    Transform& a = Make("A", {{1, 1}});
    Transform& b = Make("B", {{2, 0}}, &a);
    Transform& c = Make("C", {{3, 0}}, &b);
    const std::string name = GetParam();
    Transform* target = name == "A" ? &a : name == "B" ? &b : &c;

    LogCapture log;
    a.SetParent(target);
    // The wording is the same for the object itself, so with "A" the message names A twice.
    EXPECT_EQ(log.Messages(LogLevel::Error),
              (std::vector<std::string>{"Cannot make '" + name +
                                        "' the parent of its own ancestor 'A'"}));
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_EQ(b.Parent(), &a);
    EXPECT_EQ(c.Parent(), &b);
    EXPECT_EQ(RootNames(*runtime->ActiveScene()), (std::vector<std::string>{"A"}));
    // The chain is intact: 1 + 2 + 3 = 6 across, and the 1 upwards comes from A.
    EXPECT_TRUE(Near(c.Position(), {6, 1}));
}

INSTANTIATE_TEST_SUITE_P(Targets, TransformCycleTest, ::testing::Values("A", "B", "C"));

TEST(TransformTest, ReparentingMovesBetweenChildListsAndSceneRoots) {
    testing::TestRuntime runtime;
    Transform& a = Make("A", {});
    Transform& b = Make("B", {});
    Transform& x = Make("X", {});
    const Scene& scene = *runtime->ActiveScene();
    EXPECT_EQ(RootNames(scene), (std::vector<std::string>{"A", "B", "X"}));

    // Leaving the roots and joining the child list go together; an object in both lists would be
    // found twice.
    x.SetParent(&a);
    EXPECT_EQ(RootNames(scene), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ChildNames(a), (std::vector<std::string>{"X"}));
    // Moves straight from one parent to the other and must vanish from the first list.
    x.SetParent(&b);
    EXPECT_EQ(a.ChildCount(), 0);
    EXPECT_EQ(ChildNames(b), (std::vector<std::string>{"X"}));
    EXPECT_TRUE(x.IsChildOf(b));
    EXPECT_FALSE(x.IsChildOf(a));
    // An object doesn't count as its own child.
    EXPECT_FALSE(x.IsChildOf(x));
    x.SetParent(nullptr);
    // Becomes a root again, placed after the ones already there.
    EXPECT_EQ(RootNames(scene), (std::vector<std::string>{"A", "B", "X"}));
    EXPECT_EQ(b.ChildCount(), 0);
}

TEST(TransformTest, RootAndFindWalkTheHierarchy) {
    testing::TestRuntime runtime;
    Transform& a = Make("A", {});
    Transform& b = Make("B", {}, &a);
    Transform& c = Make("C", {}, &b);
    EXPECT_EQ(&c.Root(), &a);
    // A root answers with itself, so the result is a reference and needs no null check.
    EXPECT_EQ(&a.Root(), &a);
    EXPECT_EQ(a.Find("B"), &b);
    EXPECT_EQ(a.Find("C"), nullptr);  // direct children only
    // Reaches over several levels, unlike Find: C is a grandchild of A.
    EXPECT_TRUE(c.IsChildOf(a));
    EXPECT_FALSE(a.IsChildOf(c));
}

TEST(TransformTest, ChildrenKeepTheirOrderAndCanBeReordered) {
    testing::TestRuntime runtime;
    Transform& p = Make("P", {});
    for (const char* name : {"A", "B", "C", "D"}) Make(name, {}, &p);
    Transform& c = *p.Find("C");
    EXPECT_EQ(ChildNames(p), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(c.SiblingIndex(), 2);
    EXPECT_EQ(p.GetChild(2), &c);
    // An index past the end or below zero gives null.
    EXPECT_EQ(p.GetChild(4), nullptr);
    EXPECT_EQ(p.GetChild(-1), nullptr);

    c.SetAsFirstSibling();
    EXPECT_EQ(ChildNames(p), (std::vector<std::string>{"C", "A", "B", "D"}));
    c.SetAsLastSibling();
    EXPECT_EQ(ChildNames(p), (std::vector<std::string>{"A", "B", "D", "C"}));
    // The index is the place after the move: from A, B, D, C the child goes to place 1, and B and
    // D shift back by one.
    c.SetSiblingIndex(1);
    EXPECT_EQ(ChildNames(p), (std::vector<std::string>{"A", "C", "B", "D"}));
    // Too large an index means the last place, and a negative one, as below, the first.
    c.SetSiblingIndex(99);
    EXPECT_EQ(ChildNames(p), (std::vector<std::string>{"A", "B", "D", "C"}));
    c.SetSiblingIndex(-5);
    EXPECT_EQ(ChildNames(p), (std::vector<std::string>{"C", "A", "B", "D"}));
    EXPECT_EQ(p.Find("D")->SiblingIndex(), 3);
}

TEST(TransformTest, RootObjectsHaveASiblingOrderInTheirScene) {
    testing::TestRuntime runtime;
    for (const char* name : {"A", "B", "C"}) Make(name, {});
    const Scene& scene = *runtime->ActiveScene();
    // Refers to the object's transform and not to a slot in the list, so it still means A after
    // the roots are reordered.
    Transform& a = scene.RootObjects()[0]->GetTransform();
    EXPECT_EQ(a.SiblingIndex(), 0);
    a.SetAsLastSibling();
    EXPECT_EQ(RootNames(scene), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(a.SiblingIndex(), 2);
    a.SetSiblingIndex(1);
    EXPECT_EQ(RootNames(scene), (std::vector<std::string>{"B", "A", "C"}));
}

TEST(TransformTest, DestroyedChildLeavesItsParentsList) {
    testing::TestRuntime runtime;
    Transform& p = Make("P", {});
    Make("A", {}, &p);
    Transform& b = Make("B", {}, &p);
    Make("C", {}, &p);
    Destroy(&b.GetGameObject());
    EXPECT_EQ(p.ChildCount(), 3);  // until the frame ends
    runtime.Step();
    // The gap closes, and the others keep their order.
    EXPECT_EQ(ChildNames(p), (std::vector<std::string>{"A", "C"}));
}

TEST(TransformTest, ChildMovedUnderAnotherScenesObjectBelongsToThatScene) {
    testing::TestRuntime runtime;
    // An empty scene will do, since its load is only there to unload the active one.
    runtime->RegisterScene("Next", [] {});
    Transform& keeper = Make("Keeper", {});
    DontDestroyOnLoad(&keeper.GetGameObject());
    Transform& grand = Make("Grand", {});
    const Ref<GameObject> leaving = &Make("Leaving", {}, &grand).GetGameObject();
    Make("Tail", {}, &leaving->GetTransform());

    // Neither end of this move is a scene root, yet the whole branch changes scenes: the object
    // and the child below it now belong to the keeper's persistent scene.
    leaving->GetTransform().SetParent(&keeper);
    EXPECT_TRUE(leaving->GetScene().IsPersistent());
    EXPECT_TRUE(leaving->GetTransform().GetChild(0)->GetGameObject().GetScene().IsPersistent());
    // Unloads the scene that Grand is in. The moved object survives because it follows its new
    // parent's scene and not the one it was created in.
    runtime->LoadScene("Next");
    EXPECT_TRUE(leaving);
    EXPECT_EQ(keeper.ChildCount(), 1);
}

}  // namespace
}  // namespace quodra
