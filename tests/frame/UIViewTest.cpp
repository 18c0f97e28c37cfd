/*
 * Checks the life of a single UIView: hidden on creation, faded in by Open, reported opened, faded
 * out by Close, reported closed and deactivated. Tests step the runtime in fixed frames and
 * compare alpha, input flags and journal entries against exact frame numbers. Full alpha and the
 * opened report fall in different frames, and input is accepted only from the report on. IsOpened
 * is true from the Open call until the closed event, so it also covers both fades.
 */
#include "frame/UIView.h"

#include "ViewScene.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <any>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::JournalView;
using testing::ViewScene;

constexpr double kDt = 0.05;  // a 0.5 s fade takes exactly ten of these frames

TEST(UIViewTest, CreationStepCentresInitializesAndHidesTheView) {
    ViewScene scene;
    JournalView& view = scene.MakeView("menu");
    EXPECT_EQ(RectTransform::Of(view.GetGameObject()).AnchoredPosition(), (Vector2{0.0f, 0.0f}));
    EXPECT_EQ(view.initializeCalls, 1);
    // Initialize has to run before the group is hidden, so that a view can set itself up while its
    // group is still in its visible state.
    EXPECT_FALSE(view.groupHiddenAtInitialize);
    EXPECT_FALSE(ViewScene::Active(view));
    EXPECT_EQ(ViewScene::Alpha(view), 0.0f);
    EXPECT_FALSE(ViewScene::Interactable(view));
    EXPECT_FALSE(ViewScene::BlocksInput(view));
    EXPECT_FALSE(view.IsOpened());
    EXPECT_EQ(view.Id(), "menu");
}

// Expected timings of one fade-in, counted in frames after Open. firstAlpha is one frame's share
// of the fade, and openedFrame is one past the frame that reaches full alpha.
struct AppearCase {
    const char* name;
    float fadingTime;
    float delay;
    int firstVisibleFrame;  // frames after Open
    float firstAlpha;
    int openedFrame;
};

void PrintTo(const AppearCase& c, std::ostream* os) { *os << c.name; }

class UIViewAppearTest : public ::testing::TestWithParam<AppearCase> {};

// Game time is frozen: the fade and the delay run on real time all the same.
TEST_P(UIViewAppearTest, FadesInOnRealTimeAndOpensTheFrameAfterFullAlpha) {
    const AppearCase& c = GetParam();
    ViewScene scene;
    JournalView& view = scene.MakeView("menu", [&](JournalView& v) {
        v.m_fadingTime = c.fadingTime;
        v.m_timeBeforeAppearance = c.delay;
    });
    scene.Watch(view);
    scene.runtime->SetTimeScale(0.0);
    scene.runtime.Step(1, kDt);
    // Taken after the extra step, so the expected frame in the journal is this number plus
    // openedFrame.
    const auto openFrame = Time::FrameCount();

    view.Open(std::string("hello"));
    EXPECT_TRUE(view.IsOpened());
    EXPECT_TRUE(ViewScene::Active(view));
    EXPECT_EQ(ViewScene::Alpha(view), 0.0f);
    EXPECT_EQ(std::any_cast<std::string>(view.Parameters()), "hello");

    float lastAlpha = 0.0f;
    // Stops one frame short of openedFrame, so the last pass sees full alpha while input is still
    // refused. The comparison with lastAlpha allows equal values because alpha stays at 0
    // throughout a delay.
    for (int frame = 1; frame < c.openedFrame; ++frame) {
        scene.runtime.Step(1, kDt);
        const float alpha = ViewScene::Alpha(view);
        if (frame < c.firstVisibleFrame) {
            EXPECT_EQ(alpha, 0.0f) << "frame " << frame;
        } else if (frame == c.firstVisibleFrame) {
            EXPECT_NEAR(alpha, c.firstAlpha, 1e-5f) << "frame " << frame;
        }
        EXPECT_GE(alpha, lastAlpha) << "frame " << frame;
        lastAlpha = alpha;
        EXPECT_FALSE(ViewScene::Interactable(view)) << "frame " << frame;
        EXPECT_FALSE(ViewScene::BlocksInput(view)) << "frame " << frame;
    }
    EXPECT_EQ(lastAlpha, 1.0f);  // reached one frame before the view counts as opened
    // The newest entry is still the Open call, which rules out an opened report that came early.
    EXPECT_TRUE(scene.journal.back().starts_with("menu.Open"));

    scene.runtime.Step(1, kDt);
    EXPECT_EQ(scene.journal.back(), "menu.opened@" + std::to_string(openFrame + c.openedFrame));
    EXPECT_EQ(ViewScene::Alpha(view), 1.0f);
    EXPECT_TRUE(ViewScene::Interactable(view));
    EXPECT_TRUE(ViewScene::BlocksInput(view));
    EXPECT_EQ(Time::GameTime(), 0.0);
}

// With 0.05 s frames, 0.5 s gives steps of 0.1, full alpha at frame 10 and opened at 11. A 0.25 s
// delay lasts five frames, but the frame that ends it already takes the first fade step, so
// everything moves by four: visible at 5, opened at 15. A 0.25 s fade steps by 0.2 and opens at 6.
// Without a fade, alpha is 1 at frame 1 and the report follows at 2.
INSTANTIATE_TEST_SUITE_P(Cases, UIViewAppearTest,
                         ::testing::Values(AppearCase{"HalfSecondFade", 0.5f, 0.0f, 1, 0.1f, 11},
                                           AppearCase{"DelayedByFiveFrames", 0.5f, 0.25f, 5, 0.1f, 15},
                                           AppearCase{"QuarterSecondFade", 0.25f, 0.0f, 1, 0.2f, 6},
                                           AppearCase{"NoFade", 0.0f, 0.0f, 1, 1.0f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CloseCase {
    const char* name;
    float timeAfterDisappearance;
    int closedFrame;  // frames after Close
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class UIViewCloseTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(UIViewCloseTest, FadesOutFromNearlyOneWithInputBlockedAtOnce) {
    const CloseCase& c = GetParam();
    ViewScene scene;
    JournalView& view = scene.MakeView("menu", [&](JournalView& v) { v.m_timeAfterDisappearance = c.timeAfterDisappearance; });
    // Both flags start at the opposite of the expected value, so the test also fails if the closed
    // event never fires.
    bool activeWhenClosed = false;
    bool openedWhenClosed = true;
    view.OnViewClosed.Subscribe([&] {
        activeWhenClosed = ViewScene::Active(view);
        openedWhenClosed = view.IsOpened();
    });
    scene.Watch(view);
    view.Open({});
    ASSERT_TRUE(scene.StepUntil([&] { return ViewScene::Interactable(view); }, 600, kDt));
    const auto closeFrame = Time::FrameCount();

    view.Close();
    // The fade's first step happens with the Close: the view stays visible.
    EXPECT_NEAR(ViewScene::Alpha(view), 1.0f - kDt / 0.5, 1e-5);
    EXPECT_FALSE(ViewScene::Interactable(view));
    EXPECT_FALSE(ViewScene::BlocksInput(view));
    EXPECT_TRUE(view.IsOpened());

    float lastAlpha = ViewScene::Alpha(view);
    for (int frame = 1; frame < c.closedFrame; ++frame) {
        scene.runtime.Step(1, kDt);
        // Equal values are allowed because alpha rests at 0 while the time after disappearance
        // runs; the view stays opened and active until that has passed.
        EXPECT_LE(ViewScene::Alpha(view), lastAlpha) << "frame " << frame;
        lastAlpha = ViewScene::Alpha(view);
        EXPECT_TRUE(view.IsOpened()) << "frame " << frame;
        EXPECT_TRUE(ViewScene::Active(view)) << "frame " << frame;
    }
    EXPECT_EQ(lastAlpha, 0.0f);
    scene.runtime.Step(1, kDt);
    EXPECT_EQ(scene.journal.back(), "menu.closed@" + std::to_string(closeFrame + c.closedFrame));
    EXPECT_TRUE(activeWhenClosed);  // deactivated only after the event
    EXPECT_FALSE(openedWhenClosed);
    EXPECT_FALSE(ViewScene::Active(view));
    EXPECT_FALSE(view.IsOpened());
}

// The quarter second is five frames long but moves the close by four, from 11 to 15, the same
// overlap of one frame as with the delay before a fade-in.
INSTANTIATE_TEST_SUITE_P(Cases, UIViewCloseTest,
                         ::testing::Values(CloseCase{"NoDelay", 0.0f, 11}, CloseCase{"QuarterSecondAfter", 0.25f, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UIViewTest, ClosingTwiceReportsClosedOnce) {
    ViewScene scene;
    JournalView& view = scene.MakeView("menu");
    scene.Watch(view);
    view.Open({});
    ASSERT_TRUE(scene.StepUntil([&] { return ViewScene::Interactable(view); }));
    view.Close();
    scene.runtime.Step(3);
    // Arrives while the first close is still fading; it must not lead to a second report.
    view.Close();
    scene.runtime.Step(120);
    EXPECT_EQ(std::count_if(scene.journal.begin(), scene.journal.end(),
                            [](const std::string& line) { return line.starts_with("menu.closed"); }),
              1);
    EXPECT_FALSE(ViewScene::Active(view));
}

TEST(UIViewTest, ReopensAfterClosing) {
    ViewScene scene;
    JournalView& view = scene.MakeView("menu");
    view.Open(1);
    ASSERT_TRUE(scene.StepUntil([&] { return ViewScene::Interactable(view); }));
    view.Close();
    // Waits for deactivation, which comes after the closed event, so the second Open starts from a
    // fully closed view.
    ASSERT_TRUE(scene.StepUntil([&] { return !ViewScene::Active(view); }));
    view.Open(2);
    ASSERT_TRUE(scene.StepUntil([&] { return ViewScene::Interactable(view); }));
    EXPECT_EQ(ViewScene::Alpha(view), 1.0f);
    EXPECT_EQ(view.lastParameters, "2");
}

TEST(UIViewTest, WhatItWasOpenedWithGoesWhenItHasClosed) {
    ViewScene scene;
    JournalView& view = scene.MakeView("menu");
    auto content = std::make_shared<int>(7);
    view.Open(content);
    ASSERT_TRUE(scene.StepUntil([&] { return ViewScene::Interactable(view); }));
    // One owner is the local variable and the other is the copy inside the view's parameters. Once
    // the view has closed the count must drop to 1, or closed views would keep their content
    // alive.
    EXPECT_EQ(content.use_count(), 2);
    view.Close();
    ASSERT_TRUE(scene.StepUntil([&] { return !ViewScene::Active(view); }));
    EXPECT_EQ(content.use_count(), 1);
}

TEST(UIViewTest, BadConfigurationIsReportedAndTheViewStillWorks) {
    struct Case {
        const char* name;
        bool withGroup;
        float fadingTime;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"NoCanvasGroup", false, 0.5f, {"View 'menu' on 'Plain' has no CanvasGroup; it cannot fade"}},
        {"NegativeFade", true, -1.0f,
         {"View 'menu': fading time -1 s is not valid (it must be 0 or more); it switches at once"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewScene scene;
        // Must exist before the object is activated, because the creation step logs its warnings
        // at that moment.
        LogCapture log;
        GameObject* object = GameObject::Create("Plain", &scene.canvas->GetTransform());
        // Keeps the creation step from running until the id and the fading time are set; the
        // warning texts quote both.
        object->SetActive(false);
        if (c.withGroup) object->AddComponent<CanvasGroup>();
        UIView* view = object->AddComponent<UIView>();
        view->m_viewId = "menu";
        view->m_fadingTime = c.fadingTime;
        object->SetActive(true);
        EXPECT_EQ(log.Messages(LogLevel::Warning), c.warnings);
        // The creation step hides the object even when it had to warn.
        EXPECT_FALSE(object->ActiveSelf());

        bool opened = false;
        view->OnViewOpened.Subscribe([&] { opened = true; });
        view->Open();
        // A view that cannot fade must still report opened, since code waiting for that event
        // would otherwise be stuck.
        EXPECT_TRUE(scene.StepUntil([&] { return opened; }, 60));
        EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
    }
}

}  // namespace
}  // namespace quodra
