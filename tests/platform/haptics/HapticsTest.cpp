/*
 * Drives the static Haptics calls against a recording device and a hand-stepped runtime, then
 * compares what was sent, when and in which order with what was asked. A request may reach the
 * device at once, while later pulses, the return of an interrupted continuous haptic and the stop
 * for an inactive owner come as the runtime is stepped. The device's journal stamps each call with
 * the runtime's real time, which lets the tests check timing. The chosen device, the on/off switch
 * and the counters sit behind static calls and outlive a test, so the fixture sets them before
 * each test and puts them back afterwards.
 */
#include "platform/haptics/Haptics.h"

#include "RecordingHapticDevice.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/haptics/HapticPattern.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace quodra {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HapticSignal. Inside the unnamed namespace below it would not be found, and failures would lose
// this readable form.
inline void PrintTo(const HapticSignal& s, std::ostream* os) {
    *os << "{" << s.intensity << ", " << s.sharpness << ", " << s.seconds << " s}";
}

namespace {

using testing::RecordingHapticDevice;

// The length of a plain Step(1), on which the frame counts below rely: 30 steps make half a
// second.
constexpr double kFrame = 1.0 / 60.0;

class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Haptics::UseDevice(device);
        Haptics::SetActive(true);
        Haptics::ResetStats();
    }
    // A test may end with haptics switched off or with a device of its own installed; neither may
    // reach the next test.
    void TearDown() override {
        Haptics::SetActive(true);
        Haptics::UseDevice(nullptr);
        Haptics::ResetStats();
    }

    double Now() { return runtime->Clock().realTime; }

    quodra::testing::TestRuntime runtime;
    std::shared_ptr<RecordingHapticDevice> device = std::make_shared<RecordingHapticDevice>();
};

// None is left out because it has no pulses and Play refuses it, while the tests looping over this
// list expect every entry to play.
constexpr HapticType kAllTypes[] = {HapticType::Selection,    HapticType::Success,     HapticType::Warning,
                                    HapticType::Failure,      HapticType::LightImpact, HapticType::MediumImpact,
                                    HapticType::HeavyImpact,  HapticType::RigidImpact, HapticType::SoftImpact};

TEST_F(HapticsTest, EachPresetIsPlayedWholeEachPulseInTheFrameOfItsTime) {
    for (HapticType type : kAllTypes) {
        SCOPED_TRACE(std::string(ToString(type)));
        device->calls.clear();
        runtime.Step(3);
        const double start = Now();
        ASSERT_TRUE(Haptics::Play(type));
        // One second has to outlast the last pulse of the longest preset, since the size check
        // below expects all of them to have arrived.
        runtime.Step(60);

        const auto& pulses = HapticPattern::For(type).Pulses();
        ASSERT_EQ(device->calls.size(), pulses.size());
        for (std::size_t i = 0; i < pulses.size(); ++i) {
            EXPECT_EQ(device->calls[i].what, "play");
            EXPECT_EQ(device->calls[i].signal, pulses[i].signal);
            // A pulse goes out in the first frame whose time has reached its start, so it is late
            // by anything from zero to just under a frame. One due after 0.105 s would miss frame
            // 6 (0.1 s) and go out in frame 7 (about 0.117 s), some 0.012 s late. The small
            // negative tolerance absorbs rounding in the summed frame times.
            const double late = device->calls[i].at - start - pulses[i].startSeconds;
            EXPECT_GE(late, -1e-9);
            EXPECT_LT(late, kFrame);
        }
    }
}

TEST_F(HapticsTest, PresetsFeelDifferentAndStayInRange) {
    for (HapticType a : kAllTypes) {
        const auto& pulses = HapticPattern::For(a).Pulses();
        ASSERT_FALSE(pulses.empty()) << ToString(a);
        double previousStart = 0.0;
        for (const HapticPulse& p : pulses) {
            // Starting from zero, this also rules out a negative start for the first pulse. Equal
            // start times are accepted.
            EXPECT_GE(p.startSeconds, previousStart) << ToString(a);
            EXPECT_TRUE(p.signal.intensity > 0.0f && p.signal.intensity <= 1.0f) << ToString(a);
            EXPECT_TRUE(p.signal.sharpness >= 0.0f && p.signal.sharpness <= 1.0f) << ToString(a);
            EXPECT_GT(p.signal.seconds, 0.0) << ToString(a);
            previousStart = p.startSeconds;
        }
        for (HapticType b : kAllTypes) {
            if (a == b) continue;
            const auto& other = HapticPattern::For(b).Pulses();
            // The sizes must be compared first: std::equal is given no end for the second range
            // and would read past it if that one were shorter.
            const bool same = pulses.size() == other.size() &&
                              std::equal(pulses.begin(), pulses.end(), other.begin(), [](const auto& x, const auto& y) {
                                  return x.startSeconds == y.startSeconds && x.signal == y.signal;
                              });
            EXPECT_FALSE(same) << ToString(a) << " and " << ToString(b);
        }
    }
    EXPECT_TRUE(HapticPattern::For(HapticType::None).Pulses().empty());
    EXPECT_FALSE(Haptics::Play(HapticType::None));
}

// Every kind of request, each answering whether it was sent.
std::vector<bool> RequestEveryKind() {
    // Braced initialisers are evaluated from left to right, so the requests are made in the order
    // written. There are four, the number the callers expect in their results and in the dropped
    // counter.
    return {Haptics::Play(HapticType::Success), Haptics::Vibrate(), Haptics::Transient(0.5f, 0.5f),
            Haptics::StartContinuous(0.5f, 0.5f, 1.0)};
}

TEST_F(HapticsTest, WithNothingThatVibratesNothingIsSentAndNothingClaimsSuccess) {
    struct Case {
        const char* name;
        std::shared_ptr<RecordingHapticDevice> device;
    };
    // The second device has two controllers but no vibration of its own. Controllers alone do not
    // count as haptics here, and none of the requests asks for controller rumble.
    for (const Case& c : {Case{"no device", nullptr}, Case{"a device without vibration",
                                                           std::make_shared<RecordingHapticDevice>(false, 2)}}) {
        SCOPED_TRACE(c.name);
        Haptics::UseDevice(c.device);
        // Without this the second case would also count the first one's refusals and see 8 dropped
        // instead of 4.
        Haptics::ResetStats();
        EXPECT_FALSE(Haptics::CanVibrate());
        EXPECT_FALSE(Haptics::SupportsHaptics());
        EXPECT_EQ(RequestEveryKind(), std::vector<bool>(4, false));
        // Gives anything wrongly queued a second in which to show up in the journal.
        runtime.Step(60);
        if (c.device) {
            EXPECT_TRUE(c.device->calls.empty());
        }
        EXPECT_EQ(Haptics::Stats().sent, 0);
        EXPECT_EQ(Haptics::Stats().dropped, 4);
        EXPECT_FALSE(Haptics::ContinuousRunning());
    }
}

TEST_F(HapticsTest, SwitchedOffNothingIsFeltAndWhatRanStops) {
    ASSERT_TRUE(Haptics::StartContinuous(0.4f, 0.3f, 5.0));
    ASSERT_TRUE(Haptics::Play(HapticType::Failure));  // three pulses: two still to come
    // Forgets the plays already sent, so that the count of zero below speaks only of what comes
    // after switching off.
    device->calls.clear();

    Haptics::SetActive(false);
    EXPECT_FALSE(Haptics::IsActive());
    EXPECT_EQ(device->Count("stop"), 1);
    EXPECT_EQ(device->Count("stop controllers"), 1);
    EXPECT_EQ(RequestEveryKind(), std::vector<bool>(4, false));
    // Two seconds is well within the 5 s asked for, so a continuous haptic that was merely paused
    // would still have time left and would be noticed.
    runtime.Step(120);
    EXPECT_EQ(device->Count("play"), 0) << "neither the pending pulses nor the continuous haptic came back";
    EXPECT_FALSE(Haptics::ContinuousRunning());

    Haptics::SetActive(true);
    EXPECT_TRUE(Haptics::Play(HapticType::Selection));
    // No step comes before this check: the first pulse is sent inside Play itself.
    EXPECT_EQ(device->Played(), std::vector<HapticSignal>{HapticPattern::For(HapticType::Selection).Pulses()[0].signal});
}

TEST_F(HapticsTest, AContinuousHapticGoesOnAfterAPresetInterruptsItAndStopsWhenAsked) {
    ASSERT_TRUE(Haptics::StartContinuous(0.5f, 0.2f, 1.0));
    const double start = Now();
    EXPECT_EQ(device->Played(), (std::vector<HapticSignal>{{0.5f, 0.2f, 1.0}}));
    EXPECT_TRUE(Haptics::ContinuousRunning());

    // Half a second in, the transient takes over for 0.03 s. Two frames last about 0.033 s, so
    // three are enough for the continuous haptic to be sent again.
    runtime.Step(30);
    ASSERT_TRUE(Haptics::Transient(1.0f, 1.0f));
    runtime.Step(3);  // the transient lasts 30 ms
    const auto played = device->Played();
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[1], (HapticSignal{1.0f, 1.0f, 0.03}));
    EXPECT_EQ(played[2].intensity, 0.5f);
    EXPECT_EQ(played[2].sharpness, 0.2f);
    // The expected rest is worked out from the time of the resuming call, not from a fixed frame.
    // If it comes 32 frames after the start, at about 0.533 s, about 0.467 s must be left.
    EXPECT_NEAR(played[2].seconds, 1.0 - (device->calls.back().at - start), 1e-9) << "only what was left";

    Haptics::StopContinuous();
    EXPECT_EQ(device->calls.back().what, "stop");
    EXPECT_FALSE(Haptics::ContinuousRunning());
    ASSERT_TRUE(Haptics::Transient(1.0f, 1.0f));
    runtime.Step(10);
    // The four are the continuous haptic, the first transient, the resumed rest and this last
    // transient. Ten frames far outlast the transient, so a fifth play would have come by now.
    EXPECT_EQ(device->Count("play"), 4) << "a stopped continuous haptic does not come back";
}

TEST_F(HapticsTest, AContinuousHapticEndsByItselfAfterItsDuration) {
    ASSERT_TRUE(Haptics::StartContinuous(0.5f, 0.5f, 0.5));
    // 29 frames are about 0.483 s, just short of the 0.5 s asked for; the next frame reaches it.
    runtime.Step(29);
    EXPECT_TRUE(Haptics::ContinuousRunning());
    runtime.Step(1);
    EXPECT_FALSE(Haptics::ContinuousRunning());
    EXPECT_EQ(device->Count("stop"), 0) << "the device times the signal itself";
}

TEST_F(HapticsTest, AContinuousHapticStopsWithItsOwnerAndAGoneOwnerGetsNothing) {
    GameObject* owner = GameObject::Create("Piece");
    HapticOptions options;
    options.owner = owner;
    ASSERT_TRUE(Haptics::StartContinuous(0.5f, 0.5f, 5.0, options));
    runtime.Step(2);
    EXPECT_EQ(device->Count("stop"), 0);
    owner->SetActive(false);
    // A new request for an inactive owner is refused at once, whereas the haptic already running
    // is expected to have stopped after the next step.
    EXPECT_FALSE(Haptics::Transient(0.5f, 0.5f, options));
    runtime.Step(1);
    EXPECT_EQ(device->Count("stop"), 1);
    EXPECT_FALSE(Haptics::ContinuousRunning());

    owner->SetActive(true);
    ASSERT_TRUE(Haptics::StartContinuous(0.5f, 0.5f, 5.0, options));
    Destroy(owner);
    runtime.Step(2);
    // The journal is not cleared in between, so this is the earlier stop plus one for the
    // destroyed owner.
    EXPECT_EQ(device->Count("stop"), 2);
}

TEST_F(HapticsTest, ControllersRumbleOnlyWhenAskedAndTheOneAsked) {
    auto withControllers = std::make_shared<RecordingHapticDevice>(true, 2);
    Haptics::UseDevice(withControllers);
    ASSERT_TRUE(Haptics::Transient(0.6f, 0.7f));
    EXPECT_EQ(withControllers->Count("rumble"), 0);

    HapticOptions options;
    options.controllerRumble = true;
    options.controller = 1;
    ASSERT_TRUE(Haptics::Transient(0.6f, 0.7f, options));
    // The rumble is journalled after the device's own play, which makes it the last call.
    ASSERT_EQ(withControllers->calls.back().what, "rumble");
    EXPECT_EQ(withControllers->calls.back().controller, 1);
    EXPECT_EQ(withControllers->calls.back().signal, (HapticSignal{0.6f, 0.7f, 0.03}));
    EXPECT_EQ(withControllers->Count("play"), 2) << "the device's own vibration plays as well";
}

TEST_F(HapticsTest, BadValuesAreNamedAndRefusedOrClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float intensity;
        float sharpness;
        double seconds;
        bool sent;
        HapticSignal felt;
    };
    const Case cases[] = {
        {"intensity above 1", 1.5f, 0.5f, 1.0, true, {1.0f, 0.5f, 1.0}},
        {"sharpness below 0", 0.5f, -0.25f, 1.0, true, {0.5f, 0.0f, 1.0}},
        {"intensity not a number", nan, 0.5f, 1.0, false, {}},
        {"no duration", 0.5f, 0.5f, 0.0, false, {}},
        {"negative duration", 0.5f, 0.5f, -2.0, false, {}},
        {"endless duration", 0.5f, 0.5f, std::numeric_limits<double>::infinity(), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->calls.clear();
        LogCapture log;
        EXPECT_EQ(Haptics::StartContinuous(c.intensity, c.sharpness, c.seconds), c.sent);
        // A clamped value warns just as a refused one does. The capture is made anew in each
        // round, so the count covers this case alone.
        EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
        if (c.sent) {
            EXPECT_EQ(device->Played(), std::vector<HapticSignal>{c.felt});
        } else {
            EXPECT_TRUE(device->calls.empty());
        }
        // Ends what an accepted case started. Any stop this journals is cleared at the top of the
        // next round, so a refused case can expect an empty journal.
        Haptics::StopContinuous();
    }
}

TEST_F(HapticsTest, PendingPulsesBelongToTheirRuntime) {
    ASSERT_TRUE(Haptics::Play(HapticType::Success));
    {
        // A second runtime does not play the first one's rest.
        quodra::testing::TestRuntime other;
        // Sixty frames would be ample for the second pulse, so the count staying at one shows that
        // it waits for the runtime in which it was requested.
        other.Step(60);
        EXPECT_EQ(device->Count("play"), 1);
    }
    // With the inner runtime gone, stepping the first one sends the remaining pulse.
    runtime.Step(60);
    EXPECT_EQ(device->Count("play"), 2);
}

}  // namespace
}  // namespace quodra
