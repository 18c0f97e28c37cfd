/*
 * Checks which lifecycle hooks a component receives, in what order and in which frame, through
 * scene loading, activation, reparenting, destruction and shutdown. Probes append lines such as
 * A.Update to a shared Journal, Step advances whole frames, and Take hands back the lines and
 * empties the journal, so an expectation covers only what happened since the previous Take.
 * Activation changes and DestroyImmediate run their hooks without waiting for a frame, while
 * Start, Update and the end of a deferred Destroy need a Step. The onAwake and onUpdate callbacks
 * act from inside a hook, to test changes made while the runtime is in the middle of its own work.
 */
#include "Probe.h"

#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quodra {
namespace {

using testing::AddProbed;
using testing::Journal;
using testing::Probe;
using Lines = std::vector<std::string>;
using ::testing::UnorderedElementsAre;

// ---------------------------------------------------------------- order of the hooks

TEST(LifecycleTest, HooksRunInOrderOverFrames) {
    // Declared before the runtime so that it is destroyed after it: tearing down the runtime still
    // runs OnDisable and OnDestroy on live probes, and those write here. The other tests keep the
    // same order.
    Journal journal;
    // Inside namespace quodra, testing means the project's own helpers, which is why GoogleTest's
    // names are written with a leading ::testing.
    testing::TestRuntime runtime;
    Probe* probe = AddProbed(journal, "A");
    EXPECT_EQ(journal.Take(), (Lines{"A.Awake", "A.OnEnable"}));  // at once; Start waits for a frame

    runtime.Step();
    EXPECT_EQ(journal.Take(), (Lines{"A.Start", "A.Update"}));
    // Two frames bring two Updates and no second Start, because Start runs once in a component's
    // life.
    runtime.Step(2);
    EXPECT_EQ(journal.Take(), (Lines{"A.Update", "A.Update"}));

    DestroyImmediate(probe);
    EXPECT_EQ(journal.Take(), (Lines{"A.OnDisable", "A.OnDestroy"}));
    runtime.Step();
    EXPECT_TRUE(journal.Lines().empty());
}

TEST(LifecycleTest, EveryStartOfAFrameRunsBeforeItsFirstUpdate) {
    Journal journal;
    testing::TestRuntime runtime;
    AddProbed(journal, "A");
    AddProbed(journal, "B");
    journal.Take();

    runtime.Step();
    // Starts and Updates are two separate passes over the components. A single pass would give
    // A.Start, A.Update, B.Start, B.Update and fail here.
    EXPECT_EQ(journal.Take(), (Lines{"A.Start", "B.Start", "A.Update", "B.Update"}));
}

TEST(LifecycleTest, ComponentAddedDuringUpdateStartsInTheNextFrame) {
    Journal journal;
    testing::TestRuntime runtime;
    Probe* spawner = AddProbed(journal, "A");
    runtime.Step();
    journal.Take();

    bool spawn = true;
    spawner->onUpdate = [&](Probe& self) {
        // std::exchange returns the old value and stores false, so B is added in the first call
        // only. Without it the second Step would add another B.
        if (std::exchange(spawn, false)) self.GetGameObject().AddComponent<Probe>(journal, "B");
    };
    runtime.Step();
    // B awakes at once inside A's Update, but the walk already under way neither starts nor
    // updates it.
    EXPECT_EQ(journal.Take(), (Lines{"A.Update", "B.Awake", "B.OnEnable"}));
    runtime.Step();
    // B.Start comes before A.Update although A is older, because the start pass precedes the whole
    // update pass.
    EXPECT_EQ(journal.Take(), (Lines{"B.Start", "A.Update", "B.Update"}));
}

TEST(LifecycleTest, SceneActivationWakesEveryComponentBeforeAnyStart) {
    Journal journal;
    testing::TestRuntime runtime;
    // The builder does not run here but during the Step below. It captures the journal by
    // reference, so the journal has to outlive the load.
    runtime->RegisterScene("Level", [&] {
        Probe* a = AddProbed(journal, "A");
        AddProbed(journal, "A1", &a->GetTransform());
        AddProbed(journal, "B");
    });
    runtime->LoadSceneAsync("Level");
    runtime.Step();  // built and activated at this frame's end
    // The order among the components is left open; what counts is that the six lines are there and
    // that no Start has slipped in.
    EXPECT_THAT(journal.Take(), UnorderedElementsAre("A.Awake", "A.OnEnable", "A1.Awake", "A1.OnEnable",
                                                     "B.Awake", "B.OnEnable"));

    runtime.Step();
    const Lines frame = journal.Take();
    // Fatal on purpose: the ranges below use begin() + 3 and would run past the end of a shorter
    // journal.
    ASSERT_EQ(frame.size(), 6u);
    EXPECT_THAT(Lines(frame.begin(), frame.begin() + 3), UnorderedElementsAre("A.Start", "A1.Start", "B.Start"));
    EXPECT_THAT(Lines(frame.begin() + 3, frame.end()), UnorderedElementsAre("A.Update", "A1.Update", "B.Update"));
}

// ---------------------------------------------------------------- active and enabled

TEST(LifecycleTest, ComponentOnAnInactiveObjectWaitsForActivationToAwake) {
    Journal journal;
    testing::TestRuntime runtime;
    GameObject* object = GameObject::Create("A");
    // Switched off before the component is added, since on an active object AddComponent would run
    // Awake immediately.
    object->SetActive(false);
    // With no label given, the probe reports under its object's name, hence the A in the lines
    // below.
    Probe* probe = object->AddComponent<Probe>(journal);
    runtime.Step(3);
    EXPECT_TRUE(journal.Lines().empty());
    EXPECT_FALSE(probe->IsActiveAndEnabled());

    object->SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"A.Awake", "A.OnEnable"}));
    runtime.Step();
    EXPECT_EQ(journal.Take(), (Lines{"A.Start", "A.Update"}));
}

TEST(LifecycleTest, ComponentUnderAnInactiveParentWaitsForTheParent) {
    Journal journal;
    testing::TestRuntime runtime;
    GameObject* parent = GameObject::Create("P");
    parent->SetActive(false);
    Probe* child = AddProbed(journal, "C", &parent->GetTransform());
    // ActiveSelf is the object's own switch, still on; ActiveInHierarchy also needs the ancestors
    // to be on. Hooks follow the second, so the child sleeps although nobody switched it off.
    EXPECT_TRUE(child->GetGameObject().ActiveSelf());
    EXPECT_FALSE(child->GetGameObject().ActiveInHierarchy());
    runtime.Step(2);
    EXPECT_TRUE(journal.Lines().empty());

    parent->SetActive(true);
    EXPECT_TRUE(child->GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(journal.Take(), (Lines{"C.Awake", "C.OnEnable"}));
}

TEST(LifecycleTest, DeactivatingAParentDisablesItsChildrenAndReactivationDoesNotAwakeAgain) {
    Journal journal;
    testing::TestRuntime runtime;
    Probe* parent = AddProbed(journal, "P");
    AddProbed(journal, "C", &parent->GetTransform());
    Probe* off = AddProbed(journal, "Off", &parent->GetTransform());
    // Off gets its OnDisable here, before the parent is touched. The Take below discards that
    // line, so Off must be absent from the later ones.
    off->GetGameObject().SetActive(false);
    runtime.Step();
    journal.Take();

    parent->GetGameObject().SetActive(false);
    // The parent is disabled before its child. Off is already disabled and gets no second
    // OnDisable.
    EXPECT_EQ(journal.Take(), (Lines{"P.OnDisable", "C.OnDisable"}));
    runtime.Step(2);
    EXPECT_TRUE(journal.Lines().empty());

    parent->GetGameObject().SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"P.OnEnable", "C.OnEnable"}));  // Off keeps its own switch
    EXPECT_FALSE(off->GetGameObject().ActiveInHierarchy());
    runtime.Step();
    EXPECT_EQ(journal.Take(), (Lines{"P.Update", "C.Update"}));
}

TEST(LifecycleTest, DisabledBeforeItsFirstFrameItStartsOnceWhenEnabled) {
    Journal journal;
    testing::TestRuntime runtime;
    Probe* probe = AddProbed(journal, "A");
    // The component has awoken but not started, so its Start stays pending while it is disabled
    // instead of being lost or run anyway.
    probe->SetEnabled(false);
    EXPECT_EQ(journal.Take(), (Lines{"A.Awake", "A.OnEnable", "A.OnDisable"}));
    runtime.Step(2);
    EXPECT_TRUE(journal.Lines().empty());

    probe->SetEnabled(true);
    EXPECT_EQ(journal.Take(), (Lines{"A.OnEnable"}));
    runtime.Step();
    EXPECT_EQ(journal.Take(), (Lines{"A.Start", "A.Update"}));

    // Off and on again between two frames: both hooks run at once, yet the frame adds only an
    // Update, as Start is already spent.
    probe->SetEnabled(false);
    probe->SetEnabled(true);
    runtime.Step();
    EXPECT_EQ(journal.Take(), (Lines{"A.OnDisable", "A.OnEnable", "A.Update"}));
}

TEST(LifecycleTest, ComponentDisabledInASceneBuilderAwakesWithoutBeingEnabled) {
    Journal journal;
    testing::TestRuntime runtime;
    Probe* probe = nullptr;
    runtime->RegisterScene("Level", [&] {
        probe = AddProbed(journal, "A");
        // Inside a builder Awake is held back until the scene is activated, so this lands before
        // the first hook. In the test above the probe was already enabled, which is why that one
        // logged OnEnable and OnDisable.
        probe->SetEnabled(false);
    });
    // LoadScene has built and activated the scene when it returns: Awake is in the journal without
    // a Step, and probe is set and usable.
    runtime->LoadScene("Level");
    EXPECT_EQ(journal.Take(), (Lines{"A.Awake"}));
    runtime.Step();
    EXPECT_TRUE(journal.Lines().empty());
    probe->SetEnabled(true);
    runtime.Step();
    EXPECT_EQ(journal.Take(), (Lines{"A.OnEnable", "A.Start", "A.Update"}));
}

TEST(LifecycleTest, AwakeThatDeactivatesItsObjectSkipsOnEnableUntilReactivated) {
    Journal journal;
    testing::TestRuntime runtime;
    GameObject* object = GameObject::Create("H");
    object->SetActive(false);
    // The object is switched off while its own activation is still running. The activation has to
    // look at the state again after Awake rather than go on to OnEnable.
    object->AddComponent<Probe>(journal)->onAwake = [](Probe& self) { self.GetGameObject().SetActive(false); };
    object->SetActive(true);
    // No OnDisable either: it is the counterpart of OnEnable, which never ran.
    EXPECT_EQ(journal.Take(), (Lines{"H.Awake"}));
    EXPECT_FALSE(object->ActiveSelf());
    runtime.Step();
    EXPECT_TRUE(journal.Lines().empty());

    object->SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"H.OnEnable"}));
    runtime.Step();
    EXPECT_EQ(journal.Take(), (Lines{"H.Start", "H.Update"}));
}

TEST(LifecycleTest, ReparentingUnderAnInactiveObjectDisablesAndBackEnables) {
    Journal journal;
    testing::TestRuntime runtime;
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->SetActive(false);
    Probe* probe = AddProbed(journal, "A");
    runtime.Step();
    journal.Take();

    // Moving under an inactive parent changes ActiveInHierarchy without touching the object's own
    // switch, so it acts like a deactivation. Detaching with nullptr makes it a root again and
    // reverses that.
    probe->GetTransform().SetParent(&hidden->GetTransform());
    EXPECT_EQ(journal.Take(), (Lines{"A.OnDisable"}));
    runtime.Step();
    EXPECT_TRUE(journal.Lines().empty());
    probe->GetTransform().SetParent(nullptr);
    EXPECT_EQ(journal.Take(), (Lines{"A.OnEnable"}));
}

TEST(LifecycleTest, ReparentingBetweenActiveObjectsRunsNoHooks) {
    Journal journal;
    testing::TestRuntime runtime;
    Probe* first = AddProbed(journal, "First");
    Probe* second = AddProbed(journal, "Second");
    Probe* mover = AddProbed(journal, "Mover", &first->GetTransform());
    AddProbed(journal, "Rider", &mover->GetTransform());
    runtime.Step();
    journal.Take();

    mover->GetTransform().SetParent(&second->GetTransform());
    mover->GetTransform().SetParent(nullptr);
    first->GetGameObject().SetActive(true);  // already active: nothing changes
    EXPECT_TRUE(journal.Lines().empty());
    runtime.Step();
    // Updates follow the order in which the components were added, not the tree: Mover has changed
    // parent twice and still comes third, with Rider after it.
    EXPECT_EQ(journal.Take(), (Lines{"First.Update", "Second.Update", "Mover.Update", "Rider.Update"}));
}

// ---------------------------------------------------------------- destruction

// Whether the destroyer updates before or after its target, the target keeps its
// Update of that frame and is gone at the frame's end.
class LifecycleDeferredDestroyTest : public ::testing::TestWithParam<bool> {};

TEST_P(LifecycleDeferredDestroyTest, TargetStillUpdatesInThatFrameAndIsGoneAfterIt) {
    const bool destroyerFirst = GetParam();
    Journal journal;
    testing::TestRuntime runtime;
    // Creation order decides update order, so swapping the labels swaps the roles. With true the
    // walk is D then T, with false T then D.
    Probe* first = AddProbed(journal, destroyerFirst ? "D" : "T");
    Probe* second = AddProbed(journal, destroyerFirst ? "T" : "D");
    Probe* destroyer = destroyerFirst ? first : second;
    // A Ref turns false once its object is gone, so it can be asked after the destruction, when a
    // raw pointer would dangle. The & applies to the result of GetGameObject, not to the chosen
    // probe.
    const Ref<GameObject> target = &(destroyerFirst ? second : first)->GetGameObject();
    runtime.Step();
    journal.Take();

    bool fire = true;
    destroyer->onUpdate = [&](Probe&) {
        if (std::exchange(fire, false)) Destroy(target.Get());
    };
    // Render comes after the updates but before deferred destruction. The first frame therefore
    // logs render:alive ahead of T.OnDisable, and the second logs render:gone.
    runtime->AddSystem(FramePhase::Render, [&] { journal.Add(target ? "render:alive" : "render:gone"); });
    runtime.Step();
    const Lines updates = destroyerFirst ? Lines{"D.Update", "T.Update"} : Lines{"T.Update", "D.Update"};
    Lines expected = updates;
    expected.insert(expected.end(), {"render:alive", "T.OnDisable", "T.OnDestroy"});
    EXPECT_EQ(journal.Take(), expected);
    EXPECT_FALSE(target);

    runtime.Step();
    EXPECT_EQ(journal.Take(), (Lines{"D.Update", "render:gone"}));
}

INSTANTIATE_TEST_SUITE_P(Order, LifecycleDeferredDestroyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "DestroyerUpdatesFirst" : "TargetUpdatesFirst";
                         });

TEST(LifecycleTest, DestroyImmediateDuringUpdateSkipsTheTargetsUpdateOfThatFrame) {
    Journal journal;
    testing::TestRuntime runtime;
    Probe* destroyer = AddProbed(journal, "D");
    Probe* target = AddProbed(journal, "T");
    const Ref<Probe> targetRef = target;
    runtime.Step();
    journal.Take();

    bool goneAtOnce = false;
    destroyer->onUpdate = [&](Probe&) {
        // The callback runs again in later frames, when the target no longer exists.
        if (!targetRef) return;
        DestroyImmediate(&targetRef->GetGameObject());
        // Read right after the call, inside the same Update, to show that the reference clears
        // without waiting for the frame's end.
        goneAtOnce = !targetRef;
    };
    runtime.Step();
    // T was due later in the same walk, so the walk must notice that a component it has not
    // reached yet is gone.
    EXPECT_EQ(journal.Take(), (Lines{"D.Update", "T.OnDisable", "T.OnDestroy"}));
    EXPECT_TRUE(goneAtOnce);
}

// One of the four ways to destroy oneself: component or whole object, deferred or immediate.
struct SelfDestroyCase {
    const char* name;
    bool wholeObject;
    bool immediate;
    Lines frame;  // the journal of the frame in which it destroys itself
    // GoogleTest finds this by argument lookup and prints the case's name in messages instead of
    // the raw bytes of the struct.
    friend void PrintTo(const SelfDestroyCase& c, std::ostream* os) { *os << c.name; }
};

class LifecycleSelfDestroyTest : public ::testing::TestWithParam<SelfDestroyCase> {};

TEST_P(LifecycleSelfDestroyTest, ComponentDestroyingItselfInUpdateGetsNoFurtherUpdate) {
    const SelfDestroyCase& c = GetParam();
    Journal journal;
    testing::TestRuntime runtime;
    Probe* self = AddProbed(journal, "S");
    GameObject* object = &self->GetGameObject();
    const Ref<GameObject> objectRef = object;
    AddProbed(journal, "N");  // updates after S: the update walk must go on past S
    runtime.Step();
    journal.Take();
    const std::size_t objectsBefore = runtime->ObjectCount();

    self->onUpdate = [&](Probe& me) {
        if (!me.IsActiveAndEnabled()) return;
        // The flags are exclusive, so one of these four calls runs. The immediate ones destroy the
        // probe while its own callback is still executing.
        if (c.wholeObject && c.immediate) DestroyImmediate(&me.GetGameObject());
        if (c.wholeObject && !c.immediate) Destroy(&me.GetGameObject());
        if (!c.wholeObject && c.immediate) DestroyImmediate(&me);
        if (!c.wholeObject && !c.immediate) Destroy(&me);
        (void)me.Enabled();  // its memory stays valid until the frame ends
    };
    runtime.Step();
    EXPECT_EQ(journal.Take(), c.frame);
    runtime.Step(2);
    EXPECT_EQ(journal.Take(), (Lines{"N.Update", "N.Update"}));

    EXPECT_EQ(static_cast<bool>(objectRef), !c.wholeObject);
    // Destroying the object takes the count from 2 to 1, leaving N. Destroying only the component
    // leaves it at 2, with S's object alive but without a Probe.
    EXPECT_EQ(runtime->ObjectCount(), objectsBefore - (c.wholeObject ? 1 : 0));
    if (objectRef) {
        EXPECT_EQ(objectRef->GetComponent<Probe>(), nullptr);
    }
}

// Component or object makes no difference to the hooks; timing does. Deferred, they follow
// N.Update at the frame's end; immediate, they come between S.Update and N.Update.
INSTANTIATE_TEST_SUITE_P(
    Ways, LifecycleSelfDestroyTest,
    ::testing::Values(
        SelfDestroyCase{"DestroyComponent", false, false, {"S.Update", "N.Update", "S.OnDisable", "S.OnDestroy"}},
        SelfDestroyCase{"DestroyObject", true, false, {"S.Update", "N.Update", "S.OnDisable", "S.OnDestroy"}},
        SelfDestroyCase{"DestroyImmediateComponent", false, true,
                        {"S.Update", "S.OnDisable", "S.OnDestroy", "N.Update"}},
        SelfDestroyCase{"DestroyImmediateObject", true, true, {"S.Update", "S.OnDisable", "S.OnDestroy", "N.Update"}}),
    [](const ::testing::TestParamInfo<SelfDestroyCase>& info) { return std::string(info.param.name); });

TEST(LifecycleTest, DestroyingAParentDisablesTopDownThenDestroysBottomUp) {
    Journal journal;
    testing::TestRuntime runtime;
    Probe* parent = AddProbed(journal, "P");
    Probe* child = AddProbed(journal, "C", &parent->GetTransform());
    AddProbed(journal, "G", &child->GetTransform());
    journal.Take();

    // Two passes over the chain P, C, G: OnDisable from the top down, then OnDestroy from the
    // bottom up. When a component gets OnDestroy, its ancestors have been disabled but not yet
    // destroyed.
    DestroyImmediate(&parent->GetGameObject());
    EXPECT_EQ(journal.Take(),
              (Lines{"P.OnDisable", "C.OnDisable", "G.OnDisable", "G.OnDestroy", "C.OnDestroy", "P.OnDestroy"}));
}

TEST(LifecycleTest, DeferredDestroyOfAParentTakesItsWholeSubtreeAndNothingElse) {
    Journal journal;
    testing::TestRuntime runtime;
    Probe* parent = AddProbed(journal, "P");
    Probe* child = AddProbed(journal, "C", &parent->GetTransform());
    const Ref<GameObject> grandchild = &AddProbed(journal, "G", &child->GetTransform())->GetGameObject();
    const Ref<GameObject> other = &AddProbed(journal, "R")->GetGameObject();
    const Ref<Probe> childRef = child;
    runtime.Step();
    journal.Take();

    // Outside a frame the request is only noted; the child's reference stays valid until the Step
    // carries it out.
    Destroy(&parent->GetGameObject());
    EXPECT_TRUE(childRef);
    runtime.Step();
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(grandchild);
    // Fatal because other.Get() is used below.
    ASSERT_TRUE(other);
    EXPECT_EQ(runtime->ObjectCount(), 1u);
    // G hangs two levels below the destroyed object and must still be destroyed exactly once.
    EXPECT_EQ(journal.Count("G.OnDestroy"), 1);
    EXPECT_EQ(runtime->ActiveScene()->RootObjects(), (std::vector<GameObject*>{other.Get()}));
}

TEST(LifecycleTest, ObjectsDestroyedOverSeveralFramesLeaveTheOthersUpdating) {
    Journal journal;
    testing::TestRuntime runtime;
    std::vector<Ref<GameObject>> objects;
    for (const char* name : {"A", "B", "C", "D"}) objects.emplace_back(&AddProbed(journal, name)->GetGameObject());
    runtime.Step();
    journal.Take();

    Destroy(objects[0].Get());
    runtime.Step();
    // Requested before the frame began, the deferred destroy still leaves A its Update in that
    // frame.
    EXPECT_EQ(journal.Take(), (Lines{"A.Update", "B.Update", "C.Update", "D.Update", "A.OnDisable", "A.OnDestroy"}));
    Destroy(objects[2].Get());
    runtime.Step();
    EXPECT_EQ(journal.Take(), (Lines{"B.Update", "C.Update", "D.Update", "C.OnDisable", "C.OnDestroy"}));
    DestroyImmediate(objects[1].Get());
    runtime.Step();
    // B's hooks ran in DestroyImmediate, before the Step, so only D updates. The three removals
    // take the front of A B C D, the middle of B C D and the front of B D; none may make the walk
    // skip or repeat a survivor.
    EXPECT_EQ(journal.Take(), (Lines{"B.OnDisable", "B.OnDestroy", "D.Update"}));
    EXPECT_EQ(runtime->ObjectCount(), 1u);
}

TEST(LifecycleTest, DestroyRequestedTwiceRunsTheHooksOnce) {
    Journal journal;
    testing::TestRuntime runtime;
    Probe* probe = AddProbed(journal, "A");
    journal.Take();
    Destroy(&probe->GetGameObject());
    Destroy(&probe->GetGameObject());
    // The probe is still valid here because the two requests above are deferred.
    Destroy(probe);
    // Carries out the destruction now, so the Step finds requests for something already gone and
    // must not run the hooks again.
    DestroyImmediate(&probe->GetGameObject());
    runtime.Step();
    EXPECT_EQ(journal.Take(), (Lines{"A.OnDisable", "A.OnDestroy"}));
}

TEST(LifecycleTest, ComponentThatNeverAwokeGetsNoOnDestroy) {
    Journal journal;
    testing::TestRuntime runtime;
    GameObject* object = GameObject::Create("A");
    object->SetActive(false);
    object->AddComponent<Probe>(journal);
    // OnDestroy is the counterpart of Awake. The component never awoke, so it leaves without any
    // hook.
    DestroyImmediate(object);
    runtime.Step();
    EXPECT_TRUE(journal.Lines().empty());
}

TEST(LifecycleTest, ComponentDestroyingItsObjectInAwakeGetsOnDestroyButNoOnEnable) {
    Journal journal;
    testing::TestRuntime runtime;
    GameObject* object = GameObject::Create("A");
    const Ref<GameObject> objectRef = object;
    object->SetActive(false);  // so that the hook is in place before Awake
    object->AddComponent<Probe>(journal)->onAwake = [](Probe& self) { DestroyImmediate(&self.GetGameObject()); };
    object->SetActive(true);
    // Awake ran, so OnDestroy follows; OnEnable did not, so there is no OnDisable.
    EXPECT_EQ(journal.Take(), (Lines{"A.Awake", "A.OnDestroy"}));
    EXPECT_FALSE(objectRef);
    runtime.Step(2);
    EXPECT_TRUE(journal.Lines().empty());
}

TEST(LifecycleTest, DestroyingOneComponentLeavesTheObjectAndItsOtherComponents) {
    Journal journal;
    testing::TestRuntime runtime;
    GameObject* object = GameObject::Create("A");
    Probe* doomed = object->AddComponent<Probe>(journal, "X");
    object->AddComponent<Probe>(journal, "Y");
    runtime.Step();
    journal.Take();

    // Both probes sit on one object, so this must remove X by itself and not every component of
    // its type.
    Destroy(doomed);
    runtime.Step();
    EXPECT_EQ(journal.Take(), (Lines{"X.Update", "Y.Update", "X.OnDisable", "X.OnDestroy"}));
    EXPECT_TRUE(object->IsAlive());
    ASSERT_EQ(object->GetComponents<Probe>().size(), 1u);
    runtime.Step();
    EXPECT_EQ(journal.Take(), (Lines{"Y.Update"}));
}

// A component that comes and goes within one frame never reaches its Start, and the
// frames after must not touch it again.
class LifecycleShortLivedTest : public ::testing::TestWithParam<bool> {};

TEST_P(LifecycleShortLivedTest, ComponentSpawnedAndDestroyedInOneFrameNeverStarts) {
    const bool immediate = GetParam();
    Journal journal;
    testing::TestRuntime runtime;
    Probe* spawner = AddProbed(journal, "S");
    runtime.Step();
    journal.Take();

    bool spawn = true;
    spawner->onUpdate = [&](Probe&) {
        if (!std::exchange(spawn, false)) return;
        Probe* brief = AddProbed(journal, "B");
        if (immediate)
            DestroyImmediate(&brief->GetGameObject());
        else
            Destroy(&brief->GetGameObject());
    };
    runtime.Step(3);
    // The same lines are expected for both ways: S is the only other component, so nothing falls
    // between B's OnEnable and its end, whether that comes at once or at the end of the frame.
    EXPECT_EQ(journal.Take(), (Lines{"S.Update", "B.Awake", "B.OnEnable", "B.OnDisable", "B.OnDestroy", "S.Update",
                                     "S.Update"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, LifecycleShortLivedTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "DestroyImmediate" : "Destroy";
                         });

TEST(LifecycleTest, RuntimeShutdownDisablesAndDestroysEveryAwakeComponent) {
    Journal journal;
    {
        testing::TestRuntime runtime;
        AddProbed(journal, "A");
        Probe* kept = AddProbed(journal, "K");
        // K is set apart from the objects that go with their scene, yet shutdown has to reach it
        // as well.
        DontDestroyOnLoad(&kept->GetGameObject());
        GameObject* sleeping = GameObject::Create("Z");
        sleeping->SetActive(false);
        // Added to an inactive object, this probe never awakes, so shutdown must not produce a
        // line for Z.
        sleeping->AddComponent<Probe>(journal);
        runtime.Step();
        journal.Take();
    }
    const Lines& lines = journal.Lines();
    // Whether A or K goes first is left open; the two checks below fix only the order within each
    // component.
    EXPECT_THAT(lines, UnorderedElementsAre("A.OnDisable", "A.OnDestroy", "K.OnDisable", "K.OnDestroy"));
    EXPECT_LT(journal.IndexOf("A.OnDisable"), journal.IndexOf("A.OnDestroy"));
    EXPECT_LT(journal.IndexOf("K.OnDisable"), journal.IndexOf("K.OnDestroy"));
}

}  // namespace
}  // namespace quodra
