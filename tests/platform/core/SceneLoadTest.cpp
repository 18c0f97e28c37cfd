/*
 * Loads, holds, activates and unloads scenes, and searches for components in them. A load runs the
 * builder registered under the scene's name and then waits until its operation allows activation.
 * Activation comes at the end of a frame: the old scene is torn down, the new objects wake, and
 * the operation reports that it is done. LoadScene called between frames does this before it
 * returns, while LoadSceneAsync hands back an operation to hold or watch. Tests follow the hooks
 * through a journal shared by the probes, and follow object lifetimes through Ref handles.
 */
#include "platform/core/SceneLoadOperation.h"

#include "Probe.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::AddProbed;
using testing::Journal;
using testing::Probe;
using Lines = std::vector<std::string>;
using ::testing::UnorderedElementsAre;

// A runtime playing scene "Old" (one probed object), with scene "New" registered.
class SceneLoadTest : public ::testing::Test {
protected:
    // Plays the first scene for one frame and discards its Awake, OnEnable, Start and Update
    // lines, so a following frame of this scene alone records a single Update.
    void SetUp() override {
        runtime->RegisterScene("Old", [this] { AddProbed(journal, "Old"); });
        runtime->RegisterScene("New", [this] {
            // Tells a scene that was built once and held from one that was built again.
            ++newBuilds;
            Probe* a = AddProbed(journal, "NewA");
            AddProbed(journal, "NewChild", &a->GetTransform());
            AddProbed(journal, "NewB");
        });
        ASSERT_TRUE(runtime->LoadScene("Old"));
        old = runtime->ActiveScene()->RootObjects().at(0);
        runtime.Step();
        journal.Take();
    }

    // Names of the active scene's root objects in their order; children are left out, so NewChild
    // doesn't appear.
    std::vector<std::string> RootNames() {
        std::vector<std::string> names;
        for (GameObject* root : runtime->ActiveScene()->RootObjects()) names.push_back(root->Name());
        return names;
    }

    Journal journal;  // outlives the runtime, whose teardown still writes to it
    testing::TestRuntime runtime;
    int newBuilds = 0;
    // Turns false once its object is destroyed, which is how the tests see that the old scene has
    // gone.
    Ref<GameObject> old;
};

TEST_F(SceneLoadTest, HeldLoadBuildsTheSceneButWakesNothing) {
    const auto operation = runtime->LoadSceneAsync("New");
    ASSERT_NE(operation, nullptr);
    operation->SetAllowSceneActivation(false);
    EXPECT_EQ(operation->Progress(), 0.0f);

    runtime.Step(3);
    EXPECT_EQ(newBuilds, 1);
    // The value of a scene that is built but held back; the last tenth stands for the activation.
    EXPECT_EQ(operation->Progress(), 0.9f);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(journal.Take(), (Lines{"Old.Update", "Old.Update", "Old.Update"}));  // no hook of New ran
    EXPECT_EQ(runtime->ActiveScene()->Name(), "Old");
    ASSERT_TRUE(old);
    // Old, NewA, NewChild and NewB: objects of a held scene count although none of them has woken.
    EXPECT_EQ(runtime->ObjectCount(), 4u);  // built and waiting
    // A held scene isn't listed among the loaded ones until it is activated.
    for (Scene* scene : runtime->LoadedScenes()) EXPECT_NE(scene->Name(), "New");
}

TEST_F(SceneLoadTest, AllowedLoadReplacesTheOldSceneAtTheFrameEnd) {
    const auto operation = runtime->LoadSceneAsync("New");
    operation->SetAllowSceneActivation(false);
    int completions = 0;
    // Completion is written to the same journal as the hooks, so its place after them can be
    // checked.
    operation->OnCompleted.Subscribe([&] {
        ++completions;
        journal.Add("completed");
    });
    // Gives the held load time to be built, so the frame below holds nothing but the switch.
    runtime.Step(2);
    journal.Take();

    // Lifting the hold switches nothing by itself; the old scene still updates in the next frame.
    operation->SetAllowSceneActivation(true);
    runtime.Step();
    const Lines frame = journal.Take();
    // The old scene runs its last frame, goes, and only then does the new one wake.
    ASSERT_EQ(frame.size(), 10u);
    // The ten lines are three from the old scene, two for each of the three new objects, and the
    // completion.
    EXPECT_EQ(Lines(frame.begin(), frame.begin() + 3), (Lines{"Old.Update", "Old.OnDisable", "Old.OnDestroy"}));
    // The order among the new objects is left open; what counts is that they wake after the
    // teardown and before the completion.
    EXPECT_THAT(Lines(frame.begin() + 3, frame.begin() + 9),
                UnorderedElementsAre("NewA.Awake", "NewA.OnEnable", "NewChild.Awake", "NewChild.OnEnable",
                                     "NewB.Awake", "NewB.OnEnable"));
    EXPECT_EQ(frame.back(), "completed");
    EXPECT_FALSE(old);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->Progress(), 1.0f);
    EXPECT_EQ(runtime->ActiveScene()->Name(), "New");
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"NewA", "NewB"}));

    runtime.Step();
    // Waking belongs to the switch, but Start waits for the next frame, where the first Update
    // follows.
    EXPECT_THAT(journal.Take(), UnorderedElementsAre("NewA.Start", "NewChild.Start", "NewB.Start", "NewA.Update",
                                                     "NewChild.Update", "NewB.Update"));
    runtime.Step(3);
    // Further frames neither report the completion again nor build the scene again.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(newBuilds, 1);
}

TEST_F(SceneLoadTest, LoadRequestedDuringUpdateActivatesAtThatFramesEnd) {
    Probe* loader = runtime->ActiveScene()->RootObjects().at(0)->GetComponent<Probe>();
    std::shared_ptr<SceneLoadOperation> operation;
    loader->onUpdate = [&](Probe&) {
        // The check keeps this to a single request, however often the update runs.
        if (!operation) operation = runtime->LoadSceneAsync("New");
    };
    runtime->AddSystem(FramePhase::Render, [&] { journal.Add("render:" + runtime->ActiveScene()->Name()); });
    // One frame is enough to build and activate the scene, since activation is allowed unless
    // someone holds it.
    runtime.Step();
    const Lines frame = journal.Take();
    ASSERT_GE(frame.size(), 2u);
    EXPECT_EQ(frame[0], "Old.Update");
    EXPECT_EQ(frame[1], "render:Old");  // the switch waits for the frame's end
    ASSERT_TRUE(operation);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(runtime->ActiveScene()->Name(), "New");
}

TEST_F(SceneLoadTest, LoadSceneBetweenFramesActivatesAtOnce) {
    ASSERT_TRUE(runtime->LoadScene("New"));
    EXPECT_FALSE(old);
    EXPECT_EQ(runtime->ActiveScene()->Name(), "New");
    // Awake and OnEnable have run by the time LoadScene returns; only Start is left for the next
    // step.
    EXPECT_THAT(journal.Take(), ::testing::IsSupersetOf({"Old.OnDestroy", "NewA.Awake", "NewB.OnEnable"}));
    runtime.Step();
    EXPECT_EQ(journal.Count("NewA.Start"), 1);
}

TEST_F(SceneLoadTest, LoadSceneBetweenFramesActivatesThatSceneEvenWithALoadPending) {
    runtime->RegisterScene("Other", [this] { AddProbed(journal, "Other"); });
    const auto pending = runtime->LoadSceneAsync("New");
    // Activates the scene asked for at once and leaves the earlier request in the queue instead of
    // carrying it out first.
    ASSERT_TRUE(runtime->LoadScene("Other"));
    EXPECT_EQ(runtime->ActiveScene()->Name(), "Other");
    EXPECT_FALSE(pending->IsDone());
    runtime.Step();  // the earlier request still has its turn at the frame's end
    EXPECT_TRUE(pending->IsDone());
    EXPECT_EQ(runtime->ActiveScene()->Name(), "New");
    EXPECT_EQ(journal.Count("Other.OnDestroy"), 1);
}

TEST_F(SceneLoadTest, DontDestroyOnLoadObjectsSurviveTheSwitch) {
    Probe* keeper = AddProbed(journal, "Keeper");
    AddProbed(journal, "KeeperChild", &keeper->GetTransform());
    // Moves the root to the persistent scene, and its child goes with it.
    DontDestroyOnLoad(&keeper->GetGameObject());
    const Ref<Probe> keeperRef = keeper;
    runtime.Step();
    journal.Take();

    runtime->LoadScene("New");
    runtime.Step();
    ASSERT_TRUE(keeperRef);
    EXPECT_EQ(journal.Count("Keeper.OnDisable"), 0);
    EXPECT_EQ(journal.Count("KeeperChild.OnDestroy"), 0);
    // The journal was emptied before the switch, so this one Update comes from the single frame
    // after it.
    EXPECT_EQ(journal.Count("Keeper.Update"), 1);
    EXPECT_EQ(journal.Count("KeeperChild.Update"), 1);
    EXPECT_TRUE(keeper->GetGameObject().GetScene().IsPersistent());
    EXPECT_EQ(&keeper->GetGameObject().GetScene(), &runtime->PersistentScene());
    // The persistent scene is listed along with the active one.
    EXPECT_EQ(runtime->LoadedScenes().size(), 2u);
}

TEST_F(SceneLoadTest, DontDestroyOnLoadOfAChildWarnsAndKeepsItInItsScene) {
    LogCapture log;
    Probe* parent = AddProbed(journal, "Parent");
    // A Ref instead of a pointer, because the child is to be asked about after its scene is gone.
    const Ref<GameObject> child = GameObject::Create("Child", &parent->GetTransform());
    DontDestroyOnLoad(child.Get());
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              (std::vector<std::string>{"DontDestroyOnLoad only works for root objects: 'Child'"}));
    // The refused call changed nothing, so the child goes with its scene like the others.
    runtime->LoadScene("New");
    EXPECT_FALSE(child);
}

TEST_F(SceneLoadTest, ObjectMadePersistentWhileItsSceneIsBuiltWakesAndSurvives) {
    runtime->RegisterScene("WithService", [this] {
        Probe* service = AddProbed(journal, "Service");
        // Leaves the scene while that scene is still being built. The object must still be woken
        // with it, or it would sit in the persistent scene without ever having had its Awake.
        DontDestroyOnLoad(&service->GetGameObject());
        AddProbed(journal, "Level");
    });
    runtime->LoadScene("WithService");
    runtime.Step();
    EXPECT_EQ(journal.Count("Service.Awake"), 1);
    EXPECT_EQ(journal.Count("Service.Start"), 1);
    EXPECT_EQ(journal.Count("Service.Update"), 1);
    EXPECT_EQ(journal.Count("Level.Update"), 1);

    runtime->LoadScene("New");
    runtime.Step();
    EXPECT_EQ(journal.Count("Level.OnDestroy"), 1);
    EXPECT_EQ(journal.Count("Service.OnDestroy"), 0);
    // One Update for each of the two steps, as the journal isn't emptied in between. The second
    // load neither wakes the service again nor stops it.
    EXPECT_EQ(journal.Count("Service.Update"), 2);
    EXPECT_EQ(journal.Count("Service.Awake"), 1);
}

TEST_F(SceneLoadTest, UnknownSceneLogsAnErrorAndGivesNoOperation) {
    LogCapture log;
    EXPECT_EQ(runtime->LoadSceneAsync("Missing"), nullptr);
    EXPECT_FALSE(runtime->LoadScene("Missing"));
    // The same message twice, once from each kind of load.
    EXPECT_EQ(log.Messages(LogLevel::Error),
              (std::vector<std::string>(2, "Scene 'Missing' couldn't be loaded because it has not been registered")));
    EXPECT_FALSE(runtime->HasScene("Missing"));
    EXPECT_TRUE(runtime->HasScene("New"));
    // A failed request leaves nothing behind that a later frame would act on.
    runtime.Step();
    EXPECT_TRUE(old);
    EXPECT_EQ(runtime->ActiveScene()->Name(), "Old");
}

TEST_F(SceneLoadTest, HeldSceneWaitsWhileALaterAllowedLoadGoesFirst) {
    const auto held = runtime->LoadSceneAsync("New");
    held->SetAllowSceneActivation(false);
    runtime->RegisterScene("Other", [this] { AddProbed(journal, "Other"); });
    // Requested later but not held, so it passes the waiting scene instead of queuing behind it.
    const auto other = runtime->LoadSceneAsync("Other");
    runtime.Step();
    EXPECT_TRUE(other->IsDone());
    EXPECT_FALSE(held->IsDone());
    EXPECT_EQ(runtime->ActiveScene()->Name(), "Other");
    EXPECT_EQ(journal.Count("NewA.Awake"), 0);

    held->SetAllowSceneActivation(true);
    runtime.Step();
    EXPECT_TRUE(held->IsDone());
    EXPECT_EQ(runtime->ActiveScene()->Name(), "New");
    EXPECT_EQ(journal.Count("Other.OnDestroy"), 1);
    EXPECT_EQ(newBuilds, 1);  // built once, while held
}

TEST_F(SceneLoadTest, ReloadingTheSameSceneBuildsFreshObjects) {
    runtime->LoadScene("New");
    // Taken before the reload, to tell the first set of objects from a second one with the same
    // names.
    const Ref<GameObject> first = runtime->ActiveScene()->RootObjects().at(0);
    runtime.Step();
    runtime->LoadScene("New");
    EXPECT_FALSE(first);
    EXPECT_EQ(newBuilds, 2);
    // One Awake for each build, but one OnDestroy, since the second set is still alive.
    EXPECT_EQ(journal.Count("NewA.Awake"), 2);
    EXPECT_EQ(journal.Count("NewA.OnDestroy"), 1);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"NewA", "NewB"}));
}

TEST_F(SceneLoadTest, ObjectsSpawnedWhileASceneUnloadsGoWithIt) {
    // A component leaving a puff behind when it goes, as effects do.
    old->GetComponent<Probe>()->onDestroy = [this](Probe&) { AddProbed(journal, "Puff"); };
    runtime->LoadScene("New");
    // The two frames would give a surviving puff the chance to update and be noticed.
    runtime.Step(2);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"NewA", "NewB"}));
    EXPECT_EQ(journal.Count("Puff.Update"), 0);
    EXPECT_EQ(FindObjectOfType<Probe>()->Name(), "NewA");
    // NewA, NewChild and NewB, with nothing left over from the old scene.
    EXPECT_EQ(runtime->ObjectCount(), 3u);
}

TEST_F(SceneLoadTest, ComponentSpawnedInTheFrameOfASwitchIsNotStartedAfterIt) {
    Probe* spawner = old->GetComponent<Probe>();
    spawner->onUpdate = [this](Probe&) {
        // Created during an update, so its Start is due in the next frame, but the switch at the
        // end of this one destroys it first. The second step shows that no call to Start was left
        // waiting for the dead component.
        AddProbed(journal, "Late");
        runtime->LoadSceneAsync("New");
    };
    runtime.Step(2);
    EXPECT_EQ(journal.Count("Late.Start"), 0);
    EXPECT_EQ(journal.Count("Late.OnDestroy"), 1);
    EXPECT_EQ(runtime->ActiveScene()->Name(), "New");
}

// ---------------------------------------------------------------- finding components

TEST_F(SceneLoadTest, FindObjectOfTypeSeesOnlyActiveEnabledComponentsOfLoadedScenes) {
    // Local to this test, so no other scene or test can add a component that the search would
    // find.
    class Marker : public Component {};
    runtime->RegisterScene("Marked", [] { GameObject::Create("InHeldScene")->AddComponent<Marker>(); });
    const auto operation = runtime->LoadSceneAsync("Marked");
    ASSERT_NE(operation, nullptr);
    operation->SetAllowSceneActivation(false);

    // Each object up to the step hides its marker in another way: it is inactive itself, it has an
    // inactive parent, or the component is disabled. The marker in the held scene is the fourth
    // way.
    GameObject* inactive = GameObject::Create("Inactive");
    inactive->AddComponent<Marker>();
    inactive->SetActive(false);
    GameObject* hiddenParent = GameObject::Create("HiddenParent");
    GameObject::Create("UnderHidden", &hiddenParent->GetTransform())->AddComponent<Marker>();
    hiddenParent->SetActive(false);
    GameObject::Create("Disabled")->AddComponent<Marker>()->SetEnabled(false);
    runtime.Step();
    ASSERT_EQ(operation->Progress(), 0.9f);  // the held scene's marker exists

    EXPECT_EQ(FindObjectOfType<Marker>(), nullptr);
    EXPECT_TRUE(runtime->FindObjectsOfType<Marker>().empty());

    Marker* live = GameObject::Create("Live")->AddComponent<Marker>();
    Marker* persistent = GameObject::Create("Persistent")->AddComponent<Marker>();
    DontDestroyOnLoad(&persistent->GetGameObject());
    EXPECT_EQ(FindObjectOfType<Marker>(), live);
    // The list follows the order of creation, and an object in the persistent scene counts like
    // the others.
    EXPECT_EQ(runtime->FindObjectsOfType<Marker>(), (std::vector<Marker*>{live, persistent}));

    inactive->SetActive(true);  // earlier in creation order
    EXPECT_EQ(FindObjectOfType<Marker>()->Name(), "Inactive");
}

TEST_F(SceneLoadTest, FindObjectOfTypeMatchesDerivedTypesAndSkipsDestroyedOnes) {
    Probe* first = old->GetComponent<Probe>();
    Probe* second = AddProbed(journal, "Second");
    // Asking for the base class finds the derived probe, and the older of the two comes first.
    EXPECT_EQ(FindObjectOfType<Component>(), first);
    // Takes effect at once and without a step, unlike Destroy below, which waits for the end of
    // the frame.
    DestroyImmediate(first);
    EXPECT_EQ(FindObjectOfType<Probe>(), second);
    Destroy(&second->GetGameObject());
    runtime.Step();
    EXPECT_EQ(FindObjectOfType<Probe>(), nullptr);
}

}  // namespace
}  // namespace quodra
