#include "platform/audio/AudioDevice.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioVoice.h"
#include "platform/core/GameObject.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quodra {
namespace {

// In the background nothing is mixed: the frames no longer drive the mix, and the voices
// hold their places until the app comes back; with the silent device open or none.
TEST(AudioDeviceTest, WhileSuspendedNothingIsMixedAndTheVoicesHoldTheirPlaces) {
    for (const bool silentDevice : {false, true}) {
        SCOPED_TRACE(silentDevice ? "silent device" : "no device");
        AudioDevice::Close();
        if (silentDevice) {
            std::string whyNot;
            ASSERT_TRUE(AudioDevice::OpenSilent(&whyNot)) << whyNot;
        }
        testing::TestRuntime runtime;
        AudioVoice* voice = GameObject::Create("Speaker")->AddComponent<AudioVoice>();
        voice->SetClip(AudioClip::FromSamples("level", std::vector<float>(2 * 48000, 0.25f)));
        voice->Play();
        runtime.Step(6);
        EXPECT_NEAR(voice->Time(), 0.1, 1e-9);
        const std::uint64_t rendered = AudioEngine::Get().RenderedFrames();

        AudioDevice::SetSuspended(true);
        EXPECT_TRUE(AudioDevice::IsSuspended());
        runtime.Step(120);
        EXPECT_EQ(AudioEngine::Get().RenderedFrames(), rendered);
        EXPECT_NEAR(voice->Time(), 0.1, 1e-9);
        EXPECT_TRUE(voice->IsPlaying());

        AudioDevice::SetSuspended(false);
        EXPECT_FALSE(AudioDevice::IsSuspended());
        runtime.Step(6);
        EXPECT_NEAR(voice->Time(), 0.2, 1e-9);
        EXPECT_EQ(AudioEngine::Get().RenderedFrames(), rendered + 4800);
    }
    AudioDevice::Close();
}

// Suspended before the device opens: it opens suspended.
TEST(AudioDeviceTest, TheSuspensionOutlastsClosingAndOpeningTheDevice) {
    AudioDevice::SetSuspended(true);
    std::string whyNot;
    ASSERT_TRUE(AudioDevice::OpenSilent(&whyNot)) << whyNot;
    EXPECT_TRUE(AudioDevice::IsSuspended());
    EXPECT_TRUE(AudioEngine::Get().Suspended());
    AudioDevice::Close();
    EXPECT_TRUE(AudioEngine::Get().Suspended());
    AudioDevice::SetSuspended(false);
    EXPECT_FALSE(AudioEngine::Get().Suspended());
}

}  // namespace
}  // namespace quodra
