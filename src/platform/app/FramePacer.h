// Decides, after each frame, how the game host waits for the next one, and how much time
// that next frame may cover:
// - while the window is minimised or hidden, or the app is in the background: sleep on
//   events, no frames at all;
// - while something changes (the last frame drew something new within the grace period,
//   or the runtime wants the next frame at once): frames at the target rate; a next frame
//   wanted within the idle frame (ambient motion at its own rate) is waited for, grace or not;
// - otherwise idle: wait for an event, at most until the soonest timed routine is due and
//   at most idleFrame seconds, so that per-frame updates still see time pass.
// A frame covers the real time since the one before, but never more than maxStall beyond
// the wait that was asked for: a stall (a debugger, a suspended laptop) does not leap
// game time, and an idle wait still counts in full. Times are seconds of a steady clock.
#pragma once


namespace quodra {

struct FramePacerSettings {
    double maxStall = 0.25;    // seconds a frame may cover beyond the wait asked for
    double grace = 0.5;        // seconds of full-rate frames after the last change drawn
    double idleFrame = 0.1;    // longest idle wait, seconds
    int defaultFrameRate = 60; // when the game sets no target (or -1)
};

class FramePacer {
public:
    enum class WaitKind {
        Pace,        // sleep `seconds`, the rest of the frame's share of the target rate
        Idle,        // wait for an event, at most `seconds`
        UntilEvent,  // sleep until the window is shown again (no timeout)
    };
    struct Wait {
        WaitKind kind = WaitKind::Pace;
        double seconds = 0.0;
    };

    explicit FramePacer(FramePacerSettings settings = {}) : m_settings(settings) {}

    // A frame ended at `now`; drew: it put something new on the screen.
    void FrameDone(double now, bool drew);
    // The wait before the next frame. frameStart: when the frame that ended began;
    // secondsUntilNeeded: Runtime::SecondsUntilNeeded; targetFrameRate: the game's (-1 none);
    // asleep: minimised, hidden or in the background.
    Wait Next(double now, double frameStart, double secondsUntilNeeded, int targetFrameRate, bool asleep);
    // The seconds the next frame covers, given the real seconds since the frame before.
    double DeltaFor(double elapsed) const;

    const FramePacerSettings& Settings() const { return m_settings; }

private:
    FramePacerSettings m_settings;
    double m_lastDrawn = -1.0e300;
    double m_asked = 0.0;  // seconds of the wait asked for after the last frame
};

}  // namespace quodra
