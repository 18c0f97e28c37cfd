// Turns raw pointer events (SDL's, or a script's) into each frame's touches and primary
// pointer, which game code reads through Input. A module of its Runtime
// (runtime.FindOrInstall<InputSystem>()), stepped in FramePhase::Input.
//
// Events are queued as they arrive and applied once a frame, in order. An event that
// would hide a state game code must see waits for the next frame: a touch that begins
// and ends between two frames shows Began in one frame and Ended in the next, so no tap
// is lost.
#pragma once

#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputScriptPlayer.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

union SDL_Event;

namespace quodra {

class Runtime;

class InputSystem {
public:
    // One raw finger: the touch device and the finger on it, as the platform numbers them.
    struct Finger {
        std::int64_t device = 0;
        std::int64_t id = 0;
        bool operator==(const Finger&) const = default;
    };
    // The device number of the script's finger; no platform numbers a device so.
    static constexpr std::int64_t kScriptDevice = std::numeric_limits<std::int64_t>::min();

    explicit InputSystem(Runtime& runtime);
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // --- from the host ---
    // Mouse buttons and motion (left button only), SDL_FINGER* events, focus loss and going
    // to the background (both cancel every touch), window size changes, the back key
    // (Escape, or a phone's back button) and the full-screen key (F11); a held key's
    // repeats are not presses.
    void HandleEvent(const SDL_Event& event);
    // The drawable size in pixels and the window size in the units SDL reports mouse
    // positions in (smaller than the pixels on high-DPI screens). Sizes below 1 count as 1.
    void SetWindowSize(int pixelWidth, int pixelHeight, int windowWidth, int windowHeight);
    void SetWindowSize(int pixelWidth, int pixelHeight) {
        SetWindowSize(pixelWidth, pixelHeight, pixelWidth, pixelHeight);
    }

    // --- raw events: screen pixels, bottom-left origin; applied at the next frame ---
    void FingerDown(Finger finger, Vector2 position);
    void FingerMove(Finger finger, Vector2 position);
    void FingerUp(Finger finger, Vector2 position);
    void MouseDown(Vector2 position);  // the left button
    void MouseMove(Vector2 position);
    void MouseUp(Vector2 position);
    void CancelAll();  // every touch cancelled, the mouse button let go
    void BackKey();        // one press of the back key
    void FullScreenKey();  // one press of the full-screen key

    // --- scripted input ---
    // Plays the script from now on, replacing one still playing (its finger is lifted).
    // Action times count from the start of the game, so actions already due fire at once.
    void Play(InputScript script);
    bool ScriptPlaying() const { return m_player && !m_player->Finished(); }
    // How scripts find the screen position of a named object.
    void SetObjectLocator(ObjectLocator locator) { m_locator = std::move(locator); }

    // --- this frame's state, as Input serves it ---
    const std::vector<Touch>& Touches() const { return m_frameTouches; }
    Vector2 PointerPosition() const { return m_pointer.position; }  // pixels
    bool PointerPressed() const { return m_pointer.pressed; }
    bool PointerHeld() const { return m_pointer.held; }
    bool PointerReleased() const { return m_pointer.released; }  // also when cancelled
    // Keys: one press a frame at most, a second waits for the next.
    bool BackPressed() const { return m_backPressed; }
    bool FullScreenPressed() const { return m_fullScreenPressed; }  // the host switches the window

    // On by default. Turned off, only the first finger exists: the others are cancelled
    // at the next frame, and fingers put down later are ignored until every finger is up.
    bool MultiTouchEnabled() const { return m_multiTouch; }
    void SetMultiTouchEnabled(bool enabled) { m_multiTouch = enabled; }

private:
    enum class EventKind { FingerDown, FingerMove, FingerUp, MouseDown, MouseMove, MouseUp, CancelAll, Back, FullScreen };
    struct RawEvent {
        EventKind kind;
        Finger finger;
        Vector2 position;
    };
    struct TouchRecord {
        Finger finger;
        int fingerId = 0;
        Vector2 position;
        Vector2 framePosition;  // at the end of the last frame
        bool began = false;     // these three: this frame
        bool ended = false;
        bool canceled = false;
        bool pointerCandidate = true;  // may still become the primary pointer
        bool Live() const { return !ended && !canceled; }
    };
    enum class PointerSource { None, Touch, Mouse };
    struct PointerState {
        PointerSource source = PointerSource::None;
        Vector2 position;
        bool pressed = false;
        bool held = false;
        bool released = false;
    };
    struct MouseState {
        Vector2 position;
        bool down = false;
        bool wentDown = false;  // these three: this frame
        bool wentUp = false;
        bool moved = false;
        bool pressPending = false;  // went down, not yet taken as the pointer
    };

    void Step(double realTime);
    bool NeedsFrames() const;
    bool Apply(const RawEvent& event);  // false: the event waits for the next frame
    bool ApplyFingerDown(const RawEvent& event);
    void StartFrame();
    void PublishTouches();
    void UpdatePointer();
    TouchRecord* FindLive(Finger finger);
    bool Ignored(Finger finger) const;
    int LowestFreeFingerId() const;
    Vector2 FromWindow(float x, float y) const;
    Vector2 FromNormalised(float x, float y) const;

    std::vector<RawEvent> m_queue;
    std::vector<TouchRecord> m_touches;
    std::vector<Finger> m_ignored;  // down, but not let in while multi-touch is off
    std::vector<Touch> m_frameTouches;
    MouseState m_mouse;
    PointerState m_pointer;
    bool m_multiTouch = true;
    bool m_backPressed = false;  // these two: this frame
    bool m_fullScreenPressed = false;

    int m_pixelWidth = 1280;
    int m_pixelHeight = 720;
    int m_windowWidth = 1280;
    int m_windowHeight = 720;

    std::unique_ptr<InputScriptPlayer> m_player;
    ObjectLocator m_locator;
};

}  // namespace quodra
