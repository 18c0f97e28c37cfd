/*
 * Checks the offsets a CameraNoise produces as the runtime steps: how far they reach, how fast
 * they change, and what the amplitude and frequency gains do to them. Most tests put the noise on
 * a bare object and read its offsets directly. One goes through the camera rig, to see the noise
 * arrive in the real camera by way of a virtual camera. A new noise has an amplitude gain of zero,
 * so a test that wants movement must raise it first.
 */
#include "platform/vcam/CameraNoise.h"

#include "VCamRig.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace quodra {
namespace {

using testing::VCamRig;

TEST(CameraNoiseTest, ItWandersWithinItsAmplitudeTimesTheGain) {
    struct Case {
        float amplitudeGain;
        float frequencyGain;
    };
    for (const Case& c : {Case{1.0f, 1.0f}, Case{2.5f, 3.0f}, Case{0.5f, 0.2f}}) {
        SCOPED_TRACE(c.amplitudeGain);
        testing::TestRuntime runtime;
        CameraNoise* noise = GameObject::Create("Noisy")->AddComponent<CameraNoise>();
        // The first three numbers limit the position offset on x, y and z, and the fourth limits
        // the turn in degrees. Each is multiplied by the amplitude gain, so at 2.5 the x offset
        // may reach 25.
        noise->m_profile = {{10.0f, 4.0f, 2.0f}, 1.5f, 1.0f};
        noise->SetAmplitudeGain(c.amplitudeGain);
        noise->SetFrequencyGain(c.frequencyGain);
        Vector3 reach;
        float turn = 0.0f;
        for (int frame = 0; frame < 60 * 60; ++frame) {
            runtime.Step();
            const Vector3 p = noise->PositionOffset();
            const float r = noise->RotationOffset();
            // These are ASSERTs so that a broken limit stops the test at its first bad frame
            // instead of reporting up to 3600 of them. The small margin allows for float rounding.
            ASSERT_LE(std::abs(p.x), 10.0f * c.amplitudeGain + 1e-4f);
            ASSERT_LE(std::abs(p.y), 4.0f * c.amplitudeGain + 1e-4f);
            ASSERT_LE(std::abs(p.z), 2.0f * c.amplitudeGain + 1e-4f);
            ASSERT_LE(std::abs(r), 1.5f * c.amplitudeGain + 1e-4f);
            reach = {std::max(reach.x, std::abs(p.x)), std::max(reach.y, std::abs(p.y)), 0.0f};
            turn = std::max(turn, std::abs(r));
        }
        // A minute of noise goes a good part of the way out, on every channel.
        EXPECT_GT(reach.x, 0.4f * 10.0f * c.amplitudeGain);
        EXPECT_GT(reach.y, 0.4f * 4.0f * c.amplitudeGain);
        EXPECT_GT(turn, 0.4f * 1.5f * c.amplitudeGain);
    }
}

TEST(CameraNoiseTest, ItMovesSmoothly) {
    testing::TestRuntime runtime;
    CameraNoise* noise = GameObject::Create("Noisy")->AddComponent<CameraNoise>();
    // The z amplitude is zero, so that only two axes add to the distance measured below.
    noise->m_profile = {{10.0f, 10.0f, 0.0f}, 1.0f, 1.0f};
    noise->SetAmplitudeGain(1.0f);
    runtime.Step();
    Vector3 last = noise->PositionOffset();
    for (int frame = 0; frame < 600; ++frame) {
        runtime.Step();
        const Vector3 now = noise->PositionOffset();
        // The steepest one axis can be: 10 x 2 pi x (1 + 0.5 x 2.17 + 0.25 x 4.73) / 1.75 per
        // second; two axes at most sqrt 2 times that. White noise would jump far more.
        const float steepest = 10.0f * 2.0f * 3.14159265f * (1.0f + 0.5f * 2.17f + 0.25f * 4.73f) / 1.75f;
        // The bound comes to about 117 units a second for one axis and 166 for two, or roughly 2.8
        // a frame. Jumping freely between -10 and 10 could cover 20 on one axis alone. A change to
        // the noise's layers, their weights or their frequencies needs this figure worked out
        // again.
        EXPECT_LE(Vector3::Distance(now, last), steepest * std::sqrt(2.0f) / 60.0f + 1e-4f);
        last = now;
    }
}

TEST(CameraNoiseTest, AtAmplitudeGainZeroTheCameraRestsExactlyOnItsPlace) {
    VCamRig rig;
    VirtualCamera* vcam = rig.Add("Shaky", {100, 50}, 10, 5.0f);
    // The noise sits on the virtual camera's object, not on the real camera's, and still has to
    // show in what the real camera displays.
    CameraNoise* noise = vcam->GetGameObject().AddComponent<CameraNoise>();
    EXPECT_EQ(noise->AmplitudeGain(), 0.0f) << "a new noise is at rest";
    noise->SetAmplitudeGain(1.0f);
    noise->SetFrequencyGain(2.0f);
    rig.runtime.Step(20);
    EXPECT_NE(rig.Shown().position, (Vector3{100, 50}));

    noise->SetAmplitudeGain(0.0f);
    rig.runtime.Step();
    // Equality is exact on purpose: at gain zero nothing may be left of the offset, and it must be
    // gone after a single step, without fading out.
    EXPECT_EQ(rig.Shown().position, (Vector3{100, 50}));
    EXPECT_EQ(rig.Shown().rotation, 5.0f);
}

TEST(CameraNoiseTest, AtFrequencyGainZeroItHoldsStill) {
    testing::TestRuntime runtime;
    CameraNoise* noise = GameObject::Create("Noisy")->AddComponent<CameraNoise>();
    noise->SetAmplitudeGain(1.0f);
    runtime.Step(10);
    noise->SetFrequencyGain(0.0f);
    // Read after the gain is set and before the next step, so it is the offset at which the noise
    // must freeze. Zero frequency stops it where it is, while zero amplitude brings it back to its
    // place.
    const Vector3 held = noise->PositionOffset();
    runtime.Step(30);
    EXPECT_EQ(noise->PositionOffset(), held);
}

TEST(CameraNoiseTest, TwoNoisesWobbleDifferently) {
    testing::TestRuntime runtime;
    CameraNoise* a = GameObject::Create("A")->AddComponent<CameraNoise>();
    CameraNoise* b = GameObject::Create("B")->AddComponent<CameraNoise>();
    a->SetAmplitudeGain(1.0f);
    b->SetAmplitudeGain(1.0f);
    runtime.Step(10);
    // Both have the same settings and have run the same frames, so the difference must come from
    // something each noise has of its own. Otherwise two shaking cameras would move in step.
    EXPECT_NE(a->PositionOffset(), b->PositionOffset());
}

TEST(CameraNoiseTest, BadGainsAreRefused) {
    testing::TestRuntime runtime;
    CameraNoise* noise = GameObject::Create("Noisy")->AddComponent<CameraNoise>();
    noise->SetAmplitudeGain(0.5f);
    noise->SetFrequencyGain(2.0f);
    LogCapture log;
    noise->SetAmplitudeGain(-1.0f);
    // NaN needs its own case: every ordering comparison with it is false, so a check for values
    // below zero alone would let it in.
    noise->SetFrequencyGain(std::nanf(""));
    EXPECT_EQ(noise->AmplitudeGain(), 0.5f);
    EXPECT_EQ(noise->FrequencyGain(), 2.0f);
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 2u);
}

}  // namespace
}  // namespace quodra
