/*
 * Checks how particle effects are spawned by id and how living particles are pulled to a UI
 * element. The first half builds a ParticleManager from pairs of id and template, and an id must
 * be in the ParticleIds file as well as in that list before a copy appears. Copies are not
 * started, so the tests call Play themselves and then step frames to watch them end. The second
 * half places particles by hand, runs frames that mostly last no time, and reads the velocities
 * the follower has changed.
 */
#include "services/ParticleManager.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/particles/ParticleTemplate.h"
#include "platform/particles/UiParticleRenderer.h"
#include "platform/ui/RectTransform.h"
#include "services/UIParticleTargetFollow.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>

namespace quodra {
namespace {

// One burst of two still particles that live 0.25 s; never plays by itself.
ParticleSettings ShortEffect() {
    // At 1/64 s a frame the particles live 16 frames. The emission time is half their life, so the
    // effect ends with its particles and not with its duration.
    ParticleSettings s;
    s.playOnAwake = false;
    s.duration = 0.125f;
    s.startSpeed = ParticleRange::Constant(0.0f);
    s.startLifetime = ParticleRange::Constant(0.25f);
    s.bursts = {{0.0f, ParticleRange::Constant(2)}};
    return s;
}

// A template whose root is named builtName and placed where an authored one might be.
Template PlacedTemplate(std::string builtName) {
    // The builder keeps its own copy of the name because it runs later, once for each copy made.
    return Template(builtName, [builtName](Transform* parent) {
        GameObject* root = ParticleTemplate::Build(ShortEffect(), builtName, parent);
        // Position, scale and rotation all differ from the defaults, so a test can tell which of
        // them a spawned copy keeps and which are replaced.
        root->GetTransform().SetLocalPosition({5, 5, 5});
        root->GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
        root->GetTransform().SetLocalRotation(10.0f);
        return root;
    });
}

class ParticleManagerTest : public ::testing::Test {
protected:
    // This body runs after both members are built, so the runtime starts before the file exists;
    // what matters is that the file is there before a test makes its manager. "Listed" has no
    // template in any test, which gives the case of an id without an entry.
    ParticleManagerTest() { dir.Write("ParticleIds.json", R"({"Ids": ["MagicPoof", "Sparks_Explosion", "Listed"]})"); }

    // The manager is moved and turned so that a copy placed in its local space by mistake would
    // end up somewhere else than asked. The returned reference is to a component owned by its
    // object.
    ParticleManager& MakeManager(std::vector<ParticleData> list) {
        GameObject* object = GameObject::Create("ParticleManager");
        object->GetTransform().SetPosition({10, 20, 0});
        object->GetTransform().SetLocalRotation(30.0f);
        return *object->AddComponent<ParticleManager>(std::move(list));
    }

    // Declared before the runtime, which needs its path, and therefore also destroyed after it.
    testing::TempDir dir;
    testing::TestRuntime runtime{dir.Path()};
};

TEST_F(ParticleManagerTest, WithoutTheIdListItSaysSoOnceAndMakesNothing) {
    testing::TempDir empty;
    // The fixture's runtime has a directory with the id list. This one starts later on an empty
    // directory, and the logged line shows that the manager looks there.
    testing::TestRuntime bare(empty.Path());
    LogCapture log;
    ParticleManager& manager = MakeManager({{"MagicPoof", PlacedTemplate("Poof")}});
    EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Info, "ParticleIds file not found in Resources"}}));
    EXPECT_EQ(manager.Ids(), nullptr);
    const std::size_t objects = bare->ObjectCount();
    EXPECT_EQ(manager.CreateParticle("MagicPoof", Vector3{}, false), nullptr);
    // An unchanged count shows that no object was created along the way and left behind.
    EXPECT_EQ(bare->ObjectCount(), objects);
}

TEST_F(ParticleManagerTest, AnIdMissingFromTheListIsReportedAndGivesNone) {
    ParticleManager& manager = MakeManager({{"MagicPoof", PlacedTemplate("Poof")}, {"Sparkles", PlacedTemplate("S")}});
    LogCapture log;
    // "Sparkles" has a template but is not in the id list, and "magicpoof" differs from a listed
    // id only in case, so matching is case-sensitive. Both overloads are called for each id and
    // every call reports, which makes four warnings.
    for (const char* id : {"Sparkles", "magicpoof"}) {
        EXPECT_EQ(manager.CreateParticle(id, Vector3{}, false), nullptr) << id;
        EXPECT_EQ(manager.CreateParticle(id, &manager.GetTransform(), Vector3{}, true), nullptr) << id;
    }
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              (std::vector<std::string>{"Sparkles is not registered in ParticleIds file",
                                        "Sparkles is not registered in ParticleIds file",
                                        "magicpoof is not registered in ParticleIds file",
                                        "magicpoof is not registered in ParticleIds file"}));
    EXPECT_EQ(manager.GetTransform().ChildCount(), 0);
}

TEST_F(ParticleManagerTest, AListedIdWithoutAnEntryGivesNoneSilently) {
    ParticleManager& manager = MakeManager({{"MagicPoof", PlacedTemplate("Poof")}});
    LogCapture log;
    // The id is listed, so there is no warning; only the template is missing, and the caller
    // learns that from the null result.
    EXPECT_EQ(manager.GetParticleTemplate("Listed"), nullptr);
    EXPECT_EQ(manager.CreateParticle("Listed", Vector3{}, false), nullptr);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(ParticleManagerTest, TheFirstEntryWithTheIdIsUsed) {
    ParticleManager& manager =
        MakeManager({{"Sparks_Explosion", PlacedTemplate("Other")}, {"MagicPoof", PlacedTemplate("First")},
                     {"MagicPoof", PlacedTemplate("Second")}});
    // An entry with another id stands first in the list, so the name "First" shows a search by id
    // that stops at the first match.
    ParticleSystem* system = manager.CreateParticle("MagicPoof", Vector3{}, false);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetGameObject().Name(), "First");
}

TEST_F(ParticleManagerTest, AWorldCopyStandsAtThePositionUnturnedUnderTheManagerAndUnstarted) {
    ParticleManager& manager = MakeManager({{"MagicPoof", PlacedTemplate("Poof")}});
    ParticleSystem* system = manager.CreateParticle("MagicPoof", {100, 200, 3}, false);
    ASSERT_NE(system, nullptr);
    const Transform& t = system->GetTransform();
    EXPECT_EQ(t.Parent(), &manager.GetTransform());
    // Compared with a tolerance because the world position is worked out through the manager's
    // offset and its 30 degree turn. The world rotation of 0 likewise means that the copy's local
    // rotation cancels the manager's, and that the template's 10 degrees are gone.
    EXPECT_NEAR(t.Position().x, 100.0f, 1e-3f);
    EXPECT_NEAR(t.Position().y, 200.0f, 1e-3f);
    EXPECT_NEAR(t.Position().z, 3.0f, 1e-3f);
    EXPECT_NEAR(t.Rotation(), 0.0f, 1e-3f);
    EXPECT_EQ(t.LocalScale(), Vector3(0.5f, 0.5f, 0.5f));  // the template's
    EXPECT_FALSE(system->IsEmitting());
    EXPECT_EQ(system->GetStopAction(), ParticleStopAction::None);
}

TEST_F(ParticleManagerTest, ACopyUnderAParentTakesThePositionAndTheParentsScale) {
    ParticleManager& manager = MakeManager({{"MagicPoof", PlacedTemplate("Poof")}});
    GameObject* parent = GameObject::Create("ImageFront");
    parent->GetTransform().SetPosition({-50, 40, 0});
    parent->GetTransform().SetLocalScale({2, 3, 1});
    parent->GetTransform().SetLocalRotation(45.0f);
    ParticleSystem* system = manager.CreateParticle("MagicPoof", &parent->GetTransform(), {7, 8, 0}, true);
    ASSERT_NE(system, nullptr);
    const Transform& t = system->GetTransform();
    EXPECT_EQ(t.Parent(), &parent->GetTransform());
    // Under a given parent the position is local, so it is compared exactly. The template's scale
    // of 0.5 is replaced by 1, unlike in a world copy, which leaves the parent's 2, 3, 1 as the
    // total scale.
    EXPECT_EQ(t.LocalPosition(), Vector3(7, 8, 0));
    EXPECT_EQ(t.LocalScale(), Vector3::One());
    EXPECT_EQ(t.LocalRotation(), 0.0f);
    EXPECT_EQ(t.LossyScale(), Vector3(2, 3, 1));
    EXPECT_FALSE(system->IsEmitting());
}

TEST_F(ParticleManagerTest, ASelfDestructingCopyGoesOnceItsEffectHasFinishedOthersStay) {
    ParticleManager& manager = MakeManager({{"MagicPoof", PlacedTemplate("Poof")}});
    ParticleSystem* going = manager.CreateParticle("MagicPoof", Vector3{}, true);
    ParticleSystem* staying = manager.CreateParticle("MagicPoof", Vector3{}, false);
    ASSERT_TRUE(going && staying);
    EXPECT_EQ(going->GetStopAction(), ParticleStopAction::Destroy);
    // The plain pointer going must not be used once the copy has been destroyed. A Ref turns false
    // at that point and can still be asked.
    Ref<GameObject> goingObject = &going->GetGameObject();
    Ref<ParticleSystem> stayingSystem = staying;
    going->Play();
    staying->Play();
    runtime.Step(1, 1.0 / 64.0);
    EXPECT_EQ(going->ParticleCount(), 2);
    // With the step above this makes 16 frames, exactly the 0.25 s the particles live. The object
    // is still there after them and goes in the 17th.
    runtime.Step(15, 1.0 / 64.0);
    EXPECT_TRUE(goingObject);  // the particles' last frame
    runtime.Step(1, 1.0 / 64.0);
    EXPECT_FALSE(goingObject);
    ASSERT_TRUE(stayingSystem);
    EXPECT_FALSE(stayingSystem->IsEffectAlive());
    // The effect that was not asked to destroy itself has ended as well, but its object must
    // outlast further frames.
    runtime.Step(10);
    EXPECT_TRUE(stayingSystem);
}

TEST_F(ParticleManagerTest, AMalformedTemplateIsReportedOnceAndNeverSpawns) {
    // Has to be written before Load is called below.
    dir.Write("particles/Broken.json", R"({"startLifetime": -1})");
    LogCapture log;
    ParticleManager& manager = MakeManager({{"MagicPoof", ParticleTemplate::Load("particles/Broken")}});
    // The report is there before any copy is asked for. The count of 1 at the end of the test
    // shows that the two failed spawns add nothing to it.
    ASSERT_EQ(log.Messages(LogLevel::Error).size(), 1u);
    EXPECT_NE(log.Messages(LogLevel::Error)[0].find("particles/Broken"), std::string::npos);
    const std::size_t objects = runtime->ObjectCount();
    EXPECT_EQ(manager.CreateParticle("MagicPoof", Vector3{}, true), nullptr);
    EXPECT_EQ(manager.CreateParticle("MagicPoof", &manager.GetTransform(), Vector3{}, true), nullptr);
    runtime.Step(5);
    EXPECT_EQ(runtime->ObjectCount(), objects);
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST_F(ParticleManagerTest, ATemplateThatBuildsNoParticleSystemIsReportedAndItsCopyRemoved) {
    ParticleManager& manager = MakeManager(
        {{"MagicPoof", Template("Plain", [](Transform* parent) { return GameObject::Create("Plain", parent); })}});
    LogCapture log;
    // The copy exists for a moment, as only building it shows that it has no particle system. No
    // frame is stepped before the child count is read, so it must be gone from the manager when
    // the call returns.
    EXPECT_EQ(manager.CreateParticle("MagicPoof", Vector3{}, false), nullptr);
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              (std::vector<std::string>{"[ParticleManager] The template of MagicPoof builds no particle system on its "
                                        "root; the copy is removed"}));
    EXPECT_EQ(manager.GetTransform().ChildCount(), 0);
}

TEST(ParticleManagerShippedTest, TheGamesEffectsAreListedAndEachFinishesAndRemovesItself) {
    testing::TestRuntime runtime;  // the built resources
    LogCapture log;
    auto* manager = GameObject::Create("ParticleManager")
                        ->AddComponent<ParticleManager>(std::vector<ParticleData>{
                            {"MagicPoof", ParticleTemplate::Load("particles/MagicPoof")},
                            {"Sparks_Explosion", ParticleTemplate::Load("particles/Sparks_Explosion")}});
    ASSERT_NE(manager->Ids(), nullptr);
    GameObject* imageFront = GameObject::Create("imageFront");
    // As the dot-to-dot mission and the finale use them.
    ParticleSystem* poof = manager->CreateParticle("MagicPoof", &imageFront->GetTransform(), {120, -40, 0}, true);
    ParticleSystem* sparks = manager->CreateParticle("Sparks_Explosion", &imageFront->GetTransform(), {}, true);
    // Checked before either pointer is used; this also covers both shipped templates having
    // loaded.
    ASSERT_TRUE(poof && sparks);
    // Has to follow the spawn, because creating a copy under a parent sets its scale to 1 and its
    // position to the one passed.
    sparks->GetTransform().SetLocalScale({4, 4, 4});
    sparks->GetTransform().SetLocalPosition({0, 0, 1});
    poof->Play();
    sparks->Play();
    Ref<GameObject> poofObject = &poof->GetGameObject();
    Ref<GameObject> sparksObject = &sparks->GetGameObject();
    // The two checks bracket the effects' lengths: the poof must be gone after 42 frames, the
    // sparks must still be there then and be gone after 96 frames in all. A shipped effect made
    // longer or shorter can break these bounds.
    runtime.Step(42);  // 0.7 s
    EXPECT_FALSE(poofObject);
    EXPECT_TRUE(sparksObject);
    runtime.Step(54);  // 1.6 s
    EXPECT_FALSE(sparksObject);
    EXPECT_TRUE(log.Entries().empty());
}

// --- UIParticleTargetFollow ---

// An emitter at (100, 0) drawn in the UI at `scale` canvas units a unit, with a goal element.
class TargetFollowTest : public ::testing::Test {
protected:
    explicit TargetFollowTest(float scale = 4.0f) {
        emitter = GameObject::Create("Emitter");
        emitter->GetTransform().SetPosition({100, 0, 0});
        emitter->AddComponent<UiParticleRenderer>()->SetScale(scale);
        ParticleSettings s;
        s.playOnAwake = false;
        // Room for the 1200 particles that the buffer test puts in.
        s.maxParticles = 1500;
        system = emitter->AddComponent<ParticleSystem>(s);
        follow = emitter->AddComponent<UIParticleTargetFollow>();
        goal = &RectTransform::Of(*GameObject::Create("Goal"));
    }

    void PlaceGoal(Vector3 world) { goal->GetTransform().SetPosition(world); }

    // A particle at `position` (particle units) with `age` (0-1) of a 10 s life gone.
    static Particle At(Vector3 position, float age, Vector3 velocity = {}) {
        // The age becomes remaining life: 0.4 leaves 6 of the 10 s and 0.6 leaves 4. Ten seconds
        // is long enough that no particle here dies of age during a test.
        Particle p;
        p.position = position;
        p.velocity = velocity;
        p.startLifetime = 10.0f;
        p.remainingLifetime = 10.0f * (1.0f - age);
        return p;
    }

    testing::TestRuntime runtime;
    GameObject* emitter = nullptr;
    ParticleSystem* system = nullptr;
    UIParticleTargetFollow* follow = nullptr;
    RectTransform* goal = nullptr;
};

TEST_F(TargetFollowTest, TheSystemsAreGatheredOnTheFirstFrameEvenWithoutAGoalAndKept) {
    EXPECT_FALSE(follow->SystemsGathered());
    // A frame of length zero still runs the components, but particles neither move nor age. Any
    // change of velocity in such a frame comes from the follower alone.
    runtime.Step(1, 0.0);
    EXPECT_TRUE(follow->SystemsGathered());
    ASSERT_EQ(follow->m_system.size(), 1u);
    EXPECT_EQ(follow->m_system[0].Get(), system);
    EXPECT_EQ(follow->m_scale, 0.0f);  // read only once there is a goal

    // Without a goal nothing is pulled.
    system->SetParticles(std::array{At({0, 0, 0}, 0.5f, {1, 2, 0})});
    runtime.Step(1, 0.0);
    EXPECT_EQ(system->Particles()[0].velocity, Vector3(1, 2, 0));
}

TEST_F(TargetFollowTest, WithChildrenEverySystemBelowIsGatheredOnceAndLaterOnesAreLeftOut) {
    // Set before the first frame, since the systems are gathered then and the list is not rebuilt.
    follow->m_withChildren = true;
    GameObject* child = GameObject::Create("Child", &emitter->GetTransform());
    ParticleSystem* childSystem = child->AddComponent<ParticleSystem>();
    ParticleSystem* grandchildSystem =
        GameObject::Create("Grandchild", &child->GetTransform())->AddComponent<ParticleSystem>();
    runtime.Step(1, 0.0);
    ASSERT_EQ(follow->m_system.size(), 3u);
    // The order is the emitter's own system, then its child, then the grandchild: parents come
    // before what is below them.
    EXPECT_EQ(follow->m_system[0].Get(), system);
    EXPECT_EQ(follow->m_system[1].Get(), childSystem);
    EXPECT_EQ(follow->m_system[2].Get(), grandchildSystem);
    GameObject::Create("Late", &emitter->GetTransform())->AddComponent<ParticleSystem>();
    runtime.Step(1, 0.0);
    EXPECT_EQ(follow->m_system.size(), 3u);
}

TEST_F(TargetFollowTest, TheScaleIsTakenFromTheUiRendererOnceThereIsAGoal) {
    follow->m_goal = goal;
    runtime.Step(1, 0.0);
    EXPECT_EQ(follow->m_scale, 4.0f);
    emitter->GetComponent<UiParticleRenderer>()->SetScale(9.0f);
    runtime.Step(1, 0.0);
    EXPECT_EQ(follow->m_scale, 4.0f);  // kept
}

TEST_F(TargetFollowTest, OnlyParticlesPastTheStartLifeRatioArePulledTowardsTheGoal) {
    follow->m_goal = goal;
    follow->m_startLifeRatio = 0.5f;
    // The pull is a direction of length 1 times this value and does not depend on distance. The
    // second particle is 100 units below the goal and gains 0,2,0 a frame. It gains this in frames
    // that last no time, so the pull is not scaled by the frame's length either.
    follow->m_magnetMultiplier = 2.0f;
    // The goal is 200, 400 from the emitter: (50, 100) in particle units at scale 4.
    PlaceGoal({300, 400, 0});
    system->SetParticles(std::array{At({50, 0, 0}, 0.4f), At({50, 0, 0}, 0.6f), At({50, 100, 0}, 0.6f)});
    runtime.Step(1, 0.0);
    ASSERT_EQ(system->ParticleCount(), 3);
    EXPECT_EQ(system->Particles()[0].velocity, Vector3());
    EXPECT_EQ(system->Particles()[1].velocity, Vector3(0, 2, 0));
    EXPECT_EQ(system->Particles()[2].velocity, Vector3());  // on the goal: no direction
    // The pull adds up frame after frame.
    runtime.Step(1, 0.0);
    EXPECT_EQ(system->Particles()[1].velocity, Vector3(0, 4, 0));
}

struct PassCase {
    float magnet;
    // Holds the number of the frame, counted from 1, in which the particle is removed.
    int diesInFrame;  // 0: never
};

class TargetFollowPassTest : public TargetFollowTest, public ::testing::WithParamInterface<PassCase> {
protected:
    // At scale 1 a particle unit equals a world unit, so the goal at x = 200 is simply 100 units
    // from the emitter at x = 100.
    TargetFollowPassTest() : TargetFollowTest(1.0f) {}
};

TEST_P(TargetFollowPassTest, AParticleDiesInTheFrameItHasPassedTheGoalByTheMargin) {
    // T = (100, 0). The particle flies along the line from the emitter through T.
    follow->m_goal = goal;
    follow->m_magnetMultiplier = GetParam().magnet;
    PlaceGoal({200, 0, 0});
    system->SetParticles(std::array{At({80, 0, 0}, 0.1f, {100, 0, 0})});
    int diedIn = 0;
    // Stops at the frame in which the particle vanishes; diedIn still 0 after four frames means it
    // survived. At 100 units a second it covers about 10 units a frame. With magnet 1 the pull
    // after frame 1 raises the speed to 101, so frame 2 ends at 90 + 10.1 = 100.1.
    for (int frame = 1; frame <= 4 && diedIn == 0; ++frame) {
        runtime.Step(1, 0.1);
        if (system->ParticleCount() == 0) diedIn = frame;
    }
    // Frame 1 ends at x = 90, before T; frame 2 at about 100.1, just past it, where
    // T . pull = -100 x magnet.
    EXPECT_EQ(diedIn, GetParam().diesInFrame);
}

// With 0.01 the particle ends frame 2 at about 100.001 and the product is -1, which is still
// beyond the margin, so it dies in the same frame as with 1.
INSTANTIATE_TEST_SUITE_P(Magnets, TargetFollowPassTest,
                         ::testing::Values(PassCase{1.0f, 2}, PassCase{0.01f, 2},
                                           // -100 x 0.002 = -0.2 is inside the margin: it flies on.
                                           PassCase{0.002f, 0}));

TEST_F(TargetFollowTest, AtMostTheBufferOfParticlesIsHandledAFrame) {
    follow->m_goal = goal;
    PlaceGoal({100, 400, 0});  // straight up from the emitter
    std::vector<Particle> many(1200, At({0, 0, 0}, 0.5f));
    system->SetParticles(many);
    runtime.Step(1, 0.0);
    ASSERT_EQ(system->ParticleCount(), 1200);
    // Index 999 is the last of the 1000 particles handled. The rest stay in the system with their
    // velocity untouched, so the follower must write back without cutting the count.
    EXPECT_EQ(system->Particles()[999].velocity, Vector3(0, 1, 0));
    EXPECT_EQ(system->Particles()[1000].velocity, Vector3());
    EXPECT_EQ(system->Particles()[1199].velocity, Vector3());
}

TEST_F(TargetFollowTest, WithoutAUiRendererItSaysSoOnceAndPullsNothing) {
    GameObject* bare = GameObject::Create("Bare");
    ParticleSystem* bareSystem = bare->AddComponent<ParticleSystem>();
    auto* bareFollow = bare->AddComponent<UIParticleTargetFollow>();
    bareFollow->m_goal = goal;
    bareSystem->SetParticles(std::array{At({5, 5, 0}, 0.5f)});
    LogCapture log;
    // Three frames with a goal set, yet one warning: the missing renderer must not be reported in
    // each frame.
    runtime.Step(3, 0.0);
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              (std::vector<std::string>{"[UIParticleTargetFollow] Bare has no UI particle renderer to take its scale "
                                        "from; its particles are not pulled"}));
    EXPECT_EQ(bareSystem->Particles()[0].velocity, Vector3());
}

TEST_F(TargetFollowTest, ASystemDestroyedLaterIsSkipped) {
    follow->m_goal = goal;
    runtime.Step(1, 0.0);
    // Destroyed after the gathering, so the follower's list still has an entry for it. That entry
    // is kept and turns false, and the two frames that follow must pass over it.
    DestroyImmediate(system);
    runtime.Step(2, 0.0);
    ASSERT_EQ(follow->m_system.size(), 1u);
    EXPECT_FALSE(follow->m_system[0]);
}

}  // namespace
}  // namespace quodra
