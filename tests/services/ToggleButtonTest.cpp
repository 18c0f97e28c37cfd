/*
 * Drives a two-state switch from the outside and checks its flag, background colour, cursor
 * position and reported changes. A shared rig builds the switch in a live UI world; taps go
 * through the event system, and stepping frames then lets the look catch up. The flag flips during
 * the tap itself, while colour and cursor follow over 0.15 s unless the state is set directly. The
 * last case uses a bare object to cover absent child parts.
 */
#include "services/ToggleButton.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace quodra {
namespace {

constexpr Color kOn{0.2f, 0.8f, 0.3f, 1.0f};
constexpr Color kOff{0.5f, 0.5f, 0.5f, 1.0f};
constexpr Vector2 kCentre{960.0f, 540.0f};  // screen pixels: the toggle sits at the canvas centre

// A switch at the centre of the screen: the toggle, its background filling it and the
// cursor inside the background.
struct ToggleRig {
    testing::UiWorld world;
    ToggleButton* toggle = nullptr;
    Image* background = nullptr;
    RectTransform* cursor = nullptr;
    std::vector<bool> changes;

    ToggleRig() {
        GameObject* root = world.Element("Toggle", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {240.0f, 100.0f});
        GameObject* back = world.Element("Background", &root->GetTransform(), {0, 0}, {1, 1}, {0, 0});
        background = back->AddComponent<Image>();
        // The cursor begins at an offset of (55, 3), so the (0, 0) expected later shows that the
        // toggle places it there.
        cursor = &RectTransform::Of(*world.Element("Cursor", &back->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                                   {90.0f, 90.0f}, {55.0f, 3.0f}));
        // The children must exist by now: colour and cursor position are read straight after
        // construction, with no frame stepped in between.
        toggle = root->AddComponent<ToggleButton>(kOn, kOff);
        // The lambda keeps a pointer to this rig, so a rig must not be copied or moved once built.
        toggle->OnToggleChanged.Subscribe([this](bool selected) { changes.push_back(selected); });
    }

    void Tap() {
        // Press, then release at the same point; no frame is stepped between them, so a tap uses
        // up no animation time.
        world.ui.Events().Process(PointerState{PointerState::MouseId, kCentre, true, true, false, false});
        world.ui.Events().Process(PointerState{PointerState::MouseId, kCentre, false, false, true, false});
    }
};

void ExpectNear(Color actual, Color expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

TEST(ToggleButtonTest, StartsSelectedWithTheSelectedLook) {
    ToggleRig rig;
    EXPECT_TRUE(rig.toggle->Selected());
    EXPECT_EQ(rig.background->GetColor(), kOn);
    EXPECT_EQ(rig.cursor->AnchoredPosition(), (Vector2{0.0f, 0.0f}));
}

TEST(ToggleButtonTest, TwoTapsComeBackToTheFirstStateAndReportEachChange) {
    ToggleRig rig;
    rig.Tap();
    EXPECT_FALSE(rig.toggle->Selected());
    // Twenty frames at 1/60 s are about 0.33 s, well past the slide. The exact comparisons below
    // need it to end on its target values, not merely close to them.
    rig.world.runtime.Step(20);
    EXPECT_EQ(rig.background->GetColor(), kOff);
    EXPECT_EQ(rig.cursor->AnchoredPosition(), (Vector2{-122.0f, 0.0f}));

    rig.Tap();
    EXPECT_TRUE(rig.toggle->Selected());
    rig.world.runtime.Step(20);
    EXPECT_EQ(rig.background->GetColor(), kOn);
    EXPECT_EQ(rig.cursor->AnchoredPosition(), (Vector2{0.0f, 0.0f}));
    EXPECT_EQ(rig.changes, (std::vector<bool>{false, true}));
}

TEST(ToggleButtonTest, TheSlideRunsOnRealTimeWithAnOutCubicCurve) {
    ToggleRig rig;
    Time::SetTimeScale(0.0);  // the game is paused; the switch still moves
    rig.Tap();
    // A tween moves from the frame after the tap: nothing has changed yet.
    EXPECT_EQ(rig.background->GetColor(), kOn);
    EXPECT_EQ(rig.cursor->AnchoredPosition(), (Vector2{0.0f, 0.0f}));

    rig.world.runtime.Step(4);  // 4/60 s of 0.15 s
    // Here t is about 0.444, so eased is 1 - 0.556^3, about 0.829: the cursor should be near x =
    // -101 and the colour 83% of the way to kOff.
    const float t = (4.0f / 60.0f) / 0.15f;
    const float eased = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
    EXPECT_NEAR(rig.cursor->AnchoredPosition().x, -122.0f * eased, 1e-3f);
    EXPECT_NEAR(rig.cursor->AnchoredPosition().y, 0.0f, 1e-6f);
    ExpectNear(rig.background->GetColor(), Color::Lerp(kOn, kOff, eased));

    rig.world.runtime.Step(5);  // 9/60 s = 0.15 s: the end
    EXPECT_EQ(rig.background->GetColor(), kOff);
    EXPECT_EQ(rig.cursor->AnchoredPosition(), (Vector2{-122.0f, 0.0f}));
    // The game clock stood still for all nine frames, so it cannot have driven the slide.
    EXPECT_EQ(Time::GameTime(), 0.0);
}

TEST(ToggleButtonTest, SetSelectedShowsTheStateAtOnceAndStopsAnAnimation) {
    ToggleRig rig;
    rig.Tap();  // sliding towards off
    // Three frames are a third of the slide, which leaves the cursor near x = -86, between the two
    // rest positions, when SetSelected cuts in.
    rig.world.runtime.Step(3);
    rig.toggle->SetSelected(true);
    EXPECT_EQ(rig.background->GetColor(), kOn);
    EXPECT_EQ(rig.cursor->AnchoredPosition(), (Vector2{0.0f, 0.0f}));
    rig.world.runtime.Step(20);  // the interrupted slide must not come back
    EXPECT_EQ(rig.background->GetColor(), kOn);
    EXPECT_EQ(rig.cursor->AnchoredPosition(), (Vector2{0.0f, 0.0f}));

    rig.toggle->SetSelected(false);
    EXPECT_EQ(rig.background->GetColor(), kOff);
    EXPECT_EQ(rig.cursor->AnchoredPosition(), (Vector2{-122.0f, 0.0f}));
    // Direct calls report changes as taps do: false from the tap, then one entry for each
    // SetSelected.
    EXPECT_EQ(rig.changes, (std::vector<bool>{false, true, false}));
}

TEST(ToggleButtonTest, ATapMidSlideTurnsBackFromWhereTheCursorIs) {
    ToggleRig rig;
    rig.Tap();
    rig.world.runtime.Step(4);
    const float reached = rig.cursor->AnchoredPosition().x;
    ASSERT_LT(reached, 0.0f);
    rig.Tap();
    rig.world.runtime.Step(1);
    // Heading back to 0 from the point reached, not from the far end.
    EXPECT_GT(rig.cursor->AnchoredPosition().x, reached);
    rig.world.runtime.Step(20);
    EXPECT_EQ(rig.cursor->AnchoredPosition(), (Vector2{0.0f, 0.0f}));
    EXPECT_EQ(rig.background->GetColor(), kOn);
}

TEST(ToggleButtonTest, MissingPartsAreNamedAndTheStateStillFlips) {
    testing::UiWorld world;
    LogCapture log;
    GameObject* root = world.Element("Bare");
    ToggleButton* toggle = root->AddComponent<ToggleButton>(kOn, kOff);
    std::vector<bool> changes;
    toggle->OnToggleChanged.Subscribe([&changes](bool s) { changes.push_back(s); });
    toggle->Toggle();
    world.runtime.Step(20);
    EXPECT_FALSE(toggle->Selected());
    EXPECT_EQ(changes, (std::vector<bool>{false}));
    // The whole log is compared, so each absent part must be warned about once and in this order,
    // with nothing added by the flip or the frames after it.
    EXPECT_EQ(log.Entries(),
              (std::vector<LogEntry>{{LogLevel::Warning, "[ToggleButton] 'Bare' has no child \"Background\" with an Image"},
                                     {LogLevel::Warning, "[ToggleButton] 'Bare' has no child \"Background/Cursor\""}}));
}

}  // namespace
}  // namespace quodra
