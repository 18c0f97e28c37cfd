/*
 * Feeds hand-made pointer states to the event system and compares the events that reach each
 * object with an expected journal. Recorder components append a line for every handler call, so
 * one comparison checks the receiver, the order and the absence of extra events. The tests cover
 * which element is hit, when a press counts as a click, when it turns into a drag, and how buttons
 * react. Most of them call Process directly, one call standing for one frame of input; the last
 * test goes through the UI system's feed instead.
 */
#include "platform/ui/EventSystem.h"

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/IBeginDragHandler.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IEndDragHandler.h"
#include "platform/ui/IInitializePotentialDragHandler.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerUpHandler.h"
#include "platform/ui/RectMask.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quodra {
namespace {

using testing::UiWorld;
using Journal = std::vector<std::string>;

// Casts to int to keep journal entries short, dropping fractions toward zero; the tests move by
// whole pixels.
std::string Delta(const PointerEventData& e) {
    return std::to_string(static_cast<int>(e.delta.x)) + "," + std::to_string(static_cast<int>(e.delta.y));
}

// Writes "<object>.<event>" for every pointer event it gets.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    // Keeps a reference, so several recorders can write to one journal and the order between
    // objects is kept.
    explicit Recorder(Journal& journal) : m_journal(journal) {}
    void OnPointerDown(const PointerEventData&) override { m_journal.push_back(Name() + ".down"); }
    void OnPointerUp(const PointerEventData&) override { m_journal.push_back(Name() + ".up"); }
    void OnPointerClick(const PointerEventData&) override { m_journal.push_back(Name() + ".click"); }
    // Begin and drag carry the delta of their own event, which shows whether movement before the
    // threshold was counted.
    void OnBeginDrag(const PointerEventData& e) override { m_journal.push_back(Name() + ".begin " + Delta(e)); }
    void OnDrag(const PointerEventData& e) override { m_journal.push_back(Name() + ".drag " + Delta(e)); }
    void OnEndDrag(const PointerEventData&) override { m_journal.push_back(Name() + ".end"); }

private:
    Journal& m_journal;
};

// Only taps, like a button.
class TapRecorder : public Component,
                    public IPointerDownHandler,
                    public IPointerUpHandler,
                    public IPointerClickHandler {
public:
    explicit TapRecorder(Journal& journal) : m_journal(journal) {}
    void OnPointerDown(const PointerEventData&) override { m_journal.push_back(Name() + ".down"); }
    void OnPointerUp(const PointerEventData&) override { m_journal.push_back(Name() + ".up"); }
    void OnPointerClick(const PointerEventData&) override { m_journal.push_back(Name() + ".click"); }

private:
    Journal& m_journal;
};

// Only drags, like a scroll view.
class DragRecorder : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    explicit DragRecorder(Journal& journal) : m_journal(journal) {}
    void OnBeginDrag(const PointerEventData&) override { m_journal.push_back(Name() + ".begin"); }
    void OnDrag(const PointerEventData& e) override { m_journal.push_back(Name() + ".drag " + Delta(e)); }
    void OnEndDrag(const PointerEventData&) override { m_journal.push_back(Name() + ".end"); }

private:
    Journal& m_journal;
};

// The flags after the position stand for pressed in this frame, held, released in this frame and
// canceled. A press sets the first two together. The id defaults to the mouse; tests for touches
// pass a finger number.
PointerState Down(Vector2 p, int id = PointerState::MouseId) { return {id, p, true, true, false, false}; }
PointerState Held(Vector2 p, int id = PointerState::MouseId) { return {id, p, false, true, false, false}; }
PointerState Up(Vector2 p, int id = PointerState::MouseId) { return {id, p, false, false, true, false}; }
// All flags are false: the pointer is reported but not pressed.
PointerState Hover(Vector2 p, int id = PointerState::MouseId) { return {id, p, false, false, false, false}; }

// Two overlapping boxes, A first and B over it, each recording its events.
struct Stack {
    // Boxes are given by centre and size. A covers x from 400 to 600 and B from 500 to 700, so
    // both contain the overlap point at 560, and B wins as the later sibling unless a case changes
    // that.
    UiWorld world;
    Journal journal;
    Image* a = nullptr;
    Image* b = nullptr;
    Stack() {
        a = world.Box("A", {500, 500}, {200, 200});
        b = world.Box("B", {600, 500}, {200, 200});
        a->GetGameObject().AddComponent<TapRecorder>(journal);
        b->GetGameObject().AddComponent<TapRecorder>(journal);
    }
    static constexpr Vector2 Overlap{560, 500};
};

// Each case changes the stack in one way and then taps the same point.
struct TopmostCase {
    const char* name;
    // May be empty when the plain stack is the case.
    std::function<void(Stack&)> setup;
    Journal expected;  // what a tap on the overlap delivers
    // Checked apart from the journal, because an element can cover the point and still deliver
    // nothing.
    bool overUi;
};

// Lets GoogleTest print the case by name rather than as bytes.
void PrintTo(const TopmostCase& c, std::ostream* os) { *os << c.name; }

class TopmostTest : public ::testing::TestWithParam<TopmostCase> {};

TEST_P(TopmostTest, TheTopmostInteractiveElementGetsThePointer) {
    const TopmostCase& c = GetParam();
    Stack stack;
    // Calling an empty std::function would throw, hence the test.
    if (c.setup) c.setup(stack);
    EventSystem& events = stack.world.ui.Events();
    events.Process(Down(Stack::Overlap));
    // Asked between down and up, while the pointer is still pressed on the overlap.
    EXPECT_EQ(events.IsPointerOverUI(), c.overUi);
    events.Process(Up(Stack::Overlap));
    EXPECT_EQ(stack.journal, c.expected);
}

// Puts a box C over the overlap on a second canvas. Its sorting order alone decides whether it
// lies above or below the boxes of the first canvas.
Image* AddCanvasBox(Stack& s, int order, Journal& journal) {
    Canvas* canvas = GameObject::Create("Other")->AddComponent<Canvas>(CanvasSettings{.sortingOrder = order});
    Image* c = s.world.Box("C", {560, 500}, {50, 50}, &canvas->GetTransform());
    c->GetGameObject().AddComponent<TapRecorder>(journal);
    return c;
}

// Cases that take B out of hit testing let the tap fall through to A. A group that is not
// interactable differs: B still blocks the point, so the journal stays empty while the pointer
// counts as over the UI.
INSTANTIATE_TEST_SUITE_P(
    Scenes, TopmostTest,
    ::testing::Values(
        TopmostCase{"LaterSiblingIsOnTop", {}, {"B.down", "B.up", "B.click"}, true},
        TopmostCase{
            "NotARaycastTarget", [](Stack& s) { s.b->SetRaycastTarget(false); }, {"A.down", "A.up", "A.click"}, true},
        TopmostCase{
            "Hidden", [](Stack& s) { s.b->GetGameObject().SetActive(false); }, {"A.down", "A.up", "A.click"}, true},
        TopmostCase{"GraphicDisabled", [](Stack& s) { s.b->SetEnabled(false); }, {"A.down", "A.up", "A.click"}, true},
        TopmostCase{"GroupNotBlocking",
                    [](Stack& s) { s.b->GetGameObject().AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); },
                    {"A.down", "A.up", "A.click"},
                    true},
        TopmostCase{"GroupNotInteractableSwallows",
                    [](Stack& s) { s.b->GetGameObject().AddComponent<CanvasGroup>()->SetInteractable(false); },
                    {},
                    true},
        TopmostCase{"ChildWithoutHandlerPassesToParent",
                    [](Stack& s) {
                        // Child positions count from the corner of the parent's rect. B's starts
                        // at (500, 400), so (60, 100) lands on the overlap.
                        s.world.Box("Child", {60, 100}, {20, 20}, &s.b->GetTransform());
                    },
                    {"B.down", "B.up", "B.click"},
                    true},
        TopmostCase{"ChildMaskedOut",
                    [](Stack& s) {
                        // The mask is a small box far away; its child under the pointer is cut.
                        Image* mask = s.world.Box("Mask", {1500, 900}, {40, 40});
                        // The mask covers only x 1480 to 1520 and y 880 to 920, so the huge child
                        // is cut away at the overlap.
                        mask->GetGameObject().AddComponent<RectMask>();
                        Image* child = s.world.Box("Masked", {0, 0}, {4000, 4000}, &mask->GetTransform());
                        child->GetGameObject().AddComponent<TapRecorder>(s.journal);
                    },
                    {"B.down", "B.up", "B.click"},
                    true},
        TopmostCase{
            "HigherCanvasOnTop", [](Stack& s) { AddCanvasBox(s, 1, s.journal); }, {"C.down", "C.up", "C.click"}, true},
        TopmostCase{"LowerCanvasUnderneath",
                    [](Stack& s) { AddCanvasBox(s, -1, s.journal); },
                    {"B.down", "B.up", "B.click"},
                    true},
        TopmostCase{"NothingThere",
                    [](Stack& s) {
                        // With both boxes hidden nothing is hit, the one case where the pointer is
                        // not over the UI.
                        s.a->GetGameObject().SetActive(false);
                        s.b->GetGameObject().SetActive(false);
                    },
                    {},
                    false}),
    [](const ::testing::TestParamInfo<TopmostCase>& info) { return std::string(info.param.name); });

// Without an id the question is about the primary pointer; with an id it is about that pointer
// alone, and an id not in the latest input answers false.
TEST(EventSystemTest, PointerOverUiFollowsThePrimaryPointerAndEachFinger) {
    Stack stack;
    EventSystem& events = stack.world.ui.Events();
    EXPECT_FALSE(events.IsPointerOverUI());
    events.Process(Hover({500, 500}));
    EXPECT_TRUE(events.IsPointerOverUI());
    EXPECT_TRUE(events.IsPointerOverUI(PointerState::MouseId));
    events.Process(Hover({1500, 900}));
    EXPECT_FALSE(events.IsPointerOverUI());

    // Finger 0 is over empty space and finger 1 over A only, since B starts at x 500.
    const std::vector<PointerState> touches{Held({1500, 900}, 0), Held({450, 500}, 1)};
    events.Process(touches);
    EXPECT_FALSE(events.IsPointerOverUI());  // the first finger is the primary pointer
    EXPECT_FALSE(events.IsPointerOverUI(0));
    EXPECT_TRUE(events.IsPointerOverUI(1));
    EXPECT_FALSE(events.IsPointerOverUI(7));
    EXPECT_FALSE(events.IsPointerOverUI(PointerState::MouseId));  // not reported any more
    // A hidden element is no longer under the finger.
    stack.a->GetGameObject().SetActive(false);
    // No Process call comes in between, so the answer must take account of the object's current
    // state.
    EXPECT_FALSE(events.IsPointerOverUI(1));
}

TEST(EventSystemTest, AClickNeedsDownAndUpOnTheSameElement) {
    UiWorld world;
    Journal journal;
    world.Box("A", {300, 300}, {100, 100})->GetGameObject().AddComponent<TapRecorder>(journal);
    world.Box("B", {700, 300}, {100, 100})->GetGameObject().AddComponent<TapRecorder>(journal);
    EventSystem& events = world.ui.Events();

    // Down on A, up on B: A hears its pointer go up, nobody clicks.
    events.Process(Down({300, 300}));
    // The pointer has left A while held, yet A stays the pressed object and receives the up.
    events.Process(Held({700, 300}));
    events.Process(Up({700, 300}));
    EXPECT_EQ(journal, (Journal{"A.down", "A.up"}));
    journal.clear();

    // Down and up on A, with a move that stays under the drag threshold.
    events.Process(Down({300, 300}));
    // The move is about 4.5 pixels, below the threshold of 10.
    events.Process(Held({304, 302}));
    events.Process(Up({304, 302}));
    EXPECT_EQ(journal, (Journal{"A.down", "A.up", "A.click"}));
    journal.clear();

    // A finger that comes and goes within one frame is a tap.
    events.Process(Up({700, 300}, 0));
    EXPECT_EQ(journal, (Journal{"B.down", "B.up", "B.click"}));
    journal.clear();

    // A pointer lost while down (a canceled touch, or one no longer reported) ends
    // without a click.
    events.Process(Down({300, 300}, 0));
    // The last flag marks the touch as canceled: the pressed object gets its up but no click.
    events.Process(PointerState{0, {300, 300}, false, false, false, true});
    events.Process(Down({700, 300}, 1));
    // An empty span reports no pointers at all, which ends finger 1's press just as a cancel does.
    events.Process(std::span<const PointerState>());
    EXPECT_EQ(journal, (Journal{"A.down", "A.up", "B.down", "B.up"}));
}

TEST(EventSystemTest, DragBeginsPastTheThresholdThenFollowsEachMoveUntilUp) {
    UiWorld world;
    Journal journal;
    world.Box("Card", {500, 500}, {200, 200})->GetGameObject().AddComponent<Recorder>(journal);
    EventSystem& events = world.ui.Events();
    // The distances below are chosen around this value, so a changed default stops the test here.
    ASSERT_EQ(events.DragThreshold(), 10.0f);

    events.Process(Down({500, 500}));
    events.Process(Held({505, 500}));  // 5 pixels: not yet a drag
    // Now 15 pixels from the press, so the drag begins. Begin and the first drag both arrive in
    // this step, each with the delta since the last state, 515 - 505 = 10, not the full 15.
    events.Process(Held({515, 500}));
    events.Process(Held({530, 505}));
    events.Process(Held({530, 505}));  // no move, no drag event
    // The card is both the pressed object and the dragged one, so its press survives the drag and
    // it still gets a click, between up and end.
    events.Process(Up({530, 505}));
    EXPECT_EQ(journal, (Journal{"Card.down", "Card.begin 10,0", "Card.drag 10,0", "Card.drag 15,5", "Card.up",
                                "Card.click", "Card.end"}));
}

// Differs from the card above in that the drag goes to an ancestor of the pressed object. The
// press is then dropped, so scrolling a list by one of its buttons does not click it.
TEST(EventSystemTest, ADragTakenByAScrollViewCancelsTheButtonPressUnderIt) {
    UiWorld world;
    Journal journal;
    Image* scroll = world.Box("Scroll", {960, 540}, {1000, 400});
    scroll->GetGameObject().AddComponent<DragRecorder>(journal);
    // The cell has a button but no drag handler, so the search for one moves up to the scroll.
    Image* cell = world.Box("Cell", {500, 200}, {100, 100}, &scroll->GetTransform());
    Button* button = cell->GetGameObject().AddComponent<Button>();
    int clicks = 0;
    button->OnClick.Subscribe([&clicks] { ++clicks; });
    EventSystem& events = world.ui.Events();

    // The cell's centre: the scroll's rect starts at (460, 340).
    events.Process(Down({960, 540}));
    EXPECT_TRUE(button->IsPressed());
    events.Process(Held({990, 540}));
    // Released as soon as the drag begins, not when the pointer goes up.
    EXPECT_FALSE(button->IsPressed());
    events.Process(Up({990, 540}));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(journal, (Journal{"Scroll.begin", "Scroll.drag 30,0", "Scroll.end"}));

    // Without a drag the same tap clicks the button.
    events.Process(Down({960, 540}));
    // Two pixels stay below the threshold, so the scroll gets no drag and the press stands.
    events.Process(Up({962, 540}));
    EXPECT_EQ(clicks, 1);
}

// A scroll view that wants to hear of every press that may become its drag.
class CatchRecorder : public DragRecorder, public IInitializePotentialDragHandler {
public:
    // The base class keeps its reference private, so this class needs its own; both refer to the
    // same journal.
    explicit CatchRecorder(Journal& journal) : DragRecorder(journal), m_journal(journal) {}
    void OnInitializePotentialDrag(const PointerEventData&) override { m_journal.push_back(Name() + ".catch"); }

private:
    Journal& m_journal;
};

// The notice goes to the nearest object up the hierarchy that would take a drag, right after the
// down and before it is known whether a drag will follow.
TEST(EventSystemTest, APressReachesTheObjectThatWouldTakeItsDragAfterTheDown) {
    UiWorld world;
    Journal journal;
    Image* scroll = world.Box("Scroll", {960, 540}, {1000, 400});
    scroll->GetGameObject().AddComponent<CatchRecorder>(journal);
    // Records taps only, so the journal shows the cell's events and the scroll's notice side by
    // side.
    world.Box("Cell", {500, 200}, {100, 100}, &scroll->GetTransform())->GetGameObject().AddComponent<TapRecorder>(
        journal);
    world.Box("Outside", {200, 900}, {100, 100})->GetGameObject().AddComponent<TapRecorder>(journal);
    EventSystem& events = world.ui.Events();

    // On the cell: the cell is pressed, and the scroll above it hears of it too.
    events.Process(Down({960, 540}));
    EXPECT_TRUE(events.IsPointerDown(PointerState::MouseId));
    EXPECT_FALSE(events.IsPointerDown(0));
    events.Process(Up({960, 540}));
    EXPECT_FALSE(events.IsPointerDown(PointerState::MouseId));
    // On the scroll's own rect, and then on an element with no drag handler above it.
    events.Process(Down({500, 400}));
    events.Process(Up({500, 400}));
    // Nothing above this box takes drags, so no notice is sent.
    events.Process(Down({200, 900}, 3));
    EXPECT_TRUE(events.IsPointerDown(3));
    events.Process(Up({200, 900}, 3));
    EXPECT_EQ(journal, (Journal{"Cell.down", "Scroll.catch", "Cell.up", "Cell.click", "Scroll.catch", "Outside.down",
                                "Outside.up", "Outside.click"}));
}

TEST(EventSystemTest, ButtonShrinksWhilePressedAndClicksOnlyWhenInteractable) {
    UiWorld world;
    Image* image = world.Box("Play", {500, 500}, {200, 100});
    Button* button = image->GetGameObject().AddComponent<Button>();
    int clicks = 0;
    button->OnClick.Subscribe([&clicks] { ++clicks; });
    EventSystem& events = world.ui.Events();

    events.Process(Down({500, 500}));
    // The shrink shows only in the drawn quad: 200 * 0.95 = 190 wide while pressed, and back to
    // 200 after the release.
    auto quads = world.Draw();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0].corners[1].x - quads[0].corners[0].x, 200.0f * 0.95f, 1e-3f);
    EXPECT_EQ(image->GetTransform().LocalScale(), Vector3::One());  // tweens of the scale are left alone
    events.Process(Up({500, 500}));
    quads = world.Draw();
    EXPECT_NEAR(quads[0].corners[1].x - quads[0].corners[0].x, 200.0f, 1e-3f);
    EXPECT_EQ(clicks, 1);

    // First the button's own switch, then a group's; either one alone must keep the press from
    // clicking.
    button->SetInteractable(false);
    events.Process(Down({500, 500}));
    EXPECT_FALSE(button->IsPressed());
    events.Process(Up({500, 500}));
    // Turned back on so that the group alone can be what blocks the next press.
    button->SetInteractable(true);
    image->GetGameObject().AddComponent<CanvasGroup>()->SetInteractable(false);
    EXPECT_FALSE(button->IsInteractable());
    events.Process(Down({500, 500}));
    events.Process(Up({500, 500}));
    // Still the single click from the first press.
    EXPECT_EQ(clicks, 1);
}

// Covers the path the other tests skip: the runtime's step calls the feed, and the UI system
// passes the states on to its event system.
TEST(EventSystemTest, TheUiSystemFeedRunsInTheInputPhase) {
    testing::TestRuntime runtime;
    std::vector<PointerState> next;
    // The exchange hands out each batch once and leaves the list empty, so a state is not reported
    // again in a later frame.
    UiSystem& ui = runtime->Install<UiSystem>([&next] { return std::exchange(next, {}); });
    Canvas* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    GameObject* object = GameObject::Create("Target", &canvas->GetTransform());
    object->AddComponent<Image>();  // 100 x 100 at the centre
    int clicks = 0;
    object->AddComponent<Button>()->OnClick.Subscribe([&clicks] { ++clicks; });

    EXPECT_EQ(UiSystem::Current(), &ui);
    // Installing the UI system also makes its event system the current one.
    EXPECT_EQ(EventSystem::Current(), &ui.Events());
    // Down and up go in separate frames, so the press has to persist from one step to the next.
    next = {Down({960, 540})};
    runtime.Step();
    next = {Up({960, 540})};
    runtime.Step();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace quodra
