/*
 * Collects mouse, touch, key and scripted events in one queue and turns them into a consistent
 * picture of touches, pointer and keys once a frame. Step sets the order: the script adds its
 * events, last frame's marks are cleared, the queue is applied until an event has to wait, then
 * the touch list and the pointer are derived from the records. The raw event methods only append
 * to the queue; the state game code reads changes inside Step. Screen positions from SDL are
 * converted to bottom-left pixels before they are queued.
 */
#include "platform/input/InputSystem.h"

#include "platform/core/Runtime.h"

#include <SDL_events.h>
#include <SDL_keyboard.h>
#include <SDL_mouse.h>
#include <SDL_touch.h>
#include <SDL_video.h>

#include <algorithm>
#include <utility>

namespace quodra {
// The callback holds this object and the runtime by address, so both must stay alive and in place
// while it can run. NeedsFrames is asked after Step, when the queue holds only events that are
// waiting.
InputSystem::InputSystem(Runtime& runtime) {
    runtime.AddSystem(
        FramePhase::Input,
        [this, &runtime] {
            Step(runtime.Clock().realTime);
            if (NeedsFrames()) runtime.KeepAwake();
        },
        this);
}

// ---------------------------------------------------------------- from the host

void InputSystem::SetWindowSize(int pixelWidth, int pixelHeight, int windowWidth, int windowHeight) {
    m_pixelWidth = std::max(1, pixelWidth);
    m_pixelHeight = std::max(1, pixelHeight);
    m_windowWidth = std::max(1, windowWidth);
    m_windowHeight = std::max(1, windowHeight);
}

// Scales window units to pixels, then flips y, since SDL counts it from the top. With a 640x360
// window on 1280x720 pixels, (320, 90) becomes (640, 540). SetWindowSize keeps the divisors at 1
// or more.
Vector2 InputSystem::FromWindow(float x, float y) const {
    const float scaleX = static_cast<float>(m_pixelWidth) / static_cast<float>(m_windowWidth);
    const float scaleY = static_cast<float>(m_pixelHeight) / static_cast<float>(m_windowHeight);
    return {x * scaleX, static_cast<float>(m_pixelHeight) - y * scaleY};
}

// Finger events carry fractions of the window, so the window size plays no part: at 1280x720
// pixels, (0.25, 0.25) becomes (320, 540).
Vector2 InputSystem::FromNormalised(float x, float y) const {
    return {x * static_cast<float>(m_pixelWidth), (1.0f - y) * static_cast<float>(m_pixelHeight)};
}

void InputSystem::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches come as finger events; mouse events made up from them would count twice.
            const SDL_MouseButtonEvent& button = event.button;
            if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT) return;
            const Vector2 at = FromWindow(static_cast<float>(button.x), static_cast<float>(button.y));
            if (event.type == SDL_MOUSEBUTTONDOWN)
                MouseDown(at);
            else
                MouseUp(at);
            return;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;
            MouseMove(FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& touch = event.tfinger;
            const Finger finger{touch.touchId, touch.fingerId};
            const Vector2 at = FromNormalised(touch.x, touch.y);
            if (event.type == SDL_FINGERDOWN)
                FingerDown(finger, at);
            else if (event.type == SDL_FINGERMOTION)
                FingerMove(finger, at);
            else
                FingerUp(finger, at);
            return;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                CancelAll();
            } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // Null without a video subsystem (tests); the host sets the size then.
                if (SDL_Window* window = SDL_GetWindowFromID(event.window.windowID)) {
                    int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
                    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
                    SDL_GetWindowSizeInPixels(window, &pixelWidth, &pixelHeight);
                    SetWindowSize(pixelWidth, pixelHeight, windowWidth, windowHeight);
                }
            }
            return;
        case SDL_KEYDOWN: {
            if (event.key.repeat) return;
            const SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) BackKey();
            if (key == SDLK_F11) FullScreenKey();
            return;
        }
        case SDL_APP_WILLENTERBACKGROUND: CancelAll(); return;
        default: return;
    }
}

// ---------------------------------------------------------------- raw events

void InputSystem::FingerDown(Finger finger, Vector2 position) {
    m_queue.push_back({EventKind::FingerDown, finger, position});
}
void InputSystem::FingerMove(Finger finger, Vector2 position) {
    m_queue.push_back({EventKind::FingerMove, finger, position});
}
void InputSystem::FingerUp(Finger finger, Vector2 position) {
    m_queue.push_back({EventKind::FingerUp, finger, position});
}
void InputSystem::MouseDown(Vector2 position) { m_queue.push_back({EventKind::MouseDown, {}, position}); }
void InputSystem::MouseMove(Vector2 position) { m_queue.push_back({EventKind::MouseMove, {}, position}); }
void InputSystem::MouseUp(Vector2 position) { m_queue.push_back({EventKind::MouseUp, {}, position}); }
void InputSystem::CancelAll() { m_queue.push_back({EventKind::CancelAll, {}, {}}); }
void InputSystem::BackKey() { m_queue.push_back({EventKind::Back, {}, {}}); }
void InputSystem::FullScreenKey() { m_queue.push_back({EventKind::FullScreen, {}, {}}); }

// Stop queues the old script's lift before the new script can queue anything. Both use the same
// finger, so this order is what lets the new script's first down start a new touch instead of
// counting as a repeat.
void InputSystem::Play(InputScript script) {
    if (m_player) m_player->Stop(*this);
    m_player = std::make_unique<InputScriptPlayer>(std::move(script));
}

// ---------------------------------------------------------------- the frame

void InputSystem::Step(double realTime) {
    // Runs before the queue is applied, so what the script fires now takes effect in this same
    // frame, after events that were already queued.
    if (m_player) m_player->Advance(realTime, *this, m_locator);
    StartFrame();
    // Stops at the first event that must wait, and everything behind it waits too, which keeps the
    // order. For a queued down, up, down of one finger, the first frame applies the down, the
    // second the up and the third the second down.
    std::size_t applied = 0;
    while (applied < m_queue.size() && Apply(m_queue[applied])) ++applied;
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(applied));
    PublishTouches();
    UpdatePointer();
}

// A touch that has just ended is still in the list, so one more frame runs and removes it.
bool InputSystem::NeedsFrames() const {
    // A finger or the button down is a press, a hold or a drag in the making; a script
    // plays on the frames; queued events apply in the next one.
    return !m_touches.empty() || m_mouse.down || !m_queue.empty() || (m_player && !m_player->Finished());
}

void InputSystem::StartFrame() {
    // Ended and cancelled touches stay for the one frame that reports them and go here, which also
    // frees their finger ids. Every record left after this line is live.
    std::erase_if(m_touches, [](const TouchRecord& t) { return !t.Live(); });
    for (TouchRecord& t : m_touches) {
        t.framePosition = t.position;
        t.began = false;
    }
    m_mouse.wentDown = m_mouse.wentUp = m_mouse.moved = false;
    m_backPressed = m_fullScreenPressed = false;
    if (m_multiTouch || m_touches.size() < 2) return;
    // Multi-touch was turned off: the first finger stays, the others end here.
    const auto first =
        std::min_element(m_touches.begin(), m_touches.end(),
                         [](const TouchRecord& a, const TouchRecord& b) { return a.fingerId < b.fingerId; });
    for (auto it = m_touches.begin(); it != m_touches.end(); ++it) {
        if (it == first) continue;
        it->canceled = true;
        // The finger is still physically down. Listing it here keeps a repeated down from letting
        // it back in, and its later up takes it off the list.
        m_ignored.push_back(it->finger);
    }
}

// An event that returns false is applied again next frame, so each case must decide to wait before
// it changes any state.
bool InputSystem::Apply(const RawEvent& event) {
    switch (event.kind) {
        case EventKind::FingerDown: return ApplyFingerDown(event);
        case EventKind::FingerMove:
            // Several moves in one frame collapse into the last position; moves of ignored or
            // cancelled fingers find no live record and do nothing.
            if (TouchRecord* touch = FindLive(event.finger)) touch->position = event.position;
            return true;
        case EventKind::FingerUp: {
            TouchRecord* touch = FindLive(event.finger);
            if (!touch) {
                std::erase(m_ignored, event.finger);
                return true;
            }
            // The touch began in this frame, so ending it now would hide Began behind Ended.
            if (touch->began) return false;
            touch->position = event.position;
            touch->ended = true;
            return true;
        }
        case EventKind::MouseMove:
            m_mouse.position = event.position;
            m_mouse.moved = true;
            return true;
        case EventKind::MouseDown:
            // A release already happened this frame; pressing again at once would leave the button
            // down and hide it.
            if (m_mouse.wentUp) return false;
            m_mouse.position = event.position;
            if (m_mouse.down) return true;
            m_mouse.down = m_mouse.wentDown = m_mouse.pressPending = true;
            return true;
        case EventKind::MouseUp:
            if (!m_mouse.down) return true;
            // The press has to be seen for a frame before the release can follow.
            if (m_mouse.wentDown) return false;
            m_mouse.position = event.position;
            m_mouse.down = m_mouse.pressPending = false;
            m_mouse.wentUp = true;
            return true;
        case EventKind::Back:
            // Two presses in one frame would read as one: the second waits.
            if (m_backPressed) return false;
            m_backPressed = true;
            return true;
        case EventKind::FullScreen:
            if (m_fullScreenPressed) return false;
            m_fullScreenPressed = true;
            return true;
        case EventKind::CancelAll: {
            const bool beganNow = std::any_of(m_touches.begin(), m_touches.end(),
                                              [](const TouchRecord& t) { return t.Live() && t.began; });
            // Waits for the same reason as a lift does: a touch or press that began in this frame
            // must show first.
            if (beganNow || m_mouse.wentDown) return false;
            for (TouchRecord& touch : m_touches)
                if (touch.Live()) touch.canceled = true;
            m_ignored.clear();
            if (m_mouse.down) {
                m_mouse.down = m_mouse.pressPending = false;
                m_mouse.wentUp = true;
            }
            return true;
        }
    }
    return true;
}

bool InputSystem::ApplyFingerDown(const RawEvent& event) {
    if (TouchRecord* touch = FindLive(event.finger)) {  // a repeated down: the finger is already in
        touch->position = event.position;
        return true;
    }
    if (Ignored(event.finger)) return true;
    const bool anyLive = std::any_of(m_touches.begin(), m_touches.end(), [](const TouchRecord& t) { return t.Live(); });
    // With multi-touch off, a new finger is let in only when no touch is live and no ignored
    // finger is still down. Otherwise, lifting the first finger while a second rests on the screen
    // would let a third take over.
    if (!m_multiTouch && (anyLive || !m_ignored.empty())) {
        m_ignored.push_back(event.finger);
        return true;
    }
    // After a touch ends, a new one waits for the next frame: that frame shows the Ended
    // first, and the new touch gets the finger id it frees (a finger put down as another
    // lifts becomes finger 0 again, not finger 1).
    if (std::any_of(m_touches.begin(), m_touches.end(), [](const TouchRecord& t) { return !t.Live(); })) return false;
    TouchRecord touch;
    touch.finger = event.finger;
    touch.fingerId = LowestFreeFingerId();
    touch.position = touch.framePosition = event.position;
    touch.began = true;
    m_touches.push_back(touch);
    return true;
}

InputSystem::TouchRecord* InputSystem::FindLive(Finger finger) {
    for (TouchRecord& touch : m_touches)
        if (touch.finger == finger && touch.Live()) return &touch;
    return nullptr;
}

bool InputSystem::Ignored(Finger finger) const {
    return std::find(m_ignored.begin(), m_ignored.end(), finger) != m_ignored.end();
}

// Ids are reused from the bottom: with 0 and 2 taken, the next finger gets 1. The loop ends
// because the list is finite.
int InputSystem::LowestFreeFingerId() const {
    for (int id = 0;; ++id)
        if (std::none_of(m_touches.begin(), m_touches.end(), [id](const TouchRecord& t) { return t.fingerId == id; }))
            return id;
}

void InputSystem::PublishTouches() {
    std::sort(m_touches.begin(), m_touches.end(),
              [](const TouchRecord& a, const TouchRecord& b) { return a.fingerId < b.fingerId; });
    m_frameTouches.clear();
    for (const TouchRecord& record : m_touches) {
        Touch touch;
        touch.fingerId = record.fingerId;
        touch.position = record.position;
        // Movement over the whole frame: from (100, 100), moves to (110, 100) and (150, 120) give
        // a delta of (50, 20). A finger that leaves and returns within a frame counts as
        // Stationary.
        touch.deltaPosition = record.position - record.framePosition;
        // Cancelled and ended are tested before movement, so a touch that also moved in its last
        // frame still reports its end.
        if (record.canceled)
            touch.phase = TouchPhase::Canceled;
        else if (record.ended)
            touch.phase = TouchPhase::Ended;
        else if (record.began)
            touch.phase = TouchPhase::Began;
        else if (touch.deltaPosition == Vector2{})
            touch.phase = TouchPhase::Stationary;
        else
            touch.phase = TouchPhase::Moved;
        m_frameTouches.push_back(touch);
    }
}

// Follows one source, finger 0 or the mouse, from press to release. The release is settled first,
// and a new source is looked for only if there was none, so pressed and released are never both
// true.
void InputSystem::UpdatePointer() {
    PointerState& p = m_pointer;
    p.pressed = p.released = false;
    // The pointer stays with what pressed it until that lets go.
    if (p.source == PointerSource::Touch) {
        const auto first =
            std::find_if(m_touches.begin(), m_touches.end(), [](const TouchRecord& t) { return t.fingerId == 0; });
        // Read even when the touch has just ended, so the release happens at the point where the
        // finger lifted.
        if (first != m_touches.end()) p.position = first->position;
        if (first == m_touches.end() || !first->Live()) {
            p.source = PointerSource::None;
            p.released = true;
        }
    } else if (p.source == PointerSource::Mouse) {
        p.position = m_mouse.position;
        if (!m_mouse.down) {
            p.source = PointerSource::None;
            p.released = true;
        }
    }
    // A press in the frame of a release waits for the next frame, so the two never share one.
    if (p.source == PointerSource::None && !p.released) {
        // Only finger id 0 can become the pointer, and a touch is preferred to a mouse press
        // waiting in the same frame.
        const auto first = std::find_if(m_touches.begin(), m_touches.end(), [](const TouchRecord& t) {
            return t.fingerId == 0 && t.Live() && t.pointerCandidate;
        });
        if (first != m_touches.end()) {
            p.source = PointerSource::Touch;
            p.position = first->position;
        } else if (m_mouse.down && m_mouse.pressPending) {
            p.source = PointerSource::Mouse;
            p.position = m_mouse.position;
        } else if (m_mouse.moved && m_touches.empty()) {
            p.position = m_mouse.position;  // hovering
        }
        // Reached only when nothing held the pointer at the start of the frame, so this is true
        // just in the frame a source takes it.
        p.pressed = p.source != PointerSource::None;
    }
    p.held = p.source != PointerSource::None;
    // In a release frame the marks are kept, so a press that arrived then can still be taken up.
    // If the mouse lets go as a finger lands, this frame shows the release and the next can show
    // the finger's press.
    if (!p.released) {
        // Whatever went down while something else held the pointer never becomes it.
        for (TouchRecord& touch : m_touches) touch.pointerCandidate = false;
        m_mouse.pressPending = false;
    }
}

}  // namespace quodra
