/*
 * Checks that a path is followed from a transform through direct children, one level per segment,
 * and that a segment without a match gives null.
 */
#include "services/ChildPath.h"

#include "platform/core/GameObject.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <string>

namespace quodra {
namespace {

TEST(ChildPathTest, FollowsOneChildPerSegment) {
    testing::TestRuntime runtime;
    GameObject* root = GameObject::Create("Root");
    GameObject* content = GameObject::Create("Content", &root->GetTransform());
    GameObject* toggle = GameObject::Create("SoundToggle", &content->GetTransform());
    GameObject::Create("Content", &toggle->GetTransform());  // same name deeper down
    toggle->SetActive(false);                                 // inactive children count too

    struct Case {
        std::string path;
        GameObject* expected;
    };
    // Empty segments are skipped, so extra slashes still lead through Content to SoundToggle. A
    // path with no segments at all finds nothing; it does not stand for the root.
    const Case cases[] = {
        {"Content", content},
        {"Content/SoundToggle", toggle},
        {"/Content//SoundToggle/", toggle},
        {"SoundToggle", nullptr},  // a grandchild is not a child
        {"Content/Missing", nullptr},
        {"Missing/SoundToggle", nullptr},
        {"content", nullptr},  // names are case-sensitive
        {"", nullptr},
    };
    for (const Case& c : cases) {
        Transform* found = ChildPath::Find(root->GetTransform(), c.path);
        // Null is tested first, so a failed lookup compares as nullptr and is not dereferenced.
        EXPECT_EQ(found ? &found->GetGameObject() : nullptr, c.expected) << '"' << c.path << '"';
    }
}

}  // namespace
}  // namespace quodra
