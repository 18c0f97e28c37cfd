/*
 * Checks how a component derived from SingletonMB is found, kept unique and removed. Each test
 * starts its own TestRuntime, creates objects directly or through a registered scene, and compares
 * what Service::Instance() returns with the component it expects. Destruction asked for during a
 * frame is completed by runtime.Step(), so tests of duplicates and of Destroy() step before they
 * look for the result. Objects that may vanish are held by Ref, which turns false once its target
 * is gone.
 */
#include "base/SingletonMB.h"

#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

class Service : public SingletonMB<Service> {
public:
    int derivedAwakes = 0;

protected:
    // The base Awake() runs first and deals with the instance slot. It returns normally for a
    // duplicate too, so code after it in a derived class must expect to run in an object that is
    // about to be removed.
    void Awake() override {
        SingletonMB<Service>::Awake();
        ++derivedAwakes;  // runs even for a duplicate
    }
};

class Companion : public Component {};

TEST(SingletonMBTest, InstanceIsNullUntilAServiceExistsThenFindsIt) {
    testing::TestRuntime runtime;
    EXPECT_EQ(Service::Instance(), nullptr);
    EXPECT_EQ(Service::Instance(), nullptr);  // a failed lookup is not remembered as final

    GameObject* object = GameObject::Create("Service");
    Service* service = object->AddComponent<Service>();
    EXPECT_EQ(Service::Instance(), service);
}

TEST(SingletonMBTest, LookupBeforeAwakeFillsTheSlotWithThatSameComponent) {
    testing::TestRuntime runtime;
    Service* found = nullptr;
    // A component of the same scene that asks during its own Awake, before the service's.
    struct Asker : Component {
        Service** out;
        explicit Asker(Service** o) : out(o) {}
        void Awake() override { *out = Service::Instance(); }
    };
    // The asker is created first so that it also awakes first. It can find the service only
    // because the scene's objects are all built before the first Awake() runs.
    runtime->RegisterScene("T", [&] {
        GameObject::Create("Asker")->AddComponent<Asker>(&found);
        GameObject::Create("Service")->AddComponent<Service>();
    });
    runtime->LoadScene("T");
    ASSERT_NE(found, nullptr);
    // Already 1 when LoadScene() returns: being found early neither skipped the service's own
    // Awake() nor ran it twice.
    EXPECT_EQ(found->derivedAwakes, 1);
    EXPECT_TRUE(found->GetGameObject().IsAlive());
    runtime.Step();
    EXPECT_EQ(Service::Instance(), found);  // its own Awake found itself and kept the slot
}

TEST(SingletonMBTest, DuplicateDestroysItsWholeObjectAtFrameEnd) {
    testing::TestRuntime runtime;
    GameObject* first = GameObject::Create("First");
    Service* kept = first->AddComponent<Service>();

    GameObject* second = GameObject::Create("Second");
    // The companion is there to show that the whole object is destroyed, not just the surplus
    // service. A raw pointer could not be tested after that, a Ref can.
    Ref<Companion> companion = second->AddComponent<Companion>();
    Ref<Service> duplicate = second->AddComponent<Service>();

    EXPECT_EQ(duplicate->derivedAwakes, 1);  // derived start-up work still ran
    EXPECT_TRUE(companion);                  // removal waits for the frame's end
    runtime.Step();
    EXPECT_FALSE(duplicate);
    EXPECT_FALSE(companion);  // the other components went with the object
    EXPECT_EQ(Service::Instance(), kept);
}

TEST(SingletonMBTest, PersistentServiceSurvivesSceneLoadAndRemovesTheNextScenesCopy) {
    testing::TestRuntime runtime;
    auto build = [] {
        GameObject* root = GameObject::Create("Root");
        // The service sits on a child object, so that its missing parent after the load proves it
        // was detached from Root.
        GameObject* holder = GameObject::Create("Holder", &root->GetTransform());
        Service* service = holder->AddComponent<Service>();
        // Set after AddComponent() and still in time, because in a scene being built Awake() runs
        // only after the build function has finished.
        service->m_persistAcrossScene = true;
    };
    runtime->RegisterScene("A", build);
    runtime->RegisterScene("B", build);
    runtime->LoadScene("A");
    Ref<Service> original = Service::Instance();
    ASSERT_TRUE(original);
    EXPECT_EQ(original->GetTransform().Parent(), nullptr);  // detached to survive loads
    EXPECT_TRUE(original->GetGameObject().GetScene().IsPersistent());

    // Scene B builds a second service. The original holds the slot, so the new one is the
    // duplicate, and the step completes its removal, leaving one.
    runtime->LoadScene("B");
    runtime.Step();
    EXPECT_TRUE(original);
    EXPECT_EQ(Service::Instance(), original.Get());
    EXPECT_EQ(runtime->FindObjectsOfType<Service>().size(), 1u);
}

TEST(SingletonMBTest, NonPersistentServiceIsGoneWithItsSceneAndTheNextSceneIsSearched) {
    testing::TestRuntime runtime;
    runtime->RegisterScene("A", [] { GameObject::Create("S")->AddComponent<Service>(); });
    runtime->RegisterScene("Empty", [] {});
    runtime->LoadScene("A");
    Ref<Service> first = Service::Instance();
    ASSERT_TRUE(first);

    // No step is needed here: the old scene's objects are gone when LoadScene() returns, and the
    // slot must not keep pointing at the destroyed service.
    runtime->LoadScene("Empty");
    EXPECT_FALSE(first);
    EXPECT_EQ(Service::Instance(), nullptr);

    runtime->LoadScene("A");
    EXPECT_NE(Service::Instance(), nullptr);
    EXPECT_NE(Service::Instance(), first.Get());
}

TEST(SingletonMBTest, DestroyedServiceIsNoLongerReturned) {
    testing::TestRuntime runtime;
    GameObject* object = GameObject::Create("S");
    object->AddComponent<Service>();
    ASSERT_NE(Service::Instance(), nullptr);
    // Destroy() takes effect at the frame's end, so the lookup is checked only after a step.
    Destroy(object);
    runtime.Step();
    EXPECT_EQ(Service::Instance(), nullptr);
}

}  // namespace
}  // namespace quodra
