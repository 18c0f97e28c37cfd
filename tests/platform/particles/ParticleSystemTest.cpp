/*
 * Checks how a particle system emits, ages, moves and ends its particles, by running it in frames
 * of 1/64 s and reading the live particles back. Each test builds its runtime first, then makes
 * systems from QuietSettings with only the settings it is about changed. Particles come from
 * playing the system and stepping the runtime, or from Emit and SetParticles, which act at once.
 * Expected counts rest on one rule: a particle born during a frame starts to age in the next one.
 * Frames of 1/64 s are exact in binary, so times add up without drift.
 */
#include "platform/particles/ParticleSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "ParticleTestSupport.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace quodra {
namespace {

using testing::kFrame;
using testing::MakeSystem;
using testing::ParticleAt;
using testing::QuietSettings;

// Emission over frames of kFrame: after each listed number of frames, the live count.
struct EmissionCase {
    // Printed when a check fails. The test's own name is built from the case index, because names
    // given to gtest cannot hold spaces.
    const char* name;
    float duration;
    bool looping;
    std::vector<ParticleBurst> bursts;
    float rate;
    // Frames are counted from the start, not from the previous entry, so they have to rise within
    // a case.
    std::vector<std::pair<int, int>> framesThenCount;
};

class EmissionTest : public ::testing::TestWithParam<EmissionCase> {};

// Runs one case and checks the live count at each of its points. That count equals the number
// emitted only while nothing dies, so the lifetime in QuietSettings has to outlast the longest
// case, 200 frames.
TEST_P(EmissionTest, EmitsItsBurstsAndRateAtTheirTimes) {
    const EmissionCase& c = GetParam();
    testing::TestRuntime runtime;
    ParticleSettings s = QuietSettings();
    s.duration = c.duration;
    s.looping = c.looping;
    s.bursts = c.bursts;
    s.rateOverTime = c.rate;
    // The system starts by itself in the first stepped frame, so no Play call is needed here.
    s.playOnAwake = true;
    ParticleSystem* system = MakeSystem(s);
    int done = 0;
    for (const auto& [frames, count] : c.framesThenCount) {
        // Steps only the difference to the last point: {1, 20}, {200, 20} runs 1 frame and then
        // 199.
        runtime.Step(frames - done, kFrame);
        done = frames;
        EXPECT_EQ(system->ParticleCount(), count) << c.name << " after " << frames << " frames";
    }
}

// A cycle of 0.5 s is 32 frames, so a looping burst at 0 goes off in frames 1, 33 and 65. A burst
// at the very end of a cycle that does not loop has no later frame to start in, so it goes off in
// frame 32, the one that ends there. A rate of 10 a second gives 5 particles in 32 frames although
// each frame adds only 10/64 of one; the remainder must carry over, or nothing would ever be
// emitted. After 64 frames that one-second cycle is over and the count stays at 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmissionTest,
    ::testing::Values(
        EmissionCase{"a burst at 0 goes off in the first frame", 1.0f, false, {{0.0f, ParticleRange::Constant(20)}},
                     0.0f, {{1, 20}, {200, 20}}},
        // 0.5 s is 32 frames: the burst goes off in the frame that starts there.
        EmissionCase{"a later burst waits for its time",
                     1.0f,
                     false,
                     {{0.0f, ParticleRange::Constant(5)}, {0.5f, ParticleRange::Constant(7)}},
                     0.0f,
                     {{1, 5}, {32, 5}, {33, 12}, {200, 12}}},
        EmissionCase{"a burst at the end of the cycle still goes off", 0.5f, false,
                     {{0.5f, ParticleRange::Constant(4)}}, 0.0f, {{31, 0}, {32, 4}, {100, 4}}},
        EmissionCase{"a looping cycle repeats its bursts", 0.5f, true, {{0.0f, ParticleRange::Constant(3)}}, 0.0f,
                     {{1, 3}, {32, 3}, {33, 6}, {65, 9}}},
        EmissionCase{"the rate keeps its fractions", 1.0f, false, {}, 10.0f, {{32, 5}, {64, 10}, {128, 10}}},
        EmissionCase{"a looping rate goes on", 1.0f, true, {}, 8.0f, {{64, 8}, {128, 16}}}),
    [](const ::testing::TestParamInfo<EmissionCase>& info) { return "Case" + std::to_string(info.index); });

// Twelve copies each draw a burst count between 10 and 30. The last check needs at least two of
// them to differ, which would fail by chance only if all twelve drew the same count.
TEST(ParticleSystemTest, ARangedBurstCountStaysInItsRangeAndVariesBetweenCopies) {
    testing::TestRuntime runtime;
    ParticleSettings s = QuietSettings();
    s.bursts = {{0.0f, ParticleRange{10.0f, 30.0f}}};
    s.playOnAwake = true;
    s.seed = 0;  // every copy its own sequence
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 12; ++i) systems.push_back(MakeSystem(s));
    runtime.Step(1, kFrame);
    // Starting values beyond the range on either side, so the first system replaces both.
    int low = 1000, high = 0;
    for (ParticleSystem* system : systems) {
        low = std::min(low, system->ParticleCount());
        high = std::max(high, system->ParticleCount());
    }
    EXPECT_GE(low, 10);
    EXPECT_LE(high, 30);
    EXPECT_LT(low, high);
}

// A burst of 20 into a pool of 5 leaves 5, and a later Emit on the full pool adds nothing. The
// pool does not grow to meet demand.
TEST(ParticleSystemTest, ThePoolHoldsMaxParticlesAndDropsTheRest) {
    testing::TestRuntime runtime;
    ParticleSettings s = QuietSettings();
    s.maxParticles = 5;
    s.bursts = {{0.0f, ParticleRange::Constant(20)}};
    ParticleSystem* system = MakeSystem(s);
    EXPECT_EQ(system->MaxParticles(), 5);
    system->Play();
    runtime.Step(1, kFrame);
    EXPECT_EQ(system->ParticleCount(), 5);
    system->Emit(3);
    EXPECT_EQ(system->ParticleCount(), 5);
    EXPECT_EQ(system->MaxParticles(), 5);
}

// Born in frame 1 without ageing, the particles have used 31 of their 32 frames after frame 32,
// which leaves 1/64 s. Frame 33 takes the rest and removes them in that same frame.
TEST(ParticleSystemTest, ParticlesDieInTheFrameTheirLifetimeRunsOut) {
    testing::TestRuntime runtime;
    ParticleSettings s = QuietSettings();
    s.startLifetime = ParticleRange::Constant(0.5f);  // 32 frames
    // Emission ends well before the particles die, so the final IsEffectAlive check depends on the
    // particles alone.
    s.duration = 0.25f;
    s.bursts = {{0.0f, ParticleRange::Constant(3)}};
    ParticleSystem* system = MakeSystem(s);
    system->Play();
    runtime.Step(1, kFrame);  // born, not yet aged
    ASSERT_EQ(system->ParticleCount(), 3);
    runtime.Step(31, kFrame);
    EXPECT_EQ(system->ParticleCount(), 3);
    EXPECT_FLOAT_EQ(system->Particles()[0].remainingLifetime, 1.0f / 64.0f);
    runtime.Step(1, kFrame);
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_FALSE(system->IsEffectAlive());
}

// One particle is born in each of frames 1 to 10, and each lives 16 frames more. In frame 11 the
// oldest has aged 10 frames, so all ten remain; the youngest goes in frame 26, and the test looks
// after frame 27.
TEST(ParticleSystemTest, StopEndsEmissionWhileLiveParticlesLiveOut) {
    testing::TestRuntime runtime;
    ParticleSettings s = QuietSettings();
    s.looping = true;
    s.rateOverTime = 64.0f;  // one a frame
    s.startLifetime = ParticleRange::Constant(0.25f);  // 16 frames
    ParticleSystem* system = MakeSystem(s);
    system->Play();
    runtime.Step(10, kFrame);
    ASSERT_EQ(system->ParticleCount(), 10);
    system->Stop();
    EXPECT_FALSE(system->IsEmitting());
    runtime.Step(1, kFrame);
    EXPECT_EQ(system->ParticleCount(), 10);  // none new, none old enough to go
    EXPECT_TRUE(system->IsEffectAlive());
    runtime.Step(16, kFrame);
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_FALSE(system->IsEffectAlive());
}

// Clear empties the pool but leaves the cycle running. The effect therefore counts as alive with
// no particles at all, and two more frames at one particle a frame bring two new ones.
TEST(ParticleSystemTest, ClearRemovesTheParticlesAndEmissionGoesOn) {
    testing::TestRuntime runtime;
    ParticleSettings s = QuietSettings();
    s.looping = true;
    s.rateOverTime = 64.0f;
    ParticleSystem* system = MakeSystem(s);
    system->Play();
    runtime.Step(5, kFrame);
    system->Clear();
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_TRUE(system->IsEffectAlive());
    runtime.Step(2, kFrame);
    EXPECT_EQ(system->ParticleCount(), 2);
}

// The cycle lasts 16 frames. A Play in the middle must not rewind it, or the burst at 0 would go
// off twice and the count after 24 frames would be 8 instead of 4. Once the cycle is over, Play
// begins a new one, and its burst joins the four particles still alive.
TEST(ParticleSystemTest, PlayDuringEmissionGoesOnAndAfterItStartsAgain) {
    testing::TestRuntime runtime;
    ParticleSettings s = QuietSettings();
    s.duration = 0.25f;
    s.bursts = {{0.0f, ParticleRange::Constant(4)}};
    ParticleSystem* system = MakeSystem(s);
    system->Play();
    runtime.Step(8, kFrame);
    system->Play();  // half-way through the cycle
    EXPECT_FLOAT_EQ(system->CycleTime(), 8.0f / 64.0f);
    runtime.Step(16, kFrame);
    EXPECT_EQ(system->ParticleCount(), 4);
    EXPECT_FALSE(system->IsEmitting());
    system->Play();
    runtime.Step(1, kFrame);
    EXPECT_EQ(system->ParticleCount(), 8);
}

// The two systems differ in one flag only. The one left waiting has neither particles nor a
// running cycle, so its effect does not count as alive.
TEST(ParticleSystemTest, PlayOnAwakeDecidesWhetherANewSystemStartsByItself) {
    testing::TestRuntime runtime;
    ParticleSettings s = QuietSettings();
    s.bursts = {{0.0f, ParticleRange::Constant(2)}};
    s.playOnAwake = true;
    ParticleSystem* eager = MakeSystem(s);
    // Changing the settings here must not reach the first system, which already has its own.
    s.playOnAwake = false;
    ParticleSystem* waiting = MakeSystem(s);
    runtime.Step(3, kFrame);
    EXPECT_EQ(eager->ParticleCount(), 2);
    EXPECT_EQ(waiting->ParticleCount(), 0);
    EXPECT_FALSE(waiting->IsEffectAlive());
}

// The burst is born in frame 1 and lives 32 frames, so it is still whole after frame 32 and dies
// in frame 33. The object goes at the end of that same frame, not one later.
TEST(ParticleSystemTest, StopActionDestroyRemovesTheObjectAtTheEndOfTheFrameTheLastParticleDied) {
    testing::TestRuntime runtime;
    ParticleSettings s = QuietSettings();
    s.duration = 0.125f;
    s.startLifetime = ParticleRange::Constant(0.5f);
    s.bursts = {{0.0f, ParticleRange::Constant(3)}};
    s.stopAction = ParticleStopAction::Destroy;
    ParticleSystem* system = MakeSystem(s);
    // The Ref turns empty when the object is destroyed, which a plain pointer could not show.
    // After the last step the system pointer is dangling and must not be used.
    Ref<GameObject> object = &system->GetGameObject();
    system->Play();
    runtime.Step(32, kFrame);
    // An ASSERT, because the next line reads through the system pointer and needs the object to
    // exist.
    ASSERT_TRUE(object);
    EXPECT_EQ(system->ParticleCount(), 3);
    runtime.Step(1, kFrame);
    EXPECT_FALSE(object);
}

// The root's particle lives 16 frames and is gone by frame 17, the child's lives 64 and dies in
// frame 65. The root's stop action has to wait for both, so the object is still there after 60
// frames and gone after 70.
TEST(ParticleSystemTest, StopActionWaitsForChildSystemsToFinish) {
    testing::TestRuntime runtime;
    ParticleSettings s = QuietSettings();
    s.duration = 0.125f;
    s.startLifetime = ParticleRange::Constant(0.25f);
    s.bursts = {{0.0f, ParticleRange::Constant(1)}};
    s.stopAction = ParticleStopAction::Destroy;
    ParticleSystem* root = MakeSystem(s);
    // Only the root carries the stop action, so the child cannot be what removes the object.
    s.stopAction = ParticleStopAction::None;
    s.startLifetime = ParticleRange::Constant(1.0f);
    ParticleSystem* child = MakeSystem(s, &root->GetTransform(), "Child");
    Ref<GameObject> object = &root->GetGameObject();
    root->Play();  // plays the child too
    runtime.Step(20, kFrame);
    EXPECT_EQ(root->ParticleCount(), 0);
    EXPECT_EQ(child->ParticleCount(), 1);
    // By default the answer takes in child systems; passing false asks about the root alone.
    EXPECT_TRUE(root->IsEffectAlive());
    EXPECT_FALSE(root->IsEffectAlive(false));
    EXPECT_TRUE(object);
    runtime.Step(40, kFrame);  // the child's particle dies in frame 65
    EXPECT_TRUE(object);
    runtime.Step(10, kFrame);
    EXPECT_FALSE(object);
}

// The played system ends its 8-frame cycle, loses its particle in frame 9 and is switched off. The
// other one also runs empty, but its particle came from Emit and it was never played, so its
// object has to stay active.
TEST(ParticleSystemTest, StopActionDisableDeactivatesAndNeverRunsForASystemNotPlayed) {
    testing::TestRuntime runtime;
    ParticleSettings s = QuietSettings();
    s.duration = 0.125f;
    s.startLifetime = ParticleRange::Constant(0.125f);
    s.bursts = {{0.0f, ParticleRange::Constant(1)}};
    s.stopAction = ParticleStopAction::Disable;
    ParticleSystem* played = MakeSystem(s);
    ParticleSystem* emittedOnly = MakeSystem(s);
    played->Play();
    emittedOnly->Emit(1);
    runtime.Step(20, kFrame);
    EXPECT_FALSE(played->GetGameObject().ActiveSelf());
    EXPECT_TRUE(emittedOnly->GetGameObject().ActiveSelf());
    EXPECT_EQ(emittedOnly->ParticleCount(), 0);
}

// The return value is the smaller of the buffer size and the live count, and tells the caller how
// many entries were filled: 2 of 3 for the small buffer, 3 for the large one. Index 0 is the
// oldest particle.
TEST(ParticleSystemTest, GetParticlesCopiesTheOldestIntoTheCallersBuffer) {
    testing::TestRuntime runtime;
    ParticleSystem* system = MakeSystem(QuietSettings());
    system->SetParticles(std::array{ParticleAt({1, 0, 0}), ParticleAt({2, 0, 0}), ParticleAt({3, 0, 0})});
    ASSERT_EQ(system->ParticleCount(), 3);

    std::array<Particle, 2> small;
    EXPECT_EQ(system->GetParticles(small), 2u);
    EXPECT_EQ(small[0].position.x, 1.0f);
    EXPECT_EQ(small[1].position.x, 2.0f);
    std::array<Particle, 8> large;
    EXPECT_EQ(system->GetParticles(large), 3u);
    EXPECT_EQ(large[2].position.x, 3.0f);
}

// Covers the usual round trip of copying particles out, changing them and writing them back.
// Entries replace live particles by index, and particles past the end of the given span are left
// alone.
TEST(ParticleSystemTest, SetParticlesWritesBackKeepsTheRestAndEndsParticlesGivenNoLife) {
    testing::TestRuntime runtime;
    ParticleSettings s = QuietSettings();
    s.maxParticles = 4;
    ParticleSystem* system = MakeSystem(s);
    system->SetParticles(std::array{ParticleAt({1, 0, 0}), ParticleAt({2, 0, 0}), ParticleAt({3, 0, 0})});

    std::array<Particle, 2> buffer;
    const std::size_t n = system->GetParticles(buffer);
    buffer[0].velocity = {64, 0, 0};
    buffer[1].remainingLifetime = 0.0f;
    // Passes only the n entries that GetParticles filled, since anything after them in a larger
    // buffer would be written back as particles too.
    system->SetParticles(std::span<const Particle>(buffer.data(), n));
    ASSERT_EQ(system->ParticleCount(), 2);  // the second went at once
    // Removing the second particle closes the gap, so the third one is now at index 1.
    EXPECT_EQ(system->Particles()[1].position.x, 3.0f);  // the one beyond the buffer kept

    runtime.Step(1, kFrame);
    // A velocity of 64 over 1/64 s moves the particle by 1, from x 1 to x 2.
    EXPECT_FLOAT_EQ(system->Particles()[0].position.x, 2.0f);  // moved at its new velocity
    EXPECT_FLOAT_EQ(system->Particles()[1].position.x, 3.0f);

    // Beyond the live count they are added, as far as the pool goes.
    system->SetParticles(std::array{ParticleAt({1, 0, 0}), ParticleAt({2, 0, 0}), ParticleAt({3, 0, 0}),
                                    ParticleAt({4, 0, 0}), ParticleAt({5, 0, 0})});
    // Two are alive when five are given: the first two overwrite them, the next two fill the pool
    // of 4 and the fifth is dropped.
    EXPECT_EQ(system->ParticleCount(), 4);
    EXPECT_EQ(system->Particles()[3].position.x, 4.0f);
}

// Both systems emit from an object that is moved, doubled in size and turned by 90 degrees. The
// local particle stores the plain settings, because the object's placement is applied when it is
// drawn. The world particle has that placement built in at birth: speed 10 * 2 = 20, now along +y,
// size 3 * 2 = 6 and rotation 90.
TEST(ParticleSystemTest, LocalParticlesKeepObjectUnitsAndWorldParticlesTakeTheObjectsPlacement) {
    testing::TestRuntime runtime;
    ParticleSettings s = QuietSettings();
    s.startSpeed = ParticleRange::Constant(10.0f);
    s.startSize = ParticleRange::Constant(3.0f);
    s.shape = {ParticleShapeType::Cone, 0.0f, 0.0f, 0.0f};  // straight along +x
    ParticleSystem* local = MakeSystem(s);
    s.simulationSpace = ParticleSimulationSpace::World;
    ParticleSystem* world = MakeSystem(s);
    for (ParticleSystem* system : {local, world}) {
        Transform& t = system->GetTransform();
        t.SetPosition({100, 50, 2});
        t.SetLocalScale({2, 2, 1});
        t.SetLocalRotation(90.0f);
        system->Emit(1);
    }
    const Particle& l = local->Particles()[0];
    EXPECT_EQ(l.position, Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(l.velocity.x, 10.0f);
    EXPECT_EQ(l.startSize, 3.0f);

    const Particle& w = world->Particles()[0];
    EXPECT_EQ(w.position, Vector3(100, 50, 2));
    EXPECT_NEAR(w.velocity.x, 0.0f, 1e-4f);
    EXPECT_NEAR(w.velocity.y, 20.0f, 1e-4f);  // turned and scaled with the object
    EXPECT_FLOAT_EQ(w.startSize, 6.0f);
    EXPECT_NEAR(w.rotation, 90.0f, 1e-3f);

    // Moving the object later does not move world particles.
    world->GetTransform().SetPosition({-500, 0, 0});
    runtime.Step(1, kFrame);
    // Only x is checked, because the particle flies along +y and its y changes with the step.
    EXPECT_NEAR(world->Particles()[0].position.x, 100.0f, 1e-4f);
}

// Drag multiplies the speed by a factor each frame, and over one second at drag 2 the product is
// e^-2, so 100 drops to about 13.5 whatever the frame length. Gravity adds 32/64 = 0.5 of downward
// speed each frame, which makes 32 after 64 frames.
TEST(ParticleSystemTest, GravityAccumulatesAndDragDecaysSpeedExponentially) {
    testing::TestRuntime runtime;
    ParticleSettings s = QuietSettings();
    s.gravity = 32.0f;
    ParticleSystem* falling = MakeSystem(s);
    // Switched off again so that the second system is slowed by drag alone.
    s.gravity = 0.0f;
    s.drag = 2.0f;
    s.startSpeed = ParticleRange::Constant(100.0f);
    s.shape = {ParticleShapeType::Cone, 0.0f, 0.0f, 0.0f};
    ParticleSystem* slowing = MakeSystem(s);
    falling->Emit(1);
    slowing->Emit(1);
    runtime.Step(64, kFrame);
    const Particle& f = falling->Particles()[0];
    EXPECT_NEAR(f.velocity.y, -32.0f, 1e-3f);
    // Semi-implicit steps: the sum over 64 frames of 32 * k / 64 / 64 = 16.25.
    EXPECT_NEAR(f.position.y, -16.25f, 1e-3f);
    EXPECT_NEAR(slowing->Particles()[0].velocity.x, 100.0f * std::exp(-2.0f), 1e-3f);
}

// Emits 200 particles from each shape and checks every one against the geometry the shape
// promises. Positions and velocities are read right after Emit, before any frame moves them.
TEST(ParticleSystemTest, ShapesPlaceAndAimTheirParticles) {
    testing::TestRuntime runtime;
    ParticleSettings s = QuietSettings();
    s.startSpeed = ParticleRange::Constant(5.0f);
    // Has to be at least the number emitted below, or the pool would drop the rest.
    s.maxParticles = 200;

    s.shape = {ParticleShapeType::Point};
    ParticleSystem* point = MakeSystem(s);
    s.shape = {ParticleShapeType::Circle, 10.0f};
    ParticleSystem* circle = MakeSystem(s);
    s.shape = {ParticleShapeType::Cone, 0.0f, 30.0f, 90.0f};
    ParticleSystem* cone = MakeSystem(s);
    s.shape = {ParticleShapeType::Cone, 4.0f, 20.0f, 90.0f};
    ParticleSystem* wideCone = MakeSystem(s);
    for (ParticleSystem* system : {point, circle, cone, wideCone}) system->Emit(200);

    bool pointSpreadLeft = false, pointSpreadDown = false;
    for (const Particle& p : point->Particles()) {
        EXPECT_EQ(p.position, Vector3());
        EXPECT_NEAR(p.velocity.Length(), 5.0f, 1e-4f);
        // At speed 5, an x below -4 means a direction within about 37 degrees of straight left, a
        // fifth of the full circle. Among 200 particles some are practically certain to qualify if
        // directions are spread all round.
        pointSpreadLeft |= p.velocity.x < -4.0f;
        pointSpreadDown |= p.velocity.y < -4.0f;
    }
    EXPECT_TRUE(pointSpreadLeft && pointSpreadDown);
    for (const Particle& p : circle->Particles()) {
        EXPECT_LE(p.position.Length(), 10.0f + 1e-4f);
        // Straight out from the centre.
        EXPECT_NEAR(p.position.x * p.velocity.y - p.position.y * p.velocity.x, 0.0f, 1e-3f);
        // The cross product above only shows that the velocity lies along the line through the
        // centre. This dot product rules out flying inwards.
        EXPECT_GE(p.position.x * p.velocity.x + p.position.y * p.velocity.y, 0.0f);
    }
    for (const Particle& p : cone->Particles()) {
        const float degrees = std::atan2(p.velocity.y, p.velocity.x) * 180.0f / std::numbers::pi_v<float>;
        // The cone's angle counts to each side of its direction: 90 - 30 = 60 up to 90 + 30 = 120
        // degrees.
        EXPECT_GE(degrees, 60.0f - 1e-3f);
        EXPECT_LE(degrees, 120.0f + 1e-3f);
    }
    for (const Particle& p : wideCone->Particles()) {
        // With a radius the cone starts from a line across its direction, here along x from -4 to
        // 4. The lean grows evenly along it, so a particle starting at x = 2 leans 10 degrees.
        EXPECT_NEAR(p.position.y, 0.0f, 1e-4f);
        EXPECT_LE(std::fabs(p.position.x), 4.0f + 1e-4f);
        // The ends of the line lean out the most: x = 4 leans 20 degrees to the right.
        const float lean = 90.0f - std::atan2(p.velocity.y, p.velocity.x) * 180.0f / std::numbers::pi_v<float>;
        EXPECT_NEAR(lean, 20.0f * p.position.x / 4.0f, 1e-2f);
    }
}

// Position, speed and colour all involve a random draw here. The first system emits all ten before
// the second begins, so a sequence shared between them would give different values and fail.
TEST(ParticleSystemTest, TheSameSeedGivesTheSameParticles) {
    testing::TestRuntime runtime;
    ParticleSettings s = QuietSettings();
    s.seed = 1234;
    s.shape = {ParticleShapeType::Circle, 5.0f};
    s.startSpeed = {1.0f, 9.0f};
    s.startColor = ParticleColorChoice::Blend(Color::Black(), Color::White());
    ParticleSystem* a = MakeSystem(s);
    ParticleSystem* b = MakeSystem(s);
    a->Emit(10);
    b->Emit(10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(a->Particles()[i].position, b->Particles()[i].position);
        EXPECT_EQ(a->Particles()[i].velocity, b->Particles()[i].velocity);
        EXPECT_EQ(a->Particles()[i].startColor, b->Particles()[i].startColor);
    }
    // Guards against a generator that returns the same value each time, which would pass all the
    // checks above.
    EXPECT_NE(a->Particles()[0].velocity, a->Particles()[1].velocity);
}

// The warning comes when the system is made and names the field at fault. Afterwards Play, Emit
// and SetParticles may still be called, but none of them brings a particle to life.
TEST(ParticleSystemTest, UnusableSettingsAreRefusedWithOneWarningAndTheSystemShowsNothing) {
    testing::TestRuntime runtime;
    LogCapture log;
    ParticleSettings s = QuietSettings();
    s.maxParticles = 0;
    s.bursts = {{0.0f, ParticleRange::Constant(3)}};
    ParticleSystem* system = MakeSystem(s);
    // An ASSERT, because the next line reads entry 0.
    ASSERT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
    EXPECT_NE(log.Messages(LogLevel::Warning)[0].find("maxParticles"), std::string::npos);
    system->Play();
    system->Emit(5);
    system->SetParticles(std::array{ParticleAt({})});
    runtime.Step(3, kFrame);
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_FALSE(system->IsEffectAlive());
}

// Calls Simulate directly to pass lengths of zero, below zero and NaN. A NaN let through would
// spread into the position and lifetime and never leave them, and a negative length would run the
// particle backwards. The same particle goes through all three, so any change would also show in
// the later rounds.
TEST(ParticleSystemTest, AFrameOfNoOrBrokenLengthChangesNothing) {
    testing::TestRuntime runtime;
    ParticleSystem* system = MakeSystem(QuietSettings());
    Particle moving = ParticleAt({1, 2, 0});
    moving.velocity = {3, 4, 0};
    system->SetParticles(std::array{moving});
    for (float seconds : {0.0f, -1.0f, std::nanf("")}) {
        system->Simulate(seconds);
        EXPECT_EQ(system->Particles()[0].position, Vector3(1, 2, 0));
        EXPECT_EQ(system->Particles()[0].remainingLifetime, 1.0f);
    }
}

}  // namespace
}  // namespace quodra
