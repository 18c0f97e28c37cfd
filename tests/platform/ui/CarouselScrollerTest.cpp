/*
 * Drives a carousel with scripted pointers and checks where it comes to rest and what it reports
 * on the way. A fixture builds the canvas, the viewport and one card, and its pointer list is what
 * the UI system reads in each frame. Tests put pointers in that list, step the runtime, wait until
 * scrolling ends, then compare the position with the recorded values and selections. Positions
 * count in items, so 1.5 lies halfway between the second and the third.
 */
#include "platform/ui/CarouselScroller.h"

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace quodra {
namespace {

// A 1800 x 600 viewport centred on a 1920 x 1080 canvas, with a card button at its
// centre; the pointers of each frame go through the UiSystem's feed, as the game's do.
struct Strip {
    // Must stay above ui: members are initialised in the order they are declared, and ui comes
    // from a call on runtime.
    testing::TestRuntime runtime;
    // The feed returns a copy of this list, so whatever it holds when a step begins is that
    // frame's input.
    std::vector<PointerState> pointers;
    UiSystem& ui;
    GameObject* viewport = nullptr;
    CarouselScroller* scroller = nullptr;
    Button* card = nullptr;
    int clicks = 0;
    // Selections and values are recorded separately because they follow different rules: values
    // arrive while the strip moves, a selection when a drag or coast has settled on a new item.
    std::vector<int> selections;
    std::vector<float> values;

    // The viewport covers x from 60 to 1860 and the card x from 760 to 1160, so this point hits
    // the strip beside the card.
    static constexpr Vector2 Background{300, 540};
    static constexpr Vector2 Card{960, 540};
    static constexpr float Item = 600.0f;  // screen pixels a drag moves for one item, at this size

    // A touch is one Down, then Held frames, then one Up, all with the same id.
    static PointerState Down(Vector2 p, int id = 0) { return {id, p, true, true, false, false}; }
    static PointerState Held(Vector2 p, int id = 0) { return {id, p, false, true, false, false}; }
    static PointerState Up(Vector2 p, int id = 0) { return {id, p, false, false, true, false}; }

    explicit Strip(int count = 20, bool loop = false)
        : ui(runtime->Install<UiSystem>([this] { return pointers; })) {
        Canvas* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
        viewport = GameObject::Create("Viewport", &canvas->GetTransform());
        RectTransform::Of(*viewport).SetSizeDelta({1800, 600});
        viewport->AddComponent<Image>();
        scroller = viewport->AddComponent<CarouselScroller>();
        scroller->SetLoop(loop);
        scroller->SetTotalCount(count);
        GameObject* cardObject = GameObject::Create("Card", &viewport->GetTransform());
        RectTransform::Of(*cardObject).SetSizeDelta({400, 400});
        cardObject->AddComponent<Image>();
        card = cardObject->AddComponent<Button>();
        // The handlers are attached after the loop and the count are set, so nothing those two
        // calls report gets into the lists.
        card->OnClick.Subscribe([this] { ++clicks; });
        scroller->OnSelectionChanged.Subscribe([this](int index) { selections.push_back(index); });
        scroller->OnValueChanged.Subscribe([this](float value) { values.push_back(value); });
        runtime.Step();
    }

    // One frame with these pointers down (or going up).
    void Frame(std::vector<PointerState> now) {
        pointers = std::move(now);
        runtime.Step();
        // Drops lifted pointers so that later plain steps do not repeat the release. Held ones
        // stay in the list, like a finger still resting on the screen.
        std::erase_if(pointers, [](const PointerState& p) { return p.released; });
    }
    void Frame(const PointerState& now) { Frame(std::vector<PointerState>{now}); }

    // A drag of dx screen pixels over `frames` frames, held still for `hold` frames, then let go.
    void Drag(Vector2 from, float dx, int frames, int hold = 0) {
        Frame(Down(from));
        const Vector2 to{from.x + dx, from.y};
        // Spreads dx evenly, the last step ending exactly at the target. With -600 pixels, 3
        // frames give 200 pixels a frame and a fling, while 60 frames give only 10.
        for (int i = 1; i <= frames; ++i) Frame(Held({from.x + dx * float(i) / float(frames), from.y}));
        for (int i = 0; i < hold; ++i) Frame(Held(to));
        Frame(Up(to));
    }
    // Slowly, so that it has no speed when let go.
    void SlowDrag(float items) { Drag(items > 0 ? Vector2{1700, 540} : Vector2{150, 540}, -items * Item, 60, 12); }

    // Frames until nothing moves; how many it took.
    int Settle() {
        // Always runs at least one frame. The limit of 1000 keeps a strip that never rests from
        // hanging the test.
        int frames = 0;
        do {
            runtime.Step();
            ++frames;
        } while (scroller->Scrolling() && frames < 1000);
        return frames;
    }
};

// A slow drag from a start item, with the resting position and the selections it should report.
// The list is empty when the strip comes back to the item it started from.
struct SnapCase {
    const char* name;
    int count;
    bool loop;
    int start;
    float dragItems;  // forward is a drag to the left
    float expected;
    std::vector<int> selections;
};

void PrintTo(const SnapCase& c, std::ostream* os) { *os << c.name; }

class CarouselSnapTest : public ::testing::TestWithParam<SnapCase> {};

TEST_P(CarouselSnapTest, ALetGoDragSnapsToTheNearestItemAndReportsItOnce) {
    const SnapCase& c = GetParam();
    Strip strip(c.count, c.loop);
    strip.scroller->JumpTo(c.start);
    // JumpTo reports a value of its own, which is dropped here so that only values from the drag
    // are checked.
    strip.values.clear();
    strip.SlowDrag(c.dragItems);
    strip.Settle();
    EXPECT_EQ(strip.scroller->Position(), c.expected);
    EXPECT_EQ(strip.selections, c.selections);
    EXPECT_FALSE(strip.scroller->Dragging());
    // Without a loop the last item is the highest position, and it is included. With one,
    // positions go on towards count but never reach it: with 5 items, 4.7 lies between the last
    // and the first.
    const float top = c.loop ? float(c.count) : float(c.count - 1);
    for (float v : strip.values) {
        EXPECT_GE(v, 0.0f);
        if (c.loop) {
            EXPECT_LT(v, top);
        } else {
            EXPECT_LE(v, top);
        }
    }
}

// LoopWrapsBelowZero goes from 0 to -1.4, which wraps to 3.6 and rounds to 4. LoopWrapsOnRound
// stops at 4.6, which is still in range but rounds to 5, so the wrap has to follow the rounding
// too.
INSTANTIATE_TEST_SUITE_P(
    Cases, CarouselSnapTest,
    ::testing::Values(SnapCase{"ForwardPastHalfway", 20, false, 0, 1.4f, 1.0f, {1}},
                      SnapCase{"BackPastHalfway", 20, false, 3, -1.6f, 1.0f, {1}},
                      SnapCase{"NotHalfwayComesBack", 20, false, 2, 0.3f, 2.0f, {}},
                      SnapCase{"ClampedAtTheStart", 20, false, 0, -1.4f, 0.0f, {}},
                      SnapCase{"ClampedAtTheEnd", 5, false, 4, 2.0f, 4.0f, {}},
                      SnapCase{"LoopWrapsBelowZero", 5, true, 0, -1.4f, 4.0f, {4}},
                      SnapCase{"LoopWrapsPastTheLast", 5, true, 4, 1.3f, 0.0f, {0}},
                      SnapCase{"LoopWrapsOnRound", 5, true, 4, 0.6f, 0.0f, {0}}),
    [](const ::testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.name); });

// Half an item is 300 canvas units. On the half-size screen that is 150 pixels, and in a viewport
// scaled by 2 it is 600.
TEST(CarouselScrollerTest, TheDragFollowsTheFingerInTheViewportsOwnUnits) {
    struct Case {
        const char* name;
        int screenWidth, screenHeight;
        float viewportScale;
        float pixels;  // dragged to the left
    };
    // Each moves the strip half an item: 300 canvas units of the viewport.
    for (const Case& c : {Case{"ReferenceScreen", 1920, 1080, 1.0f, 300.0f}, Case{"HalfScreen", 960, 540, 1.0f, 150.0f},
                          Case{"ScaledViewport", 1920, 1080, 2.0f, 600.0f}}) {
        SCOPED_TRACE(c.name);
        testing::ScreenScope screen(c.screenWidth, c.screenHeight);
        Strip strip;
        strip.viewport->GetTransform().SetLocalScale({c.viewportScale, c.viewportScale, 1.0f});
        const float k = float(c.screenWidth) / 1920.0f;
        const Vector2 from{1500 * k, 540 * k};
        strip.Frame(Strip::Down(from));
        strip.Frame(Strip::Held({from.x - c.pixels / 2, from.y}));
        strip.Frame(Strip::Held({from.x - c.pixels, from.y}));
        EXPECT_TRUE(strip.scroller->Dragging());
        EXPECT_NEAR(strip.scroller->Position(), 0.5f, 1e-4f);  // the threshold's pixels count too
        // Going back to the point of the press must bring the strip back to 0, with no distance
        // lost when the drag began.
        strip.Frame(Strip::Held({from.x, from.y}));
        EXPECT_NEAR(strip.scroller->Position(), 0.0f, 1e-4f);
    }
}

// Three strips are dragged by the same one item: slowly, quickly, and quickly with inertia off.
// Only the second may travel on.
TEST(CarouselScrollerTest, AFlingCoastsFurtherThanASlowDragAndReportsOnlyWhereItStops) {
    Strip slow;
    slow.Drag({1700, 540}, -Strip::Item, 60, 12);
    slow.Settle();

    Strip fling;
    fling.Drag({1700, 540}, -Strip::Item, 3);
    EXPECT_TRUE(fling.scroller->Scrolling());
    fling.Settle();

    Strip stiff;
    stiff.scroller->m_inertia = false;
    stiff.Drag({1700, 540}, -Strip::Item, 3);
    stiff.Settle();

    EXPECT_EQ(slow.scroller->Position(), 1.0f);
    EXPECT_EQ(stiff.scroller->Position(), 1.0f);
    const float far = fling.scroller->Position();
    EXPECT_GE(far, 3.0f);
    EXPECT_EQ(far, std::round(far));
    // A single entry: the items passed while coasting are not reported.
    EXPECT_EQ(fling.selections, (std::vector<int>{int(far)}));
}

TEST(CarouselScrollerTest, ACoastThatReachesAnEndStopsThere) {
    Strip strip(4, false);
    // The same fling carries a longer strip to item 3 or beyond, so with four items it runs into
    // the end.
    strip.Drag({1700, 540}, -Strip::Item, 3);
    strip.Settle();
    EXPECT_EQ(strip.scroller->Position(), 3.0f);
    EXPECT_EQ(strip.selections, (std::vector<int>{3}));

    Strip loop(4, true);
    loop.Drag({1700, 540}, -Strip::Item, 3);
    loop.Settle();
    // A loop coasts on past the last item to the first.
    const auto last = std::find_if(loop.values.begin(), loop.values.end(), [](float v) { return v > 3.0f; });
    ASSERT_NE(last, loop.values.end());
    // Searching on from the first value above 3 proves the order: the strip passed the last item
    // and then came out near the first.
    EXPECT_TRUE(std::any_of(last, loop.values.end(), [](float v) { return v < 1.0f; }));
    EXPECT_EQ(loop.scroller->Position(), std::round(loop.scroller->Position()));
}

// Pressing the card matters as a case of its own, because the button there takes the press and the
// strip still has to stop.
TEST(CarouselScrollerTest, APressCatchesACoastOnTheStripOrOnACard) {
    for (const auto& [name, at] : {std::pair{"strip", Strip::Background}, std::pair{"card", Strip::Card}}) {
        SCOPED_TRACE(name);
        Strip strip;
        strip.Drag({1700, 540}, -Strip::Item, 3);
        strip.runtime.Step(5);
        ASSERT_TRUE(strip.scroller->Scrolling());

        strip.Frame(Strip::Down(at));
        EXPECT_FALSE(strip.scroller->Scrolling());
        const float caught = strip.scroller->Position();
        // Makes sure the strip was caught between two items; resting on one would make the checks
        // below pass without proving anything.
        EXPECT_NE(caught, std::round(caught));
        for (int i = 0; i < 10; ++i) strip.Frame(Strip::Held(at));
        // While the finger stays down the strip neither coasts on nor snaps.
        EXPECT_EQ(strip.scroller->Position(), caught);
        EXPECT_FALSE(strip.scroller->Scrolling());

        // Let go without a drag: it settles on the nearest item.
        strip.Frame(Strip::Up(at));
        strip.Settle();
        EXPECT_EQ(strip.scroller->Position(), std::round(caught));
        EXPECT_EQ(strip.selections.back(), int(std::round(caught)));
    }
}

TEST(CarouselScrollerTest, ADragThatStartsOnACardNeverClicksIt) {
    Strip strip;
    strip.Drag(Strip::Card, -Strip::Item / 2, 10, 12);
    strip.Settle();
    EXPECT_EQ(strip.clicks, 0);
    EXPECT_FALSE(strip.card->IsPressed());
    // Half an item is the tie, and it goes up to item 1.
    EXPECT_EQ(strip.scroller->Position(), 1.0f);

    // A tap on it still clicks, and leaves the strip where it is.
    strip.values.clear();
    strip.Frame(Strip::Down(Strip::Card));
    strip.Frame(Strip::Up(Strip::Card));
    strip.Settle();
    EXPECT_EQ(strip.clicks, 1);
    EXPECT_TRUE(strip.values.empty());
    // The entry is left from the drag above; the tap adds none.
    EXPECT_EQ(strip.selections, (std::vector<int>{1}));
}

TEST(CarouselScrollerTest, OneFingerDrivesTheStripAtATime) {
    Strip strip;
    const Vector2 a{1700, 500};
    const Vector2 b{1600, 600};
    strip.Frame({Strip::Down(a, 0), Strip::Down(b, 1)});
    for (int i = 1; i <= 10; ++i)
        strip.Frame({Strip::Held({a.x - 30.0f * float(i), a.y}, 0), Strip::Held({b.x - 30.0f * float(i), b.y}, 1)});
    // Both fingers move 300 pixels, half an item each. Were both counted, the strip would stand at
    // 1.
    EXPECT_NEAR(strip.scroller->Position(), 0.5f, 1e-4f);
}

// From 1 to 8 in a loop of 10 it is 7 items forward but only 3 back, so the strip must go down
// through 0.
TEST(CarouselScrollerTest, ScrollToTakesTheShortWayRoundItsDurationAndReportsNoSelection) {
    Strip strip(10, true);
    strip.scroller->JumpTo(1);
    strip.values.clear();
    int completed = 0;
    strip.scroller->ScrollTo(8, 0.5f, Ease::Linear, [&completed] { ++completed; });
    EXPECT_TRUE(strip.scroller->Scrolling());
    strip.runtime.Step(27);  // 0.45 s
    EXPECT_TRUE(strip.scroller->Scrolling());
    EXPECT_EQ(completed, 0);
    strip.runtime.Step(6);  // 0.55 s
    EXPECT_FALSE(strip.scroller->Scrolling());
    strip.runtime.Step(10);
    // The ten further frames would show a callback that runs more than once.
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(strip.scroller->Position(), 8.0f);
    EXPECT_TRUE(strip.selections.empty());
    // 1 -> 0 -> 9 -> 8: down through the first item, then on from the top.
    ASSERT_FALSE(strip.values.empty());
    EXPECT_LT(strip.values.front(), 1.0f);
    // Values between 1 and 8 would mean that it took the long way.
    EXPECT_TRUE(std::all_of(strip.values.begin(), strip.values.end(), [](float v) { return v <= 1.0f || v >= 8.0f; }));

    // A drag afterwards snaps as usual and reports from there.
    strip.SlowDrag(1.0f);
    strip.Settle();
    EXPECT_EQ(strip.selections, (std::vector<int>{9}));
}

// Replaces a coast with a scroll, and that scroll with another before it is done.
TEST(CarouselScrollerTest, ScrollToStopsWhatRunsAndOnlyTheLastCompletes) {
    Strip strip(10, false);
    strip.Drag({1700, 540}, -Strip::Item, 3);
    ASSERT_TRUE(strip.scroller->Scrolling());
    int first = 0;
    int second = 0;
    strip.scroller->ScrollTo(6, 1.0f, Ease::OutQuad, [&first] { ++first; });
    strip.runtime.Step(10);
    strip.scroller->ScrollTo(25, 0.2f, Ease::OutQuad, [&second] { ++second; });  // clamped to the last
    strip.Settle();
    // Together with the frames before, this outlasts the 1 s of the first scroll, so its callback
    // would have run by now had it only been delayed.
    strip.runtime.Step(60);
    EXPECT_EQ(strip.scroller->Position(), 9.0f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(strip.selections.empty());

    // No time: there at once.
    strip.scroller->ScrollTo(2, 0.0f, Ease::OutQuad, [&second] { ++second; });
    EXPECT_EQ(strip.scroller->Position(), 2.0f);
    // No frame is stepped after the call, so the callback has already run when ScrollTo returns.
    EXPECT_EQ(second, 2);
    EXPECT_FALSE(strip.scroller->Scrolling());
}

TEST(CarouselScrollerTest, TheCountAndTheLoopKeepThePositionInRange) {
    Strip strip(10, true);
    strip.scroller->JumpTo(-3);
    // In a loop of 10 the index -3 wraps to 7; without a loop, as below, 12 is clamped to the last
    // item, 3.
    EXPECT_EQ(strip.scroller->Position(), 7.0f);
    strip.scroller->SetTotalCount(4);
    EXPECT_EQ(strip.scroller->Position(), 3.0f);  // 7 wraps to 3
    strip.scroller->SetLoop(false);
    strip.scroller->JumpTo(12);
    EXPECT_EQ(strip.scroller->Position(), 3.0f);
    strip.scroller->SetTotalCount(2);
    EXPECT_EQ(strip.scroller->Position(), 1.0f);
    strip.scroller->SetTotalCount(0);
    // A count of 0 is accepted and leaves the position at 0.
    EXPECT_EQ(strip.scroller->Position(), 0.0f);
    // The second 3 shows that a report can come without a change: the position was already 3
    // before SetLoop and JumpTo(12), and exactly one of these two calls added an entry.
    EXPECT_EQ(strip.values, (std::vector<float>{7.0f, 3.0f, 3.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(strip.selections.empty());
}

}  // namespace
}  // namespace quodra
