/*
 * Plays a message overlay frame by frame in a small built scene and checks its look, its timing
 * and its completion callback. Each run has an entrance of 0.6 s, a hold of the time passed to
 * Show and an exit of 0.5 s, with the callback on the last frame. Other cases interrupt a run with
 * a second Show, leave out the callback or the popup, or pass a negative time.
 */
#include "screens/FeedbackOverlay.h"

#include "WidgetScene.h"
#include "platform/core/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quodra {
namespace {

using testing::FramesFor;
using testing::WidgetScene;

// The overlay as the scene lays it out: a dimmed full-screen background and the message
// box with its label, both under the overlay's object.
struct OverlayScene : WidgetScene {
    // The overlay's fields are set before the first step, because the overlay starts in that step
    // and puts the popup in its hidden state.
    OverlayScene() {
        RectTransform& root = Element("FeedbackOverlay", nullptr, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f});
        RectTransform& dim = Stretched("Background", root.GetTransform());
        dim.GetGameObject().AddComponent<Image>()->SetColor({0.0f, 0.0f, 0.0f, 0.6f});
        background = dim.GetGameObject().AddComponent<CanvasGroup>();
        RectTransform& box = Element("Popup", &root.GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {600.0f, 300.0f});
        box.GetGameObject().AddComponent<Image>();
        popup = box.GetGameObject().AddComponent<CanvasGroup>();
        label = Stretched("Label", box.GetTransform()).GetGameObject().AddComponent<Text>();

        overlay = root.GetGameObject().AddComponent<FeedbackOverlay>();
        overlay->m_popup = popup;
        overlay->m_label = label;
        overlay->m_background = background;
        Step();  // the overlay starts
    }

    void Show(float time) {
        // Counts the calls instead of setting a flag, so that a second call would show. The
        // callback holds the scene's address, so the scene has to outlive the run.
        overlay->Show("Bravo !", time, [this] { ++completions; });
    }

    Transform& Box() const { return popup->GetTransform(); }

    CanvasGroup* background = nullptr;
    CanvasGroup* popup = nullptr;
    Text* label = nullptr;
    FeedbackOverlay* overlay = nullptr;
    int completions = 0;
};

TEST(FeedbackOverlayTest, PopupStartsHiddenSmallAndBelowItsPlace) {
    OverlayScene scene;
    EXPECT_FLOAT_EQ(scene.popup->Alpha(), 0.0f);
    EXPECT_EQ(scene.Box().LocalScale(), (Vector3{0.0f, 0.0f, 0.0f}));
    // The box is anchored at the centre of its parent, so its place is local zero and the popup
    // waits 20 units below it.
    EXPECT_EQ(scene.Box().LocalPosition(), (Vector3{0.0f, -20.0f, 0.0f}));
}

// The default ease is OutQuad: 1 - (1 - p)^2.
struct Instant {
    const char* name;
    double at;  // seconds after Show
    float popupScale;
    float popupAlpha;
    float popupY;
    float backgroundAlpha;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const Instant& c, std::ostream* os) { *os << c.name; }

class FeedbackOverlayInstantTest : public ::testing::TestWithParam<Instant> {};

TEST_P(FeedbackOverlayInstantTest, ShowMovesPopupAndBackgroundOnTheirSchedule) {
    const Instant& c = GetParam();
    OverlayScene scene;
    scene.Show(1.0f);
    scene.StepSeconds(c.at);

    EXPECT_EQ(scene.label->GetText(), "Bravo !");
    EXPECT_NEAR(scene.Box().LocalScale().x, c.popupScale, 1e-3f);
    EXPECT_NEAR(scene.Box().LocalScale().y, c.popupScale, 1e-3f);
    EXPECT_NEAR(scene.popup->Alpha(), c.popupAlpha, 1e-3f);
    EXPECT_NEAR(scene.Box().LocalPosition().y, c.popupY, 1e-3f);
    EXPECT_NEAR(scene.background->Alpha(), c.backgroundAlpha, 1e-3f);
}

// With a hold of 1 s the rows fit this schedule: the popup grows and fades in from 0.05 to 0.55 s
// and rises from 0.05 to 0.25 s, while the background dims from 0.1 to 0.6 s. The background
// clears from 1.6 to 1.85 s, then the popup goes until 2.1 s. At 0.15 s the popup's scale is a
// fifth of the way, 1 - 0.8^2 = 0.36, and its rise is half done, 1 - 0.5^2 = 0.75, which leaves it
// at -5.
INSTANTIATE_TEST_SUITE_P(
    Schedule, FeedbackOverlayInstantTest,
    ::testing::Values(Instant{"AtOnceTheBackgroundIsCleared", 0.0, 0.0f, 0.0f, -20.0f, 0.0f},
                      Instant{"WaitingBeforeThePopup", 0.05, 0.0f, 0.0f, -20.0f, 0.0f},
                      Instant{"PopupRisingBackgroundDimming", 0.15, 0.36f, 0.36f, -5.0f, 0.19f},
                      Instant{"PopupInPlaceStillGrowing", 0.3, 0.75f, 0.75f, 0.0f, 0.64f},
                      Instant{"EntranceDone", 0.6, 1.0f, 1.0f, 0.0f, 1.0f},
                      Instant{"Holding", 1.5, 1.0f, 1.0f, 0.0f, 1.0f},
                      Instant{"BackgroundLeavesFirst", 1.7, 1.0f, 1.0f, 0.0f, 0.36f},
                      Instant{"ThenThePopupLeaves", 1.95, 0.36f, 0.36f, 0.0f, 0.0f},
                      Instant{"AllGone", 2.1, 0.0f, 0.0f, 0.0f, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

class FeedbackOverlayEndTest : public ::testing::TestWithParam<float> {};

TEST_P(FeedbackOverlayEndTest, CallbackComesOnceAtEntrancePlusTimePlusExit) {
    const float time = GetParam();
    OverlayScene scene;
    scene.Show(time);
    // Entrance, hold and exit added up: a time of 1 s ends at 2.1 s. Stopping one frame short and
    // then taking a single step pins the callback to that very frame.
    const int endFrame = FramesFor(0.6 + time + 0.5);

    scene.Step(endFrame - 1);
    EXPECT_EQ(scene.completions, 0);
    EXPECT_TRUE(scene.overlay->Run().IsActive());
    scene.Step();
    EXPECT_EQ(scene.completions, 1);
    EXPECT_FALSE(scene.overlay->Run().IsActive());
    EXPECT_FLOAT_EQ(scene.popup->Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(scene.Box().LocalScale().x, 0.0f);

    scene.Step(40);
    EXPECT_EQ(scene.completions, 1);
}

INSTANTIATE_TEST_SUITE_P(Times, FeedbackOverlayEndTest, ::testing::Values(0.0f, 0.5f, 1.0f, 2.25f));

TEST(FeedbackOverlayTest, SecondShowKillsTheFirstWithoutItsCallback) {
    OverlayScene scene;
    int firstCompletions = 0;
    scene.overlay->Show("Un", 2.0f, [&] { ++firstCompletions; });
    // This handle has to be taken before the second Show, after which Run() gives the new run.
    const Timeline first = scene.overlay->Run();
    scene.StepSeconds(0.5);
    // By now the background is at about 0.96, so the zero expected after the second Show proves a
    // reset and not a run that had barely begun.
    ASSERT_GT(scene.background->Alpha(), 0.5f);

    scene.overlay->Show("Deux", 0.5f, [&] { ++scene.completions; });
    EXPECT_FALSE(first.IsActive());
    EXPECT_EQ(scene.label->GetText(), "Deux");
    EXPECT_FLOAT_EQ(scene.background->Alpha(), 0.0f);  // the new run dims from clear

    // The second run takes 0.6 + 0.5 + 0.5 = 1.6 s, counted from its own Show.
    scene.Step(FramesFor(1.6) - 1);
    EXPECT_EQ(scene.completions, 0);
    scene.Step();
    EXPECT_EQ(scene.completions, 1);

    scene.StepSeconds(3.0);  // past where the first run would have ended
    // The first run would have ended 3.1 s after its Show, and about 5.1 s have gone by.
    EXPECT_EQ(firstCompletions, 0);
    EXPECT_EQ(scene.completions, 1);
    EXPECT_FLOAT_EQ(scene.popup->Alpha(), 0.0f);
}

TEST(FeedbackOverlayTest, ShowWithoutCallbackRunsToTheEnd) {
    OverlayScene scene;
    scene.overlay->Show("Encore", 0.2f, nullptr);
    // 0.6 + 0.2 + 0.5 s, the whole run.
    scene.StepSeconds(1.3);
    EXPECT_FALSE(scene.overlay->Run().IsActive());
    EXPECT_FLOAT_EQ(scene.background->Alpha(), 0.0f);
}

TEST(FeedbackOverlayTest, BadTimeIsReportedAndCountsAsNoHold) {
    OverlayScene scene;
    LogCapture log;
    scene.Show(-3.0f);
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
    // A time of -3 counts as 0, so the run lasts 0.6 + 0.5 = 1.1 s; the negative value does not
    // shorten it.
    scene.Step(FramesFor(1.1));
    EXPECT_EQ(scene.completions, 1);
}

TEST(FeedbackOverlayTest, WithoutAPopupTheCallbackStillComesOnTime) {
    OverlayScene scene;
    // Taken away after the overlay has started, so the one warning expected below comes from Show.
    scene.overlay->m_popup = nullptr;
    LogCapture log;
    scene.Show(1.0f);
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
    EXPECT_EQ(scene.label->GetText(), "Bravo !");
    // The same 2.1 s as with a popup: a caller waiting for the callback is held up no longer and
    // no less.
    scene.Step(FramesFor(2.1) - 1);
    EXPECT_EQ(scene.completions, 0);
    scene.Step();
    EXPECT_EQ(scene.completions, 1);
}

}  // namespace
}  // namespace quodra
