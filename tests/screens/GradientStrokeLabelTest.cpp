/*
 * Checks that one SetText call on the label reaches two stacked Text components, an outlined copy
 * and a gradient copy. Each test builds its own LabelScene, calls SetText, then reads the text and
 * style back from the components themselves. The last test removes one copy and expects a single
 * warning while the other copy still updates.
 */
#include "screens/GradientStrokeLabel.h"

#include "WidgetScene.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

using testing::WidgetScene;

struct LabelScene : WidgetScene {
    LabelScene() {
        RectTransform& root = Element("NameLabel", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {400.0f, 80.0f});
        stroke = Stretched("Stroke", root.GetTransform()).GetGameObject().AddComponent<Text>();
        // Set before any SetText call, so the first test can tell that the label leaves this
        // outline alone.
        stroke->SetOutline(4.0f, Color::Black());
        gradient = Stretched("Gradient", root.GetTransform()).GetGameObject().AddComponent<Text>();
        label = root.GetGameObject().AddComponent<GradientStrokeLabel>();
        // The label is given its two copies by hand here; a test can unset one afterwards to play
        // a missing copy.
        label->m_strokeLabel = stroke;
        label->m_gradientLabel = gradient;
    }

    Text* stroke = nullptr;
    Text* gradient = nullptr;
    GradientStrokeLabel* label = nullptr;
};

// The two colours differ in all four channels, alpha included, so swapped ends or a dropped alpha
// fail the comparisons.
constexpr Color kTop{1.0f, 0.8f, 0.1f, 1.0f};
constexpr Color kBottom{0.9f, 0.2f, 0.0f, 0.5f};

TEST(GradientStrokeLabelTest, BothCopiesShowTheTextAndTheGradientGoesTopToBottom) {
    LabelScene scene;
    scene.label->SetText("Forêt enchantée", kTop, kBottom);

    EXPECT_EQ(scene.label->GetText(), "Forêt enchantée");
    EXPECT_EQ(scene.stroke->GetText(), "Forêt enchantée");
    EXPECT_EQ(scene.gradient->GetText(), "Forêt enchantée");

    // Must be an ASSERT: the next line dereferences the optional.
    ASSERT_TRUE(scene.gradient->Style().gradient.has_value());
    const TextGradient& g = *scene.gradient->Style().gradient;
    EXPECT_EQ(g.topLeft, kTop);
    EXPECT_EQ(g.topRight, kTop);
    EXPECT_EQ(g.bottomLeft, kBottom);
    EXPECT_EQ(g.bottomRight, kBottom);
    // The outline copy keeps its own look.
    EXPECT_FALSE(scene.stroke->Style().gradient.has_value());
    EXPECT_FLOAT_EQ(scene.stroke->Style().outlineWidth, 4.0f);
}

TEST(GradientStrokeLabelTest, ANewTextReplacesTextAndColoursOnBothCopies) {
    LabelScene scene;
    scene.label->SetText("Forêt", kTop, kBottom);
    // The colours trade places, so a gradient left over from the first call cannot pass.
    scene.label->SetText("Océan", kBottom, kTop);

    EXPECT_EQ(scene.stroke->GetText(), "Océan");
    EXPECT_EQ(scene.gradient->GetText(), "Océan");
    EXPECT_EQ(*scene.gradient->Style().gradient, TextGradient::Vertical(kBottom, kTop));
}

TEST(GradientStrokeLabelTest, AMissingCopyIsReportedAndTheOtherStillShowsTheText) {
    LabelScene scene;
    scene.label->m_gradientLabel = nullptr;
    // Has to exist before SetText to catch its warning.
    LogCapture log;
    scene.label->SetText("Jungle", kTop, kBottom);
    // Stops the test unless there is exactly one warning, which also keeps the index below in
    // range.
    ASSERT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
    EXPECT_NE(log.Messages(LogLevel::Warning)[0].find("gradient"), std::string::npos);
    EXPECT_EQ(scene.stroke->GetText(), "Jungle");
    EXPECT_EQ(scene.label->GetText(), "Jungle");
}

}  // namespace
}  // namespace quodra
