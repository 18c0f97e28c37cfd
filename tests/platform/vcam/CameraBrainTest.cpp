/*
 * Steps a CameraBrain through whole frames and checks which virtual camera it makes live and what
 * the real camera then shows. The virtual cameras are set up through the shared rig and differ in
 * priority, activity and order of activation; a step lets the brain choose among them and write to
 * the camera, and the results are read after it. The blend tests count frames at 60 a second, so
 * they rest on the first step after a change already being a frame of the blend. Tests that set no
 * blend time lean on the brain's default of half a second, 30 frames.
 */
#include "platform/vcam/CameraBrain.h"

#include "VCamRig.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace quodra {

// Without this, GoogleTest would print a failed state as raw bytes. It finds the function by the
// type's own namespace, so it has to stay outside the unnamed one below.
inline void PrintTo(const CameraState& s, std::ostream* os) {
    *os << "{(" << s.position.x << ", " << s.position.y << ", " << s.position.z << "), " << s.rotation << " deg, size "
        << s.orthographicSize << "}";
}

namespace {

using testing::VCamRig;

TEST(CameraBrainTest, TheActiveCameraOfHighestPriorityIsLive) {
    VCamRig rig;
    VirtualCamera* low = rig.Add("Low", {0, 0}, 5);
    VirtualCamera* high = rig.Add("High", {100, 0}, 20);
    VirtualCamera* middle = rig.Add("Middle", {200, 0}, 10);
    high->GetGameObject().SetActive(false);
    rig.runtime.Step();
    EXPECT_EQ(rig.brain->LiveCamera(), middle) << "an inactive camera is not a candidate";

    high->GetGameObject().SetActive(true);
    rig.runtime.Step();
    EXPECT_EQ(rig.brain->LiveCamera(), high);

    // Switching off the component has to count as much as switching off its object did above. With
    // High out and Middle lowered to 1, Low wins with 5.
    high->SetEnabled(false);
    middle->SetPriority(1);
    rig.runtime.Step();
    EXPECT_EQ(rig.brain->LiveCamera(), low);
}

TEST(CameraBrainTest, BetweenEqualPrioritiesTheOneActivatedLastIsLive) {
    VCamRig rig;
    VirtualCamera* first = rig.Add("First", {0, 0}, 10);
    VirtualCamera* second = rig.Add("Second", {100, 0}, 10);
    rig.runtime.Step();
    EXPECT_EQ(rig.brain->LiveCamera(), second);

    // No step runs between the two calls, so the brain never sees First inactive. The order must
    // come from the activation itself, not from what the brain noticed in a frame.
    first->GetGameObject().SetActive(false);
    first->GetGameObject().SetActive(true);
    rig.runtime.Step();
    EXPECT_EQ(rig.brain->LiveCamera(), first);
}

TEST(CameraBrainTest, TheFirstLiveCameraIsCutToAndFollowedExactly) {
    VCamRig rig;
    VirtualCamera* vcam = rig.Add("Only", {30, -40, -10}, 10, 15.0f, 300.0f);
    rig.runtime.Step();
    // The default blend time is in force here, so this cut comes from there being no earlier live
    // camera to blend from.
    EXPECT_FALSE(rig.brain->IsBlending());
    EXPECT_EQ(rig.Shown(), (CameraState{{30, -40, -10}, 15.0f, 300.0f}));

    vcam->GetTransform().SetPosition({35, -40, -10});
    rig.runtime.Step();
    EXPECT_EQ(rig.Shown().position, (Vector3{35, -40, -10}));
}

TEST(CameraBrainTest, ABlendEasesInAndOutAndReachesTheTargetAfterItsTime) {
    struct Case {
        float seconds;
        int frames;  // at 60 frames a second
    };
    // The frames are the seconds times 60, as in 0.2 x 60 = 12. Each count is even, so that half
    // of it is a whole number of steps.
    for (const Case& c : {Case{0.5f, 30}, Case{1.0f, 60}, Case{0.2f, 12}}) {
        SCOPED_TRACE(c.seconds);
        VCamRig rig;
        rig.brain->m_blendSeconds = c.seconds;
        rig.Add("From", {0, 0}, 10, 350.0f, 500.0f);
        rig.runtime.Step();
        VirtualCamera* to = rig.Add("To", {200, 100}, 20, 30.0f, 300.0f);
        const CameraState target = to->State();

        rig.runtime.Step(c.frames / 2);
        EXPECT_TRUE(rig.brain->IsBlending());
        // The ease is symmetric: half the time is half the way.
        EXPECT_NEAR(rig.Shown().position.x, 100.0f, 1e-3f);
        EXPECT_NEAR(rig.Shown().position.y, 50.0f, 1e-3f);
        // The short way is 40 degrees up from 350, and half of it gives 370, which is 10. Plain
        // interpolation from 350 down to 30 would show 190.
        EXPECT_NEAR(rig.Shown().rotation, 10.0f, 1e-3f) << "350 to 30 degrees turns the short way";
        EXPECT_NEAR(rig.Shown().orthographicSize, 400.0f, 1e-3f);

        // For 30 frames this makes 15 + 14 = 29 steps, one short of the end; the single step after
        // it must finish the blend.
        rig.runtime.Step(c.frames / 2 - 1);
        EXPECT_TRUE(rig.brain->IsBlending());
        EXPECT_NE(rig.Shown(), target);
        rig.runtime.Step();
        EXPECT_FALSE(rig.brain->IsBlending());
        // An exact comparison: the finished blend must land on the target itself, with no rounding
        // left over.
        EXPECT_EQ(rig.Shown(), target);
    }
}

TEST(CameraBrainTest, TheBlendStartsSlowly) {
    VCamRig rig;
    rig.Add("From", {0, 0}, 10);
    rig.runtime.Step();
    rig.Add("To", {1000, 0}, 20);
    rig.runtime.Step(3);  // a tenth of the way in time
    const float x = rig.Shown().position.x;
    EXPECT_GT(x, 0.0f);
    // At 3 of 30 frames a linear blend would be at 100. Even the common curve 3t² - 2t³ gives 28
    // at t = 0.1 and would fail the limit of 25.
    EXPECT_LT(x, 100.0f / 4.0f) << "an ease-in covers much less than a tenth of the way in a tenth of the time";
}

TEST(CameraBrainTest, AChangeDuringABlendStartsAgainFromWhereTheCameraIs) {
    VCamRig rig;
    VirtualCamera* a = rig.Add("A", {0, 0}, 10);
    rig.runtime.Step();
    VirtualCamera* b = rig.Add("B", {600, 0}, 20);
    rig.runtime.Step(15);
    const float before = rig.Shown().position.x;
    ASSERT_NEAR(before, 300.0f, 1e-3f);

    // Priority 0 puts B below A's 10, so A becomes live again halfway through the blend away from
    // it.
    b->SetPriority(0);
    rig.runtime.Step();
    EXPECT_EQ(rig.brain->LiveCamera(), a);
    EXPECT_TRUE(rig.brain->IsBlending());
    EXPECT_LE(std::abs(rig.Shown().position.x - before), 1.0f) << "no jump";
    // With the step above this makes 30 frames: the new blend takes the full time again, not just
    // the 15 frames that the broken-off one had used.
    rig.runtime.Step(29);
    EXPECT_EQ(rig.Shown().position, (Vector3{0, 0}));
}

TEST(CameraBrainTest, ABlendTimeOfZeroCuts) {
    VCamRig rig;
    rig.brain->m_blendSeconds = 0.0f;
    rig.Add("From", {0, 0}, 10);
    rig.runtime.Step();
    rig.Add("To", {200, 100}, 20);
    rig.runtime.Step();
    EXPECT_FALSE(rig.brain->IsBlending());
    EXPECT_EQ(rig.Shown().position, (Vector3{200, 100}));
}

TEST(CameraBrainTest, ADisabledBrainLeavesTheCameraAloneAndBlendsFromThereWhenBack) {
    VCamRig rig;
    VirtualCamera* vcam = rig.Add("Only", {10, 10}, 10);
    rig.runtime.Step();
    rig.brain->SetEnabled(false);
    // Both the followed virtual camera and the real one are moved, so a brain that still wrote
    // anything would pull the camera away from -100.
    vcam->GetTransform().SetPosition({500, 10});
    rig.camera->GetTransform().SetPosition({-100, 10});
    rig.runtime.Step(10);
    EXPECT_EQ(rig.Shown().position, (Vector3{-100, 10}));

    rig.brain->SetEnabled(true);
    rig.Add("Other", {300, 10}, 20);
    rig.runtime.Step();
    // One frame of the way from -100 to 300 is under 10 units. A blend from the last state the
    // brain had shown would start at x = 10 instead.
    EXPECT_LT(rig.Shown().position.x, -90.0f) << "the blend starts where the camera was put";
}

TEST(CameraBrainTest, WithNoLiveCameraTheCameraStaysPut) {
    VCamRig rig;
    VirtualCamera* vcam = rig.Add("Only", {10, 20}, 10);
    rig.runtime.Step();
    vcam->GetGameObject().SetActive(false);
    rig.runtime.Step(5);
    EXPECT_EQ(rig.brain->LiveCamera(), nullptr);
    EXPECT_EQ(rig.Shown().position, (Vector3{10, 20}));
}

TEST(CameraBrainTest, ABrainWithoutACameraWarnsOnce) {
    // The rig is not used because it always puts a Camera beside the brain.
    testing::TestRuntime runtime;
    GameObject* object = GameObject::Create("No camera");
    object->AddComponent<CameraBrain>();
    GameObject::Create("V")->AddComponent<VirtualCamera>();
    // Capturing starts after the components are added, so the one warning expected has to come
    // from the steps, and three of them must not repeat it.
    LogCapture log;
    runtime.Step(3);
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{"Camera brain on No camera has no Camera on its object to drive"});
}

}  // namespace
}  // namespace quodra
