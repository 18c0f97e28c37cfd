/*
 * Feeds hand-made SDL events to an InputSystem and checks what Input reports frame by frame.
 * Events go in through HandleEvent, a step of the test runtime turns them into the state of the
 * next frame, and Input or the text forms of TouchLog read that state. Events sent between two
 * steps therefore belong together, and nothing shows before the step. The window size has to be
 * set first, because finger positions are fractions of it. SDL measures y from the top while Input
 * measures it from the bottom, so expected heights are flipped.
 */
#include "platform/input/InputSystem.h"

#include "TouchLog.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "support/TestRuntime.h"

#include <SDL_events.h>
#include <SDL_keyboard.h>
#include <SDL_mouse.h>
#include <SDL_touch.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::DescribePointer;
using testing::DescribeTouches;
using Frames = std::vector<std::string>;

// 800x600 pixels: finger coordinates in quarters land on round pixels.
class InputSystemTest : public ::testing::Test {
protected:
    // Takes input from runtime, which is why runtime is declared before it: members are
    // initialized in the order of their declaration.
    InputSystemTest() : input(runtime->FindOrInstall<InputSystem>()) { input.SetWindowSize(800, 600); }

    void Send(const SDL_Event& event) { input.HandleEvent(event); }

    // Touches of the next frame.
    std::string Frame() {
        // Steps once and then reads the touches. DescribePointer doesn't step, so calling it
        // afterwards describes the same frame.
        runtime.Step();
        return DescribeTouches();
    }

    testing::TestRuntime runtime;
    InputSystem& input;
};

// x and y run from 0 to 1 with y from the top. In the 800x600 window, 0.25 and 0.75 become 0.25 *
// 800 = 200 and (1 - 0.75) * 600 = 150. The touch device is the same for all fingers, so only the
// finger number tells them apart.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 7;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}
SDL_Event Down(SDL_FingerID finger, float x, float y) { return Finger(SDL_FINGERDOWN, finger, x, y); }
SDL_Event Move(SDL_FingerID finger, float x, float y) { return Finger(SDL_FINGERMOTION, finger, x, y); }
SDL_Event Up(SDL_FingerID finger, float x, float y) { return Finger(SDL_FINGERUP, finger, x, y); }

// Positions are in window units from the top left. SDL_TOUCH_MOUSEID as which marks an event that
// SDL made from a touch; the default 0 stands for a real mouse.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    event.button.which = which;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = which;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event FocusLost() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return event;
}

TEST_F(InputSystemTest, ATouchGoesThroughItsPhasesFrameByFrame) {
    Frames frames;
    Send(Down(1, 0.25f, 0.75f));
    frames.push_back(Frame());
    frames.push_back(Frame());
    Send(Move(1, 0.5f, 0.5f));
    Send(Move(1, 0.5f, 0.25f));  // only where it is at the frame counts
    frames.push_back(Frame());
    frames.push_back(Frame());
    // The lift brings a movement of its own: the finger was at 400,450, so Ended reports 600,450
    // with a delta of +200,+0. The touch is still listed in that frame and gone in the next.
    Send(Up(1, 0.75f, 0.25f));
    frames.push_back(Frame());
    frames.push_back(Frame());
    EXPECT_EQ(frames, (Frames{"0 Began 200,150 d+0,+0", "0 Stationary 200,150 d+0,+0", "0 Moved 400,450 d+200,+300",
                              "0 Stationary 400,450 d+0,+0", "0 Ended 600,450 d+200,+0", ""}));
}

TEST_F(InputSystemTest, TouchesQuickerThanAFrameKeepEveryPhase) {
    Frames touches, pointer;
    auto frame = [&] {
        touches.push_back(Frame());
        pointer.push_back(DescribePointer());
    };
    // A tap between two frames, then two taps of the same finger in one.
    Send(Down(1, 0.25f, 0.5f));
    Send(Up(1, 0.25f, 0.5f));
    frame();
    frame();
    // Four events before one frame are spread over four: Began and Ended at 400, then Began and
    // Ended at 600. The fifth frame has no touch left. Both taps are finger 0, since the second
    // begins after the first has ended.
    Send(Down(2, 0.5f, 0.5f));
    Send(Up(2, 0.5f, 0.5f));
    Send(Down(2, 0.75f, 0.5f));
    Send(Up(2, 0.75f, 0.5f));
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(touches, (Frames{"0 Began 200,300 d+0,+0", "0 Ended 200,300 d+0,+0", "0 Began 400,300 d+0,+0",
                               "0 Ended 400,300 d+0,+0", "0 Began 600,300 d+0,+0", "0 Ended 600,300 d+0,+0", ""}));
    EXPECT_EQ(pointer, (Frames{"pressed held 200,300", "released 200,300", "pressed held 400,300", "released 400,300",
                               "pressed held 600,300", "released 600,300", "up 600,300"}));
}

TEST_F(InputSystemTest, AQuickClickIsPressedInOneFrameAndReleasedInTheNext) {
    // Press and release have different x, so the frames show which event each position came from:
    // 100 while pressed, 120 once released. The height is 600 - 100 = 500.
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    Send(MouseButton(SDL_MOUSEBUTTONUP, 120, 100));
    Frames pointer;
    for (int i = 0; i < 3; ++i) {
        runtime.Step();
        pointer.push_back(DescribePointer());
    }
    EXPECT_EQ(pointer, (Frames{"pressed held 100,500", "released 120,500", "up 120,500"}));
    EXPECT_EQ(Input::TouchCount(), 0);  // the mouse is no touch
}

TEST_F(InputSystemTest, FingerIdsStayWhileDownAndTheLowestFreeOneIsReused) {
    Send(Down(10, 0.25f, 0.25f));
    Send(Down(20, 0.5f, 0.5f));
    EXPECT_EQ(Frame(), "0 Began 200,450 d+0,+0 | 1 Began 400,300 d+0,+0");
    // Finger 20 got id 1 because 10 held id 0. It keeps 1 when it is the only touch left, and the
    // id freed here goes to finger 30 below.
    Send(Up(10, 0.25f, 0.25f));
    Send(Move(20, 0.75f, 0.5f));
    EXPECT_EQ(Frame(), "0 Ended 200,450 d+0,+0 | 1 Moved 600,300 d+200,+0");
    EXPECT_EQ(Frame(), "1 Stationary 600,300 d+0,+0");
    Send(Down(30, 0.25f, 1.0f));
    EXPECT_EQ(Frame(), "0 Began 200,0 d+0,+0 | 1 Stationary 600,300 d+0,+0");
}

TEST_F(InputSystemTest, ThePointerIsTheFirstTouchOrElseTheLeftMouseButton) {
    // The events sent before one step, and the pointer expected right after it.
    struct Step {
        std::vector<SDL_Event> events;
        std::string pointer;
    };
    // All rows run on the same InputSystem, so each depends on those before it and their order
    // can't change. The row that lifts finger 1 and lowers finger 2 still expects "up"; the press
    // shows in the row after it, which sends nothing.
    const Step steps[] = {
        {{MouseMotion(40, 60)}, "up 40,540"},  // hovering moves it
        {{MouseButton(SDL_MOUSEBUTTONDOWN, 40, 60, SDL_BUTTON_RIGHT)}, "up 40,540"},
        {{MouseButton(SDL_MOUSEBUTTONDOWN, 50, 60)}, "pressed held 50,540"},
        {{MouseMotion(70, 80)}, "held 70,520"},
        {{Down(1, 0.5f, 0.5f)}, "held 70,520"},  // the mouse keeps it until let go
        {{MouseButton(SDL_MOUSEBUTTONUP, 70, 80)}, "released 70,520"},
        {{Move(1, 0.25f, 0.5f)}, "up 70,520"},  // a touch that began under the mouse never takes it
        {{Up(1, 0.25f, 0.5f), Down(2, 0.5f, 0.25f)}, "up 70,520"},
        {{}, "pressed held 400,450"},  // the new touch became finger 0
        {{Down(3, 0.75f, 0.75f), Move(2, 0.5f, 0.5f)}, "held 400,300"},
        {{MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), MouseMotion(20, 20)}, "held 400,300"},
        {{Up(2, 0.5f, 0.5f), MouseButton(SDL_MOUSEBUTTONUP, 20, 20)}, "released 400,300"},
        {{Move(3, 0.25f, 0.75f)}, "up 400,300"},  // finger 1 is no first touch
        // Mouse events made up from touches don't count twice.
        {{MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
          MouseMotion(9, 9, SDL_TOUCH_MOUSEID)},
         "up 400,300"},
    };
    int index = 0;
    for (const Step& step : steps) {
        for (const SDL_Event& event : step.events) Send(event);
        runtime.Step();
        EXPECT_EQ(DescribePointer(), step.pointer) << "step " << index;
        ++index;
    }
}

TEST(InputSystemPositionTest, ScreenPositionsHaveTheirOriginAtTheBottomLeft) {
    // Pixel and window sizes are separate because they differ on high-DPI screens, where mouse
    // positions need scaling and finger fractions don't.
    struct Case {
        int pixelWidth, pixelHeight, windowWidth, windowHeight;
        SDL_Event event;
        Vector2 expected;
    };
    // With equal sizes a mouse at 100,150 becomes 100,600 - 150 = 450. With twice as many pixels
    // as window units it becomes 100 * 2 = 200 and (600 - 150) * 2 = 900. A finger at 0.125,0.25
    // gives the same point straight from the pixels: 0.125 * 1600 and 0.75 * 1200.
    const Case cases[] = {
        {800, 600, 800, 600, MouseButton(SDL_MOUSEBUTTONDOWN, 0, 0), {0, 600}},
        {800, 600, 800, 600, MouseButton(SDL_MOUSEBUTTONDOWN, 800, 600), {800, 0}},
        {800, 600, 800, 600, MouseButton(SDL_MOUSEBUTTONDOWN, 100, 150), {100, 450}},
        {800, 600, 800, 600, Down(1, 0.0f, 0.0f), {0, 600}},
        {800, 600, 800, 600, Down(1, 1.0f, 1.0f), {800, 0}},
        {800, 600, 800, 600, Down(1, 0.125f, 0.25f), {100, 450}},
        // High-DPI: mouse positions come in window units, twice smaller than the pixels.
        {1600, 1200, 800, 600, MouseButton(SDL_MOUSEBUTTONDOWN, 100, 150), {200, 900}},
        {1600, 1200, 800, 600, Down(1, 0.125f, 0.25f), {200, 900}},
    };
    int index = 0;
    for (const Case& c : cases) {
        // A new runtime for each case, because a button or finger left down by the case before
        // would keep this one from being a fresh press.
        testing::TestRuntime fresh;
        InputSystem& system = fresh->FindOrInstall<InputSystem>();
        system.SetWindowSize(c.pixelWidth, c.pixelHeight, c.windowWidth, c.windowHeight);
        SDL_Event resized{};  // of a window SDL doesn't know: the size set stays
        resized.type = SDL_WINDOWEVENT;
        resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        resized.window.windowID = 42;
        // Sent before the press, so a size wrongly changed by it would show in the position.
        system.HandleEvent(resized);
        system.HandleEvent(c.event);
        fresh.Step();
        EXPECT_TRUE(Input::PointerPressed()) << "case " << index;
        EXPECT_EQ(Input::PointerPosition(), c.expected)
            << "case " << index << ": got " << Input::PointerPosition().x << "," << Input::PointerPosition().y;
        ++index;
    }
}

TEST_F(InputSystemTest, WithMultiTouchOffOnlyTheFirstFingerExists) {
    Input::SetMultiTouchEnabled(false);
    EXPECT_FALSE(Input::MultiTouchEnabled());
    Frames frames;
    Send(Down(1, 0.25f, 0.5f));
    Send(Down(2, 0.5f, 0.5f));
    frames.push_back(Frame());
    Send(Move(2, 0.75f, 0.5f));
    Send(Up(1, 0.25f, 0.5f));
    frames.push_back(Frame());
    Send(Down(3, 0.75f, 0.75f));  // finger 2 is still down: this one is ignored too
    frames.push_back(Frame());
    // Finger 3 is now the only one down, yet its move shows nothing: a finger ignored when it came
    // down stays ignored until it lifts.
    Send(Up(2, 0.75f, 0.5f));
    Send(Move(3, 0.5f, 0.75f));
    frames.push_back(Frame());
    Send(Up(3, 0.5f, 0.75f));
    Send(Down(4, 0.5f, 0.25f));  // every finger is up again
    frames.push_back(Frame());
    EXPECT_EQ(frames, (Frames{"0 Began 200,300 d+0,+0", "0 Ended 200,300 d+0,+0", "", "", "0 Began 400,450 d+0,+0"}));
}

TEST_F(InputSystemTest, TurningMultiTouchOffCancelsAllButTheFirstFinger) {
    Send(Down(1, 0.25f, 0.5f));
    Send(Down(2, 0.5f, 0.5f));
    Send(Down(3, 0.75f, 0.5f));
    Frame();
    // Fingers 1, 2 and 3 hold the ids 0, 1 and 2. With id 0 gone, the finger that survives the
    // switch is the one with id 1, so the first finger means the first of those still down.
    Send(Up(1, 0.25f, 0.5f));
    Frame();
    Input::SetMultiTouchEnabled(false);
    EXPECT_EQ(Frame(), "1 Stationary 400,300 d+0,+0 | 2 Canceled 600,300 d+0,+0");
    // The canceled finger is still on the glass, but its later events must not bring the touch
    // back.
    Send(Move(3, 0.75f, 0.25f));
    Send(Up(3, 0.75f, 0.25f));
    EXPECT_EQ(Frame(), "1 Stationary 400,300 d+0,+0");
}

TEST_F(InputSystemTest, LosingFocusCancelsEveryTouchAndLetsGoOfThePointer) {
    Send(Down(1, 0.25f, 0.5f));
    Send(Down(2, 0.5f, 0.5f));
    Frame();
    // This move comes before the loss and still counts: the canceled touch went from 200,300 to
    // 400,150, hence the delta +200,-150.
    Send(Move(1, 0.5f, 0.75f));
    Send(FocusLost());
    Send(Up(1, 0.5f, 0.75f));  // the platform may still report the lift: it changes nothing
    EXPECT_EQ(Frame(), "0 Canceled 400,150 d+200,-150 | 1 Canceled 400,300 d+0,+0");
    EXPECT_EQ(DescribePointer(), "released 400,150");
    Send(Up(2, 0.5f, 0.5f));
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(DescribePointer(), "up 400,150");

    // A touch that began right before the loss still shows its Began first.
    Send(Down(3, 0.25f, 0.25f));
    Send(FocusLost());
    EXPECT_EQ(Frame(), "0 Began 200,450 d+0,+0");
    EXPECT_EQ(Frame(), "0 Canceled 200,450 d+0,+0");
}

// A repeat other than 0 marks the events SDL sends while a key is held down.
SDL_Event Key(SDL_Keycode key, Uint8 repeat = 0, Uint32 type = SDL_KEYDOWN) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    event.key.repeat = repeat;
    return event;
}

// Each frame: "B" for a back press, "F" for a full-screen press, "-" for neither.
TEST_F(InputSystemTest, KeysArePressesOfOneFrameEachAndRepeatsAreNone) {
    // The number of entries in frames is also the number of steps the case runs.
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        Frames frames;
    };
    // The cases share one InputSystem, and each ends with an idle frame, which shows that no press
    // is left over for the next case. Two presses of the same key take two frames, "B" then "B",
    // while presses of two different keys share one, "BF".
    const Case cases[] = {
        {"escape", {Key(SDLK_ESCAPE)}, {"B", "-"}},
        {"a phone's back button", {Key(SDLK_AC_BACK)}, {"B", "-"}},
        {"F11", {Key(SDLK_F11)}, {"F", "-"}},
        {"two presses before a frame", {Key(SDLK_ESCAPE), Key(SDLK_ESCAPE)}, {"B", "B", "-"}},
        {"both keys at once", {Key(SDLK_ESCAPE), Key(SDLK_F11)}, {"BF", "-"}},
        {"a held key's repeats", {Key(SDLK_ESCAPE, 1), Key(SDLK_F11, 1)}, {"-", "-"}},
        {"a key let go", {Key(SDLK_ESCAPE, 0, SDL_KEYUP)}, {"-", "-"}},
        {"other keys", {Key(SDLK_q), Key(SDLK_RETURN), Key(SDLK_BACKSPACE)}, {"-", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const SDL_Event& event : c.events) Send(event);
        Frames seen;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            runtime.Step();
            std::string frame = std::string(Input::BackPressed() ? "B" : "") + (input.FullScreenPressed() ? "F" : "");
            seen.push_back(frame.empty() ? "-" : frame);
        }
        EXPECT_EQ(seen, c.frames);
    }
}

// A key that comes with a tap changes nothing of the tap.
TEST_F(InputSystemTest, TheBackKeyLeavesThePointerAlone) {
    // Press and release come before the same step, so the click is spread over two frames. The
    // Escape between them belongs to the first frame only.
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    Send(Key(SDLK_ESCAPE));
    Send(MouseButton(SDL_MOUSEBUTTONUP, 100, 100));
    runtime.Step();
    EXPECT_EQ(DescribePointer(), "pressed held 100,500");
    EXPECT_TRUE(Input::BackPressed());
    runtime.Step();
    EXPECT_EQ(DescribePointer(), "released 100,500");
    EXPECT_FALSE(Input::BackPressed());
}

TEST(InputSystemRuntimeTest, EachRuntimeHasItsOwnInput) {
    {
        // Ends with its block while the finger is still down, so a touch that outlived its runtime
        // would show up in the second one.
        testing::TestRuntime first;
        InputSystem& system = first->FindOrInstall<InputSystem>();
        // Asking again gives the system already installed, not a second one.
        EXPECT_EQ(&first->FindOrInstall<InputSystem>(), &system);
        EXPECT_EQ(first->Find<InputSystem>(), &system);
        system.FingerDown({1, 1}, {10, 20});
        first.Step();
        EXPECT_EQ(Input::TouchCount(), 1);
    }
    // A later runtime (perhaps at the same address) starts with nothing down.
    testing::TestRuntime second;
    // Find installs nothing, so up to the FindOrInstall below Input has no system to read and
    // reports nothing down.
    EXPECT_EQ(second->Find<InputSystem>(), nullptr);
    second.Step();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_FALSE(Input::PointerHeld());
    LogCapture log;
    Input::SetMultiTouchEnabled(false);
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{
                  "Input::SetMultiTouchEnabled(false) ignored: the current runtime has no input system installed"});

    InputSystem& system = second->FindOrInstall<InputSystem>();
    // The call ignored above left nothing behind: a new system starts with multi-touch on.
    EXPECT_TRUE(system.MultiTouchEnabled());
    // FingerDown takes pixels from the bottom left, so the position comes out as 10,20 unchanged
    // and no window size is needed.
    system.FingerDown({1, 1}, {10, 20});
    second.Step();
    EXPECT_EQ(DescribeTouches(), "0 Began 10,20 d+0,+0");
}

}  // namespace
}  // namespace quodra
