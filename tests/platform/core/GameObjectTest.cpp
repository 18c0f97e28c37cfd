/*
 * Checks how a GameObject finds components on itself, its children and its parents, and what it
 * reports while it is torn down. Small labelled components make the result and order of a search
 * readable. Each test creates its own TestRuntime before any object. Destruction comes in two
 * forms here: Destroy is a request carried out when the runtime steps, while DestroyImmediate has
 * taken effect when it returns.
 */
#include "platform/core/GameObject.h"

#include "Probe.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quodra {
namespace {

using testing::Journal;
using testing::Probe;

// Carries only a label, by which the tests recognise which component a search returned.
class Tag : public Component {
public:
    explicit Tag(std::string label = {}) : label(std::move(label)) {}
    std::string label;
};

// Exists to show that a search for Tag also finds derived types, while a search for GoldTag passes
// over a plain Tag.
class GoldTag : public Tag {
public:
    using Tag::Tag;
};

std::vector<std::string> Labels(const std::vector<Tag*>& tags) {
    std::vector<std::string> out;
    for (const Tag* tag : tags) out.push_back(tag->label);
    return out;
}

TEST(GameObjectTest, GetComponentFindsTheFirstOfATypeOrDerivedAndSkipsDestroyedOnes) {
    testing::TestRuntime runtime;
    GameObject* object = GameObject::Create("A");
    Tag* plain = object->AddComponent<Tag>("plain");
    GoldTag* gold = object->AddComponent<GoldTag>("gold");
    EXPECT_EQ(object->GetComponent<Tag>(), plain);
    EXPECT_EQ(object->GetComponent<GoldTag>(), gold);
    EXPECT_EQ(plain->GetComponent<GoldTag>(), gold);
    EXPECT_EQ(object->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(Labels(object->GetComponents<Tag>()), (std::vector<std::string>{"plain", "gold"}));

    // The first match goes away without a frame being stepped, so the next search must already
    // return the second one.
    DestroyImmediate(plain);
    EXPECT_EQ(object->GetComponent<Tag>(), gold);
    EXPECT_EQ(object->GetComponents<Tag>().size(), 1u);
}

TEST(GameObjectTest, ChildSearchesGoDepthFirstAndSkipInactiveUnlessAsked) {
    testing::TestRuntime runtime;
    GameObject* root = GameObject::Create("Root");
    GameObject* a = GameObject::Create("A", &root->GetTransform());
    GameObject* a1 = GameObject::Create("A1", &a->GetTransform());
    GameObject* b = GameObject::Create("B", &root->GetTransform());
    // The child's tag is added before its parent's, so the expected order a, a1, b can only come
    // from the hierarchy and not from the order of creation.
    a1->AddComponent<Tag>("a1");
    a->AddComponent<Tag>("a");
    b->AddComponent<Tag>("b");

    EXPECT_EQ(Labels(root->GetComponentsInChildren<Tag>()), (std::vector<std::string>{"a", "a1", "b"}));
    EXPECT_EQ(root->GetComponentInChildren<Tag>()->label, "a");

    // Deactivating A also takes A1 out of the search, although A1 itself was not switched off.
    // Even a search that starts at A1 finds nothing unless inactive objects are asked for.
    a->SetActive(false);
    EXPECT_EQ(Labels(root->GetComponentsInChildren<Tag>()), (std::vector<std::string>{"b"}));
    EXPECT_EQ(root->GetComponentInChildren<Tag>()->label, "b");
    EXPECT_EQ(Labels(root->GetComponentsInChildren<Tag>(true)), (std::vector<std::string>{"a", "a1", "b"}));
    EXPECT_EQ(a1->GetComponentInChildren<Tag>(), nullptr);
    EXPECT_EQ(a1->GetComponentInChildren<Tag>(true)->label, "a1");
}

TEST(GameObjectTest, ParentSearchStartsAtTheObjectItself) {
    testing::TestRuntime runtime;
    GameObject* root = GameObject::Create("Root");
    GameObject* mid = GameObject::Create("Mid", &root->GetTransform());
    GameObject* leaf = GameObject::Create("Leaf", &mid->GetTransform());
    root->AddComponent<Tag>("root");
    EXPECT_EQ(leaf->GetComponentInParent<Tag>()->label, "root");
    // Tags are added from the root towards the leaf, and each new one hides those above it: the
    // nearest match wins, beginning with the object itself.
    mid->AddComponent<Tag>("mid");
    EXPECT_EQ(leaf->GetComponentInParent<Tag>()->label, "mid");
    leaf->AddComponent<Tag>("leaf");
    EXPECT_EQ(leaf->GetComponentInParent<Tag>()->label, "leaf");
    EXPECT_EQ(root->GetComponentInParent<GoldTag>(), nullptr);
}

TEST(GameObjectTest, ObjectKnowsItIsBeingDestroyedDuringItsTeardown) {
    Journal journal;
    testing::TestRuntime runtime;
    GameObject* object = GameObject::Create("A");
    std::vector<bool> seen;
    object->AddComponent<Probe>(journal)->onDestroy = [&](Probe& self) {
        // Expected as true, false, true: in its onDestroy the component is no longer active, but
        // its object is still alive and can be used.
        seen = {self.GetGameObject().IsBeingDestroyed(), self.IsActiveAndEnabled(), self.GetGameObject().IsAlive()};
    };
    EXPECT_FALSE(object->IsBeingDestroyed());
    Destroy(object);
    EXPECT_FALSE(object->IsBeingDestroyed());  // only a request until the frame ends
    runtime.Step();
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
}

TEST(GameObjectTest, ChildCreatedDuringItsParentsTeardownGoesWithIt) {
    Journal journal;
    testing::TestRuntime runtime;
    GameObject* parent = GameObject::Create("P");
    // A Ref becomes empty when its object is destroyed, so it can be tested after the teardown,
    // where a raw pointer would dangle.
    Ref<GameObject> late;
    parent->AddComponent<Probe>(journal)->onDestroy = [&](Probe& self) {
        late = GameObject::Create("Late", &self.GetTransform());
        late->AddComponent<Probe>(journal);
    };
    // Counted with the parent but before Late exists. Ending at one less means that both are gone;
    // a surviving Late would leave the count unchanged.
    const std::size_t before = runtime->ObjectCount();
    DestroyImmediate(parent);
    EXPECT_FALSE(late);
    EXPECT_EQ(runtime->ObjectCount(), before - 1);
    // The probe was added beneath an object already being torn down, so it must never have been
    // woken.
    EXPECT_EQ(journal.Count("Late.Awake"), 0);
}

TEST(GameObjectTest, ComponentsAddedAfterCreationReportTheirObject) {
    testing::TestRuntime runtime;
    GameObject* object = GameObject::Create("Before");
    Tag* tag = object->AddComponent<Tag>();
    // Renamed after the component was added: Name() has to read the object's present name, not one
    // remembered from creation.
    object->SetName("After");
    EXPECT_EQ(&tag->GetGameObject(), object);
    EXPECT_EQ(&tag->GetTransform(), &object->GetTransform());
    EXPECT_EQ(tag->Name(), "After");
    EXPECT_EQ(&object->GetScene(), runtime->ActiveScene());
}

}  // namespace
}  // namespace quodra
