/*
 * Checks when a Ref reads as live and when it turns empty. The tests make objects inside a
 * TestRuntime, keep refs to them or to their components, destroy the targets and then look at the
 * refs. Destroy takes effect at the end of the frame, so those tests step before they expect empty
 * refs, while DestroyImmediate is checked with no step between. A ref may still be read after its
 * target, and even the runtime, is gone.
 */
#include "platform/core/Ref.h"

#include "Probe.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <memory>

namespace quodra {
namespace {

using testing::Journal;
using testing::Probe;

// A type below Probe gives one component three static types, Badge, Probe and Component, so that
// conversions up the hierarchy can be checked.
class Badge : public Probe {
public:
    using Probe::Probe;
};

TEST(RefTest, EmptyRefsReadAsNull) {
    const Ref<GameObject> empty;
    const Ref<GameObject> fromNull = nullptr;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_TRUE(fromNull == nullptr);
    EXPECT_TRUE(empty == fromNull);
}

TEST(RefTest, ReadsTheTargetWhileItLives) {
    testing::TestRuntime runtime;
    GameObject* object = GameObject::Create("A");
    const Ref<GameObject> ref = object;
    runtime.Step(3);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref.Get(), object);
    EXPECT_EQ(ref->Name(), "A");
    EXPECT_EQ(&*ref, object);
    EXPECT_TRUE(ref == object);
}

// Every kind of reference to the destroyed thing must go empty together.
struct Refs {
    Ref<GameObject> object;
    Ref<Badge> component;
    Ref<Badge> copy;
    Ref<Component> asBase;
    Ref<Probe> asMiddle;

    // Members are initialised in declaration order, so component has to stay above copy, asBase
    // and asMiddle, which are built from it. The two base refs thus come from another Ref and not
    // from the raw pointer.
    explicit Refs(Badge* badge)
        : object(&badge->GetGameObject()), component(badge), copy(component), asBase(component),
          asMiddle(component) {}

    // Double negation turns a ref into 0 or 1, so the sum runs from 0 to 5, and 5 means that no
    // ref has gone empty.
    int Live() const { return !!object + !!component + !!copy + !!asBase + !!asMiddle; }
};

TEST(RefTest, EveryRefToADestroyedObjectGoesEmptyAtTheEndOfTheFrame) {
    Journal journal;
    testing::TestRuntime runtime;
    Badge* badge = GameObject::Create("A")->AddComponent<Badge>(journal);
    const Refs refs(badge);
    runtime.Step();

    Destroy(&badge->GetGameObject());
    EXPECT_EQ(refs.Live(), 5);  // still there until the frame ends
    runtime.Step();
    EXPECT_EQ(refs.Live(), 0);
    EXPECT_TRUE(refs.asBase == nullptr);
    EXPECT_EQ(refs.copy.Get(), nullptr);
}

TEST(RefTest, EveryRefToADestroyedObjectGoesEmptyAtOnceWithDestroyImmediate) {
    Journal journal;
    testing::TestRuntime runtime;
    Badge* badge = GameObject::Create("A")->AddComponent<Badge>(journal);
    const Refs refs(badge);
    runtime.Step();

    DestroyImmediate(&badge->GetGameObject());
    EXPECT_EQ(refs.Live(), 0);
}

TEST(RefTest, RefsToADestroyedComponentGoEmptyButItsObjectStays) {
    Journal journal;
    testing::TestRuntime runtime;
    Badge* badge = GameObject::Create("A")->AddComponent<Badge>(journal);
    const Refs refs(badge);

    DestroyImmediate(badge);
    EXPECT_TRUE(refs.object);
    EXPECT_FALSE(refs.component);
    EXPECT_FALSE(refs.copy);
    EXPECT_FALSE(refs.asBase);
    EXPECT_FALSE(refs.asMiddle);
}

TEST(RefTest, ARefToATransformLivesAsLongAsItsObject) {
    testing::TestRuntime runtime;
    GameObject* object = GameObject::Create("A");
    const Ref<Transform> ref = &object->GetTransform();
    runtime.Step();
    ASSERT_TRUE(ref);
    EXPECT_EQ(&ref->GetGameObject(), object);
    Destroy(object);
    EXPECT_TRUE(ref);  // until the frame ends, like the object
    runtime.Step();
    EXPECT_FALSE(ref);
}

TEST(RefTest, RefsToChildrenGoEmptyWithTheirParent) {
    testing::TestRuntime runtime;
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", &parent->GetTransform());
    const Ref<GameObject> grandchild = GameObject::Create("G", &child->GetTransform());
    // Only the root is destroyed by name; G hangs two levels below it, so the loss has to travel
    // through C.
    Destroy(parent);
    runtime.Step();
    EXPECT_FALSE(grandchild);
}

TEST(RefTest, RefMadeFromAnEmptyRefIsEmpty) {
    Journal journal;
    testing::TestRuntime runtime;
    Ref<Badge> dead = GameObject::Create("A")->AddComponent<Badge>(journal);
    DestroyImmediate(dead.Get());
    const Ref<Component> converted = dead;
    EXPECT_FALSE(converted);
}

TEST(RefTest, RefsOutliveTheMemoryOfTheirTargets) {
    // Declared outside the block so that it can still be read after the runtime's destructor has
    // run.
    Ref<GameObject> object;
    {
        testing::TestRuntime runtime;
        object = GameObject::Create("A");
        runtime.Step();
        DestroyImmediate(object.Get());
        runtime.Step(2);  // the frame ends free its memory
        EXPECT_FALSE(object);
        object = GameObject::Create("B");
    }
    EXPECT_FALSE(object);  // the runtime took the rest with it
}

TEST(RefTest, RefsToDifferentLiveTargetsDifferAndResetEmpties) {
    testing::TestRuntime runtime;
    Ref<GameObject> a = GameObject::Create("A");
    const Ref<GameObject> b = GameObject::Create("B");
    const Ref<GameObject> alsoA = a;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == alsoA);
    // Reset lets go of one ref and leaves the object alone, which alsoA shows by staying live.
    a.Reset();
    EXPECT_FALSE(a);
    EXPECT_TRUE(alsoA);
}

}  // namespace
}  // namespace quodra
