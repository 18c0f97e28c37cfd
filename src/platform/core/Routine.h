// Timed routines: C++20 coroutines that run across frames.
//
//   Routine Fade() {
//       co_await WaitRealSeconds(0.3);    // unscaled seconds
//       co_await WaitSeconds(0.2);        // game seconds, scaled by the time scale
//       co_await NextFrame();             // after the next frame's updates
//       co_await EndOfFrame();            // after this frame has been drawn
//       co_await WaitUntil([&] { return ready; });  // checked once a frame
//       co_await OtherRoutine();          // runs it to its end as a nested step
//   }
//   component.StartRoutine(Fade());
//
// A condition written inside the co_await expression must capture only references or
// plain pointers: GCC 12 destroys that lambda twice, so a captured shared_ptr would be
// released twice. Name such a lambda on the line before instead.
//
// A started routine runs at once up to its first wait. It stops when it ends, when it
// is stopped, or when its owning component is disabled or destroyed; a stopped routine
// never runs again. Waits started in a frame are never resumed in that same frame,
// except EndOfFrame. An exception escaping a routine is logged and stops it.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace quodra {

struct RoutineTask;

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineTask* task = nullptr;  // the scheduler entry this routine runs under
        Handle parent;                // the routine awaiting this one, when nested

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();

    bool IsDone() const { return !m_handle || m_handle.done(); }

    // Awaiting a routine from another runs it as a nested step.
    bool await_ready() const noexcept { return IsDone(); }
    std::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
    void await_resume() const noexcept {}

private:
    friend class RoutineScheduler;
    explicit Routine(Handle handle) : m_handle(handle) {}
    Handle m_handle;
};

// Names a started routine so that it can be stopped; 0 is none.
struct RoutineId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

enum class WaitKind { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Until };

// The awaitables. Each records what the running routine waits for.
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0.0;
    std::function<bool()> predicate;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting);
    void await_resume() const noexcept {}
};

inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0.0, {}}; }
inline WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0.0, {}}; }
inline WaitAwaiter WaitSeconds(double gameSeconds) { return {WaitKind::GameSeconds, gameSeconds, {}}; }
inline WaitAwaiter WaitRealSeconds(double realSeconds) { return {WaitKind::RealSeconds, realSeconds, {}}; }
inline WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {WaitKind::Until, 0.0, std::move(condition)};
}

}  // namespace quodra
