/*
 * Opens the SDL device on whatever hardware is present and checks that its answers agree with each
 * other, as no fixed result can be expected.
 */
#include "platform/haptics/SdlHapticDevice.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

// Whatever this machine has, the device never claims to have played what it could not.
TEST(SdlHapticDeviceTest, AnswersHonestlyAboutWhatCanVibrate) {
    auto device = SdlHapticDevice::Open();
    ASSERT_TRUE(device);
    const HapticSignal tick{0.2f, 0.5f, 0.012};
    EXPECT_EQ(device->Play(tick), device->CanVibrate());
    EXPECT_EQ(device->RumbleControllers(tick, -1), device->ControllerCount() > 0);
    // Controllers are numbered from 0, so the count itself is one past the last. Of the negative
    // values, -1 is accepted and -2 refused.
    EXPECT_FALSE(device->RumbleControllers(tick, device->ControllerCount())) << "no such controller";
    EXPECT_FALSE(device->RumbleControllers(tick, -2));
    if (!device->CanVibrate()) {
        EXPECT_EQ(device->Name(), "none");
    }
    device->Stop();
    device->StopControllers(-1);
}

TEST(SdlHapticDeviceTest, OpensAgainAfterClosing) {
    // The temporary is destroyed at the end of this statement, so the first device is closed
    // before the next opens. The two after it are open together.
    const bool first = SdlHapticDevice::Open()->CanVibrate();
    auto again = SdlHapticDevice::Open();
    auto alongside = SdlHapticDevice::Open();
    EXPECT_EQ(again->CanVibrate(), first);
    EXPECT_EQ(alongside->CanVibrate(), first);
}

}  // namespace
}  // namespace quodra
