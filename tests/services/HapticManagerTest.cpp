/*
 * Runs a haptic manager against a recording device and checks what the device receives, what the
 * library counts as dropped and what is logged. A call goes from the manager through the static
 * Haptics library to the device. It can end early in two places: in the manager when the device
 * cannot vibrate, or in the library when haptics are switched off. The last tests enter through a
 * popup and the settings instead of the manager.
 */
#include "services/HapticManager.h"

#include "frame/BasePopup.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/haptics/HapticPattern.h"
#include "platform/haptics/Haptics.h"
#include "platform/haptics/RecordingHapticDevice.h"
#include "platform/ui/CanvasGroup.h"
#include "storage/Settings.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quodra {

// GoogleTest finds PrintTo through the argument's type, so it stands outside the unnamed
// namespace. A failed comparison then shows the three values in readable form.
inline void PrintTo(const HapticSignal& s, std::ostream* os) {
    *os << "{" << s.intensity << ", " << s.sharpness << ", " << s.seconds << " s}";
}

namespace {

using testing::RecordingHapticDevice;

std::vector<std::string> Infos(const LogCapture& log) { return log.Messages(LogLevel::Info); }

// Needs a pattern with at least one pulse, because front() of an empty vector is undefined. The
// signal is returned by value, so it does not depend on how long the pattern lives.
HapticSignal FirstPulse(HapticType type) { return HapticPattern::For(type).Pulses().front().signal; }

class HapticManagerTest : public ::testing::Test {
protected:
    // The library's state is static and would carry over into the next test. GoogleTest runs this
    // even after a failed ASSERT, so haptics left off or a leftover device do not spread.
    void TearDown() override {
        Haptics::SetActive(true);
        Haptics::UseDevice(nullptr);
        Haptics::ResetStats();
    }

    // The manager on a device that can vibrate or not, started as a scene starts it.
    HapticManager& Make(bool canVibrate, bool verbose) {
        device = std::make_shared<RecordingHapticDevice>(canVibrate);
        Haptics::UseDevice(device);
        Haptics::SetActive(true);
        Haptics::ResetStats();
        HapticManager* manager = GameObject::Create("Haptics")->AddComponent<HapticManager>();
        manager->m_verbose = verbose;
        // The verbose flag must be set before this step, in which the manager starts, asks the
        // device whether it vibrates and logs the answer.
        runtime.Step();
        return *manager;
    }

    quodra::testing::TestRuntime runtime;
    // Shared with the library, so a test can read the recorded calls while the library uses the
    // same device.
    std::shared_ptr<RecordingHapticDevice> device;
};

TEST_F(HapticManagerTest, EachPresetSendsItsTypeAndLogsItsName) {
    struct Case {
        void (HapticManager::*call)();
        HapticType type;
        const char* name;
    };
    const Case cases[] = {
        {&HapticManager::HapticSelection, HapticType::Selection, "Selection"},
        {&HapticManager::HapticSuccess, HapticType::Success, "Success"},
        {&HapticManager::HapticWarning, HapticType::Warning, "Warning"},
        {&HapticManager::HapticFailure, HapticType::Failure, "Failure"},
        {&HapticManager::HapticLightImpact, HapticType::LightImpact, "LightImpact"},
        {&HapticManager::HapticMediumImpact, HapticType::MediumImpact, "MediumImpact"},
        {&HapticManager::HapticHeavyImpact, HapticType::HeavyImpact, "HeavyImpact"},
    };
    HapticManager& manager = Make(/*canVibrate=*/true, /*verbose=*/true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One manager and one device serve all cases, so the calls of the preset before must go
        // first.
        device->calls.clear();
        LogCapture log;
        (manager.*c.call)();
        // Sixty frames let a pattern of several pulses play to its end before the pulses are
        // counted.
        runtime.Step(60);
        ASSERT_FALSE(device->calls.empty());
        EXPECT_EQ(device->Played().front(), FirstPulse(c.type));
        EXPECT_EQ(device->Played().size(), HapticPattern::For(c.type).Pulses().size());
        EXPECT_EQ(Infos(log), std::vector<std::string>{std::string("[Haptic Manager] Haptic vibration : ") + c.name});
    }
}

TEST_F(HapticManagerTest, StartAsksWhetherTheDeviceVibratesAndSaysSoWhenVerbose) {
    struct Case {
        bool canVibrate;
        bool verbose;
        std::vector<std::string> logged;
    };
    // The first line does not depend on the device: it is expected both when it can vibrate and
    // when it cannot. Only the status line changes.
    const Case cases[] = {
        {false, true,
         {"[Haptic Manager] no Iphone device. Haptic vibration desactivated.",
          "[Haptic Manager] Haptics status on current device : False"}},
        {true, true,
         {"[Haptic Manager] no Iphone device. Haptic vibration desactivated.",
          "[Haptic Manager] Haptics status on current device : True"}},
        {false, false, {}},
    };
    for (const Case& c : cases) {
        // Capturing starts before Make(), because the lines are written while the manager starts.
        LogCapture log;
        HapticManager& manager = Make(c.canVibrate, c.verbose);
        EXPECT_EQ(manager.CanVibrate(), c.canVibrate);
        EXPECT_EQ(Infos(log), c.logged);
        // The manager is removed at once, so the next case does not run beside it.
        DestroyImmediate(&manager.GetGameObject());
    }
}

TEST_F(HapticManagerTest, WithoutVibrationPresetsAreNotSentAndOnlyLoggedWhenVerbose) {
    for (bool verbose : {true, false}) {
        SCOPED_TRACE(verbose);
        HapticManager& manager = Make(/*canVibrate=*/false, verbose);
        LogCapture log;
        manager.HapticSuccess();
        manager.Vibrate();
        runtime.Step(30);
        EXPECT_TRUE(device->calls.empty());
        // The drop count tells two kinds of silence apart. Here the manager keeps the calls to
        // itself and the count stays 0; in the next test they reach the library, which counts 2.
        EXPECT_EQ(Haptics::Stats().dropped, 0) << "not even forwarded";
        if (verbose) {
            EXPECT_EQ(Infos(log), (std::vector<std::string>{"[Haptic Manager] Haptic vibration : Success",
                                                             "[Haptic Manager] Standard vibration"}));
        } else {
            EXPECT_TRUE(log.Entries().empty());
        }
        DestroyImmediate(&manager.GetGameObject());
    }
}

TEST_F(HapticManagerTest, SwitchedOffPresetsAreForwardedAndTheLibraryDropsThem) {
    HapticManager& manager = Make(/*canVibrate=*/true, /*verbose=*/true);
    manager.SetHapticsActive(false);
    EXPECT_FALSE(Haptics::IsActive());
    LogCapture log;
    manager.HapticSuccess();
    manager.Vibrate();
    runtime.Step(30);
    EXPECT_EQ(device->Count("play"), 0);
    EXPECT_EQ(Haptics::Stats().dropped, 2);
    // Both calls are logged although nothing plays: the manager's log does not depend on the
    // library's switch.
    EXPECT_EQ(Infos(log).size(), 2u);

    manager.SetHapticsActive(true);
    manager.HapticSelection();
    EXPECT_EQ(device->Played(), std::vector<HapticSignal>{FirstPulse(HapticType::Selection)});
}

TEST_F(HapticManagerTest, ACustomContinuousHapticRepeatsUntilStoppedNotUntilCancelled) {
    HapticManager& manager = Make(/*canVibrate=*/true, /*verbose=*/false);
    const HapticSignal light = FirstPulse(HapticType::LightImpact);
    manager.StartCustomContinuousHaptic(0.2f);
    EXPECT_EQ(device->Played(), std::vector<HapticSignal>{light}) << "one at once";
    // 0.2 s is 12 frames: after 11 there is still only the pulse sent at the start, and the 12th
    // frame brings the second.
    runtime.Step(11);
    EXPECT_EQ(device->Count("play"), 1);
    runtime.Step(1);
    EXPECT_EQ(device->Count("play"), 2);
    runtime.Step(12);
    EXPECT_EQ(device->Count("play"), 3);

    // Cancelling does not end the repetition: the next pulse still comes 12 frames later.
    // StopContinuousHaptic() is the call that ends it.
    manager.CancelVibration();
    runtime.Step(12);
    EXPECT_EQ(device->Count("play"), 4);

    manager.StopContinuousHaptic();
    runtime.Step(60);
    EXPECT_EQ(device->Count("play"), 4);
    EXPECT_EQ(device->Played(), std::vector<HapticSignal>(4, light));
}

TEST_F(HapticManagerTest, ACustomContinuousHapticEndsWithTheManager) {
    HapticManager& manager = Make(/*canVibrate=*/true, /*verbose=*/false);
    manager.StartCustomContinuousHaptic(0.1f);
    Destroy(&manager.GetGameObject());
    runtime.Step(60);
    // Only the pulse sent at the start counts. At 0.1 s, or 6 frames, a repetition that outlived
    // the manager would add about ten more in 60 frames.
    EXPECT_EQ(device->Count("play"), 1);
}

TEST_F(HapticManagerTest, ABadIntervalIsRefused) {
    HapticManager& manager = Make(/*canVibrate=*/true, /*verbose=*/false);
    LogCapture log;
    // Zero is the edge of the allowed range. The refusal comes before the first pulse, so the
    // count stays 0, whereas a valid start plays one at once.
    manager.StartCustomContinuousHaptic(0.0f);
    runtime.Step(10);
    EXPECT_EQ(device->Count("play"), 0);
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{
                  "[Haptic Manager] custom continuous haptic interval 0.000000 s is not a positive time; not started"});
}

TEST_F(HapticManagerTest, ContinuousAndTransientHapticsGoStraightToTheLibrary) {
    HapticManager& manager = Make(/*canVibrate=*/true, /*verbose=*/true);
    LogCapture log;
    manager.StartContinuousHaptic(0.7f, 0.3f, 2.0f);
    manager.TransientHaptic(0.4f, 0.9f);
    // The test passes no length for the transient; its 0.03 s is filled in on the way to the
    // device.
    EXPECT_EQ(device->Played(), (std::vector<HapticSignal>{{0.7f, 0.3f, 2.0}, {0.4f, 0.9f, 0.03}}));
    // The transient did not end the continuous haptic, which runs until it is cancelled below.
    EXPECT_TRUE(Haptics::ContinuousRunning());
    manager.CancelVibration();
    EXPECT_EQ(device->calls.back().what, "stop");
    EXPECT_FALSE(Haptics::ContinuousRunning());
    EXPECT_TRUE(Infos(log).empty()) << "only presets and plain vibration are logged";
}

TEST_F(HapticManagerTest, APopupOverlayTapTicksWhenItClosesAndWarnsWhenItShakes) {
    // The manager is not called directly here; the popup's own handling of the tap must lead to
    // the device.
    Make(/*canVibrate=*/true, /*verbose=*/false);
    for (bool closes : {true, false}) {
        SCOPED_TRACE(closes);
        device->calls.clear();
        GameObject* object = GameObject::Create("Popup");
        object->AddComponent<CanvasGroup>();
        LogCapture log;  // the bare popup warns about its missing overlay, clips and panel
        BasePopup* popup = object->AddComponent<BasePopup>();
        popup->m_overlayShouldClose = closes;
        popup->Open({});
        // No step follows, so the haptic must be sent within the tap itself.
        popup->OnOverlayClicked();
        const HapticType expected = closes ? HapticType::Selection : HapticType::Warning;
        ASSERT_FALSE(device->calls.empty());
        EXPECT_EQ(device->Played().front(), FirstPulse(expected));
    }
}

TEST_F(HapticManagerTest, TheSettingsHapticsSwitchReachesTheLibrary) {
    Make(/*canVibrate=*/true, /*verbose=*/false);
    LogCapture log;  // no save manager in this scene: the settings warn that they cannot store
    Settings::SetHaptics(false);
    EXPECT_FALSE(Haptics::IsActive());
    Settings::SetHaptics(true);
    EXPECT_TRUE(Haptics::IsActive());
}

TEST_F(HapticManagerTest, WithoutTheServiceTheSettingsSwitchChangesNothing) {
    // The device is installed without Make(), so the scene has no manager to pass the setting on,
    // and the library stays active.
    Haptics::UseDevice(std::make_shared<RecordingHapticDevice>());
    LogCapture log;
    Settings::SetHaptics(false);
    EXPECT_TRUE(Haptics::IsActive());
}

}  // namespace
}  // namespace quodra
