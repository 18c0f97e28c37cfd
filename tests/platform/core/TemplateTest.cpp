/*
 * Checks that a template runs its builder afresh for each instantiation and passes on the parent
 * it was given. A template without a builder tests as false and yields null.
 */
#include "platform/core/Template.h"

#include "Probe.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

using testing::Journal;
using testing::Probe;

TEST(TemplateTest, EmptyTemplateBuildsNothing) {
    testing::TestRuntime runtime;
    const Template empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.Instantiate(), nullptr);
    EXPECT_EQ(runtime->ObjectCount(), 0u);
}

TEST(TemplateTest, EachInstantiationBuildsAFreshTreeUnderTheParent) {
    Journal journal;
    testing::TestRuntime runtime;
    const Template star("Star", [&journal](Transform* parent) {
        GameObject* root = GameObject::Create("Star", parent);
        root->GetTransform().SetLocalPosition({1, 2});
        // The glow's probe records its Awake, which gives one line for each tree built.
        GameObject::Create("Glow", &root->GetTransform())->AddComponent<Probe>(journal);
        return root;
    });
    EXPECT_TRUE(star);
    EXPECT_EQ(star.Name(), "Star");
    GameObject* board = GameObject::Create("Board");
    board->GetTransform().SetLocalPosition({10, 0});

    GameObject* first = star.Instantiate(&board->GetTransform());
    GameObject* second = star.Instantiate(&board->GetTransform());
    ASSERT_NE(first, second);
    EXPECT_EQ(board->GetTransform().ChildCount(), 2);
    // The local position counts from the board: (10, 0) + (1, 2) = (11, 2).
    EXPECT_EQ(first->GetTransform().Position(), (Vector3{11, 2}));
    EXPECT_EQ(journal.Count("Glow.Awake"), 2);
    // The board plus two trees of two objects each.
    EXPECT_EQ(runtime->ObjectCount(), 5u);
}

}  // namespace
}  // namespace quodra
