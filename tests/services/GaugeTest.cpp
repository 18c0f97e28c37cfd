/*
 * Drives a gauge and reads the results back from the images and texts it controls. The rig creates
 * the named children first and adds the gauge to their parent last, so that they are there when it
 * looks for them. Setting a value moves the destination; the current value follows at once or by a
 * share of the gap on each step, and the fill amount mirrors it.
 */
#include "services/Gauge.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace quodra {
namespace {

// A gauge with its two images and, unless told otherwise, its two labels.
struct GaugeRig {
    testing::TestRuntime runtime;
    Image* background = nullptr;
    Image* progress = nullptr;
    // Both labels stay null when the rig is built without them.
    Text* start = nullptr;
    Text* goal = nullptr;
    Gauge* gauge = nullptr;

    explicit GaugeRig(bool labels = true) {
        GameObject* root = GameObject::Create("Gauge");
        // The names are part of the contract: the warnings in the last test ask for "frontGauge"
        // and "contentGauge". The background is the child called frontGauge, and the moving fill
        // is contentGauge.
        background = GameObject::Create("frontGauge", &root->GetTransform())->AddComponent<Image>();
        progress = GameObject::Create("contentGauge", &root->GetTransform())->AddComponent<Image>();
        progress->SetType(ImageType::Filled);
        progress->SetFillAmount(0.7f);  // as authored; the gauge starts empty
        if (labels) {
            start = GameObject::Create("startText", &root->GetTransform())->AddComponent<Text>();
            goal = GameObject::Create("goalText", &root->GetTransform())->AddComponent<Text>();
        }
        gauge = root->AddComponent<Gauge>();
    }
};

TEST(GaugeTest, StartsEmpty) {
    GaugeRig rig;
    EXPECT_EQ(rig.gauge->CurrentValue(), 0.0f);
    EXPECT_EQ(rig.gauge->DestinationValue(), 0.0f);
    EXPECT_EQ(rig.progress->FillAmount(), 0.0f);
}

TEST(GaugeTest, EasedValueIsClampedAndCoversFifteenPercentOfTheGapPerFrame) {
    GaugeRig rig;
    rig.gauge->SetValue(1.4f, false);
    EXPECT_EQ(rig.gauge->DestinationValue(), 1.0f);
    EXPECT_EQ(rig.gauge->CurrentValue(), 0.0f);
    EXPECT_EQ(rig.progress->FillAmount(), 0.0f);
    for (int frame = 1; frame <= 6; ++frame) {
        rig.runtime.Step();
        // A frame leaves 85 percent of the gap, so after two frames 0.85 * 0.85 = 0.7225 of it
        // remains.
        const float expected = 1.0f - static_cast<float>(std::pow(0.85, frame));  // 0.15, 0.2775, ...
        EXPECT_NEAR(rig.gauge->CurrentValue(), expected, 1e-5f) << "frame " << frame;
        EXPECT_EQ(rig.progress->FillAmount(), rig.gauge->CurrentValue());
    }
    // Down again from there, by the same share of the (now negative) gap.
    const float from = rig.gauge->CurrentValue();
    rig.gauge->SetValue(0.2f, false);
    rig.runtime.Step();
    // After six frames the value is about 0.623, so this step adds (0.2 - 0.623) * 0.15, about
    // -0.063, and ends near 0.559.
    EXPECT_NEAR(rig.gauge->CurrentValue(), from + (0.2f - from) * 0.15f, 1e-6f);
}

TEST(GaugeTest, TheFillSettlesExactlyOnItsDestination) {
    GaugeRig rig;
    rig.gauge->SetValue(0.8f, false);
    rig.runtime.Step(400);
    // Covering a share of the gap only brings the value closer, so the exact comparison asks that
    // the gauge finally lands on the destination itself.
    EXPECT_EQ(rig.gauge->CurrentValue(), 0.8f);
    EXPECT_EQ(rig.progress->FillAmount(), 0.8f);
}

TEST(GaugeTest, InstantValuesAreClampedAndShownAtOnce) {
    struct Case {
        float ratio;
        float expected;
    };
    // NaN compares false with everything, so a clamp made of plain comparisons can let it through;
    // the gauge must turn it into 0.
    const Case cases[] = {{0.4f, 0.4f}, {-0.5f, 0.0f}, {1.4f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Case& c : cases) {
        GaugeRig rig;
        // A fresh gauge already stands at 0. Starting from 0.5 makes sure that an ignored call
        // with -0.5 or NaN does not look like a correct one.
        rig.gauge->SetValue(0.5f, true);
        rig.gauge->SetValue(c.ratio, true);
        EXPECT_EQ(rig.gauge->DestinationValue(), c.expected) << c.ratio;
        EXPECT_EQ(rig.gauge->CurrentValue(), c.expected) << c.ratio;
        EXPECT_EQ(rig.progress->FillAmount(), c.expected) << c.ratio;
        // Later frames must not move the value, since an instant set leaves no gap to ease over.
        rig.runtime.Step(3);
        EXPECT_EQ(rig.gauge->CurrentValue(), c.expected) << c.ratio;
    }
}

TEST(GaugeTest, ResetEmptiesAtOnceAndStopsTheEasing) {
    GaugeRig rig;
    rig.gauge->SetValue(1.0f, false);
    rig.runtime.Step(3);
    rig.gauge->Reset();
    EXPECT_EQ(rig.gauge->CurrentValue(), 0.0f);
    EXPECT_EQ(rig.gauge->DestinationValue(), 0.0f);
    EXPECT_EQ(rig.progress->FillAmount(), 0.0f);
    // Had Reset() left the destination at 1, these frames would fill the gauge again.
    rig.runtime.Step(3);
    EXPECT_EQ(rig.progress->FillAmount(), 0.0f);
}

TEST(GaugeTest, LevelLabelsShowTwoDigitsAtLeast) {
    struct Case {
        int level;
        const char* start;
        const char* goal;
    };
    // The goal is the level plus one. For INT_MAX that is 2147483648, which does not fit into a
    // 32-bit int, so the sum needs a wider type. The minus sign counts towards the two characters:
    // -1 stays "-1", while its goal 0 becomes "00".
    const Case cases[] = {{9, "09", "10"},   {12, "12", "13"}, {0, "00", "01"}, {99, "99", "100"},
                          {-1, "-1", "00"}, {INT_MAX, "2147483647", "2147483648"}};
    GaugeRig rig;
    for (const Case& c : cases) {
        rig.gauge->SetLevel(c.level);
        EXPECT_EQ(rig.start->GetText(), c.start) << c.level;
        EXPECT_EQ(rig.goal->GetText(), c.goal) << c.level;
    }
}

TEST(GaugeTest, ColoursGoToBothImagesAndBothLabels) {
    const Color back{0.1f, 0.2f, 0.3f, 1.0f};
    const Color fill{0.9f, 0.5f, 0.0f, 1.0f};
    const Color labels{0.0f, 0.0f, 1.0f, 0.5f};
    GaugeRig rig;
    rig.gauge->SetColors(back, fill, labels);
    EXPECT_EQ(rig.background->GetColor(), back);
    EXPECT_EQ(rig.progress->GetColor(), fill);
    EXPECT_EQ(rig.start->GetColor(), labels);
    EXPECT_EQ(rig.goal->GetColor(), labels);
}

TEST(GaugeTest, WithoutLabelsTheImagesStillWork) {
    // Capturing starts before the rig is built, so a warning given while the gauge wakes would be
    // caught too. Labels are optional and their absence is not logged.
    LogCapture log;
    GaugeRig rig(/*labels=*/false);
    rig.gauge->SetLevel(3);
    rig.gauge->SetColors(Color::Black(), Color::White(), Color::Black());
    rig.gauge->SetValue(0.5f, true);
    EXPECT_EQ(rig.progress->FillAmount(), 0.5f);
    EXPECT_EQ(rig.background->GetColor(), Color::Black());
    EXPECT_TRUE(log.Entries().empty());
}

TEST(GaugeTest, MissingImagesAreNamedOnceAndNothingBreaks) {
    testing::TestRuntime runtime;
    LogCapture log;
    GameObject* root = GameObject::Create("Bare");
    Gauge* gauge = root->AddComponent<Gauge>();
    gauge->SetValue(0.5f, false);
    gauge->SetColors(Color::Black(), Color::White(), Color::Black());
    gauge->SetLevel(1);
    runtime.Step(5);
    // The value keeps easing even though there is no image to show it.
    EXPECT_GT(gauge->CurrentValue(), 0.0f);
    // The whole log is compared, so the setters and the five frames must add nothing to the two
    // warnings, and the missing labels are not mentioned.
    EXPECT_EQ(log.Entries(),
              (std::vector<LogEntry>{{LogLevel::Warning, "[Gauge] 'Bare' has no child \"frontGauge\" with an Image"},
                                     {LogLevel::Warning, "[Gauge] 'Bare' has no child \"contentGauge\" with an Image"}}));
}

}  // namespace
}  // namespace quodra
