#include "AudioTestSupport.h"
#include "audio/AudioFormat.h"
#include "audio/FluidRenderer.h"
#include "audio/Loudness.h"
#include "audio/Score.h"
#include "audio/ScoreRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace quodra::bake {
namespace {

using testing::AudioTestSupport;

// The SoundFont is large: loaded once for the whole suite.
class AudioRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_fluid = std::make_unique<FluidRenderer>(QUODRA_TEST_SOUNDFONT); }
    static void TearDownTestSuite() { s_fluid.reset(); }

    static StereoBuffer Render(const std::string& score) {
        ScoreRenderer renderer([]() -> FluidRenderer& { return *s_fluid; });
        return renderer.Render(Score::Parse(score, "test.json"));
    }

    static std::unique_ptr<FluidRenderer> s_fluid;
};

std::unique_ptr<FluidRenderer> AudioRenderTest::s_fluid;

TEST_F(AudioRenderTest, ALoopIsExactlyItsLengthAndItsLastFrameFlowsIntoItsFirst) {
    // Each score sounds across its seam: notes held over the loop's end, ringing into the start.
    struct Case {
        const char* what;
        const char* score;
        std::size_t frames;
    };
    const Case cases[] = {
        {"strings and a marimba", R"({"tempo": 120, "loop": 4, "tracks": [
            {"instrument": 48, "notes": [["C4", 0, 2, 70], ["E4", 2, 2.5, 70], ["G4", 3, 1.5, 70]]},
            {"instrument": 12, "notes": [["C5", 0, 1, 80], ["E5", 1, 1, 80], ["G5", 3.5, 1, 90]]}]})",
         96000},
        {"a brush", R"({"tempo": 90, "loop": 3, "tracks": [{"instrument": "synth:brush", "notes": [
            ["C6", 0, 1, 80], ["E6", 0.5, 1, 80, "D6"], ["C6", 1, 1, 80], ["D6", 1.5, 1, 80],
            ["C6", 2, 1, 80], ["G6", 2.5, 1, 80, "C6"]]}]})",
         96000},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const StereoBuffer loop = Render(test.score);
        ASSERT_EQ(loop.Frames(), test.frames);
        const testing::Seam seam = AudioTestSupport::MeasureSeam(loop);
        EXPECT_GT(seam.level, 0.01) << "the seam falls in silence: nothing is tested";
        EXPECT_LE(seam.step, 1.5 * seam.neighbours) << "a jump at the seam";
        EXPECT_LE(seam.click, seam.clickElsewhere) << "the seam clicks louder than anything else in the loop";
    }
}

TEST(LoopFoldTest, WhatRingsPastTheEndIsLaidOverTheStartAsOftenAsItReaches) {
    StereoBuffer buffer;
    buffer.Resize(10);
    for (std::size_t i = 0; i < 10; ++i) {
        buffer.left[i] = static_cast<float>(i);
        buffer.right[i] = 1.0f;
    }
    ScoreRenderer::FoldIntoLoop(buffer, 4);
    ASSERT_EQ(buffer.Frames(), 4u);
    EXPECT_EQ(buffer.left, (std::vector<float>{0 + 4 + 8, 1 + 5 + 9, 2 + 6, 3 + 7}));
    EXPECT_EQ(buffer.right, (std::vector<float>{3, 3, 2, 2}));
}

TEST(LoudnessTest, ASineMeasuresAsBs1770Says) {
    // A 1 kHz sine at full scale on one channel reads -3.01 LUFS; each channel adds its power.
    struct Case {
        const char* what;
        float amplitude;
        bool both;
        double expected;
    };
    const Case cases[] = {
        {"one channel", 0.1f, false, -23.01},
        {"both channels", 0.1f, true, -20.0},
        {"quieter", 0.01f, false, -43.01},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_NEAR(Loudness::Measure(AudioTestSupport::Sine(1000.0, 3.0, test.amplitude, test.both)), test.expected,
                    0.05);
    }
}

TEST(LoudnessTest, SilenceIsGatedOut) {
    auto afterSilence = [](double seconds) {
        StereoBuffer buffer;
        buffer.Resize(static_cast<std::size_t>(seconds * BakeSampleRate));
        buffer.MixIn(AudioTestSupport::Sine(1000.0, 3.0, 0.1f, true), buffer.Frames());
        return Loudness::Measure(buffer);
    };
    // Only the blocks across the onset count besides the tone's own.
    EXPECT_NEAR(afterSilence(1.0), afterSilence(20.0), 0.001);
    EXPECT_NEAR(afterSilence(1.0), -20.0, 0.3);
}

// A pluck: a sharp attack and an exponential decay, the kind of clip the limiter meets.
StereoBuffer Pluck(float amplitude) {
    StereoBuffer buffer = AudioTestSupport::Sine(660.0, 1.0, amplitude, true);
    for (std::size_t i = 0; i < buffer.Frames(); ++i) {
        const auto decay = static_cast<float>(std::exp(-6.0 * static_cast<double>(i) / BakeSampleRate));
        buffer.left[i] *= decay;
        buffer.right[i] *= decay;
    }
    return buffer;
}

TEST(LoudnessTest, NormalisingReachesTheTargetAndKeepsPeaksUnderTheCeiling) {
    struct Case {
        const char* what;
        StereoBuffer clip;
        double target;
        bool reachable;  // false: the limiter would have to take off more than it may
    };
    const Case cases[] = {
        {"a quiet pluck brought up", Pluck(0.01f), -21.0, true},
        {"a loud pluck brought down", Pluck(0.9f), -30.0, true},
        {"a pluck whose peak needs a little limiting", Pluck(0.1f), -12.0, true},
        {"a pluck too peaky for its target", Pluck(0.1f), -4.0, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        StereoBuffer clip = test.clip;
        LoudnessSettings settings;
        settings.target = test.target;
        const LoudnessResult result = Loudness::Normalise(clip, settings);
        EXPECT_LE(Loudness::ToDb(clip.Peak()), settings.ceiling + 0.01);
        EXPECT_LE(result.limiting, settings.maxLimiting + 0.01);
        EXPECT_NEAR(result.after, Loudness::Measure(clip), 0.01);
        if (test.reachable) {
            EXPECT_NEAR(result.after, test.target, 0.1);
        } else {
            EXPECT_LT(result.after, test.target - 1.0);
        }
    }
}

TEST(LoudnessTest, TheLimiterOfALoopLooksAcrossItsSeam) {
    // A steady tone of whole cycles whose seam falls on a crest, with a burst just after the
    // start: the limiter pulls the gain down before the burst, which for a loop means over
    // its end too, or the crest would step down at the seam.
    const StereoBuffer tone = AudioTestSupport::Sine(500.0, 1.0, 0.2f, true);
    StereoBuffer loop;
    loop.Resize(tone.Frames());
    for (std::size_t i = 0; i < tone.Frames(); ++i) {
        const std::size_t from = (i + 24) % tone.Frames();  // a quarter of a cycle on
        const float burst = i >= 24 && i < 72 ? 6.0f : 1.0f;
        loop.left[i] = tone.left[from] * burst;
        loop.right[i] = tone.right[from] * burst;
    }
    LoudnessSettings settings;
    settings.target = -14.0;
    settings.loop = true;
    const LoudnessResult result = Loudness::Normalise(loop, settings);
    ASSERT_GT(result.limiting, 2.0) << "the limiter had little to do: nothing is tested";
    // Compared with the tone's own steps over the half cycle before the seam (the burst's
    // larger steps lie after it).
    const std::size_t last = loop.Frames() - 1;
    double steps = 0.0;
    for (std::size_t i = last - 48; i < last; ++i)
        steps = std::max(steps, static_cast<double>(std::abs(loop.left[i + 1] - loop.left[i])));
    EXPECT_GT(std::abs(loop.left[last]), 0.1f);
    EXPECT_LE(std::abs(loop.left[0] - loop.left[last]), 1.5 * steps);
}

}  // namespace
}  // namespace quodra::bake
