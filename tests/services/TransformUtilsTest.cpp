/*
 * Builds small object trees and checks three operations on them: destroying an object's children,
 * resetting its local placement, and giving a layer to a whole subtree. Each test starts its own
 * runtime first, then creates objects, calls the helper and reads the state back from them.
 * Destruction is deferred, so the tests of clearing must step the runtime before its effect can be
 * seen.
 */
#include "services/TransformUtils.h"

#include "platform/core/Log.h"

#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

TEST(TransformUtilsTest, ClearDestroysEveryChildAtTheFramesEnd) {
    testing::TestRuntime runtime;
    GameObject* grid = GameObject::Create("Grid");
    // A Ref turns false once its object is destroyed, so the cells can still be asked about after
    // the step.
    std::vector<Ref<GameObject>> cells;
    for (const char* name : {"Cell 0", "Cell 1", "Cell 2"})
        cells.emplace_back(GameObject::Create(name, &grid->GetTransform()));
    // An inactive child must be cleared like the others.
    cells[1]->SetActive(false);
    Ref<GameObject> inner = GameObject::Create("Label", &cells[0]->GetTransform());
    Ref<GameObject> sibling = GameObject::Create("Sibling");

    TransformUtils::Clear(grid->GetTransform());
    EXPECT_EQ(grid->GetTransform().ChildCount(), 3);  // still there for the rest of the frame
    // Clear settles which children go at the moment of the call. This one joins later in the same
    // frame, so it survives: the count goes from 3 to 4, then to 1 after the step.
    Ref<GameObject> addedAfter = GameObject::Create("Later", &grid->GetTransform());

    runtime.Step();
    for (const Ref<GameObject>& cell : cells) EXPECT_FALSE(cell);
    EXPECT_FALSE(inner);
    EXPECT_TRUE(IsAlive(grid));
    EXPECT_TRUE(sibling);
    EXPECT_TRUE(addedAfter);
    EXPECT_EQ(grid->GetTransform().ChildCount(), 1);
}

TEST(TransformUtilsTest, ClearOfALeafDoesNothing) {
    testing::TestRuntime runtime;
    GameObject* leaf = GameObject::Create("Leaf");
    TransformUtils::Clear(leaf->GetTransform());
    runtime.Step();
    EXPECT_TRUE(IsAlive(leaf));
}

TEST(TransformUtilsTest, ResetRestoresTheLocalPlacementOnly) {
    testing::TestRuntime runtime;
    GameObject* parent = GameObject::Create("Parent");
    parent->GetTransform().SetLocalPosition({10, 20});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("Child", &parent->GetTransform());
    Transform& t = child->GetTransform();
    // Each of the three parts differs from its default, so a part that was not reset would show.
    t.SetLocalPosition({3, -4, 5});
    t.SetLocalRotation(45.0f);
    t.SetLocalScale({0.5f, 3.0f, 1.0f});

    TransformUtils::Reset(t);
    EXPECT_EQ(t.LocalPosition(), Vector3{});
    EXPECT_EQ(t.LocalRotation(), 0.0f);
    EXPECT_EQ(t.LocalScale(), Vector3::One());
    EXPECT_EQ(t.Position(), (Vector3{10, 20}));  // the parent's placement still applies
    EXPECT_EQ(t.Parent(), &parent->GetTransform());
}

TEST(TransformUtilsTest, SetLayerRecursivelyReachesTheWholeSubtreeAndNothingElse) {
    testing::TestRuntime runtime;
    GameObject* parent = GameObject::Create("Parent");
    GameObject* root = GameObject::Create("Root", &parent->GetTransform());
    GameObject* a = GameObject::Create("A", &root->GetTransform());
    GameObject* a1 = GameObject::Create("A1", &a->GetTransform());
    GameObject* a1x = GameObject::Create("A1x", &a1->GetTransform());
    GameObject* b = GameObject::Create("B", &root->GetTransform());
    b->SetActive(false);  // inactive branches are included
    // Sits under the inactive branch, so the walk has to go through that branch, not just touch
    // its top.
    GameObject* b1 = GameObject::Create("B1", &b->GetTransform());
    GameObject* sibling = GameObject::Create("Sibling", &parent->GetTransform());

    LogCapture log;
    TransformUtils::SetLayerRecursively(*root, 5);
    for (GameObject* o : {root, a, a1, a1x, b, b1}) EXPECT_EQ(o->Layer(), 5) << o->Name();
    EXPECT_EQ(parent->Layer(), 0);
    EXPECT_EQ(sibling->Layer(), 0);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(TransformUtilsTest, LayersOutsideTheRangeChangeNothing) {
    testing::TestRuntime runtime;
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child", &root->GetTransform());
    // Layer 3 differs from the default 0, which tells "kept" apart from "set back to 0".
    root->SetLayer(3);
    child->SetLayer(3);
    struct Case {
        int layer;
        std::string message;
    };
    // The nearest invalid values on either side of the range. The message names the object the
    // call was made on.
    const Case cases[] = {{-1, "[TransformUtils] Layer -1 is outside 0-31; 'Root' keeps its layers"},
                          {32, "[TransformUtils] Layer 32 is outside 0-31; 'Root' keeps its layers"}};
    for (const Case& c : cases) {
        // A capture for each case, so the comparison below proves exactly one warning per call,
        // not one per object in the subtree.
        LogCapture log;
        TransformUtils::SetLayerRecursively(*root, c.layer);
        EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Warning, c.message}}));
        EXPECT_EQ(root->Layer(), 3);
        EXPECT_EQ(child->Layer(), 3);
    }
    // The upper bound is inclusive. The child is checked because it gets the layer only through
    // the recursion.
    TransformUtils::SetLayerRecursively(*root, 31);
    EXPECT_EQ(child->Layer(), 31);
}

}  // namespace
}  // namespace quodra
