/*
 * Moves control between nested coroutines and the scheduler entry they share. Awaiting a routine
 * makes the child the task's leaf and runs it, finishing hands the leaf back to the parent, and a
 * timed wait leaves the leaf suspended with the scheduler.
 */
#include "platform/core/Routine.h"

#include "platform/core/Log.h"
#include "platform/core/RoutineScheduler.h"

#include <cassert>
#include <exception>

namespace quodra {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_handle) m_handle.destroy();
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle awaiting) noexcept {
    promise_type& child = m_handle.promise();
    child.parent = awaiting;
    child.task = awaiting.promise().task;
    if (child.task) child.task->leaf = m_handle;
    // Returning the handle resumes the child at once, without deepening the call stack.
    return m_handle;
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
    promise_type& promise = finished.promise();
    RoutineTask* task = promise.task;
    // A failed nested step ends the whole routine rather than resuming its parent.
    if (promise.parent && !(task && task->stopped)) {
        if (task) task->leaf = promise.parent;
        return promise.parent;
    }
    // With no parent, or in a stopped task, control goes back to whoever resumed the leaf.
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine stopped by an exception");
    }
    // Set before the final suspend, where FinalAwaiter reads it.
    if (task) task->stopped = true;
}

void WaitAwaiter::await_suspend(Routine::Handle waiting) {
    RoutineTask* task = waiting.promise().task;
    assert(task && "routines run through StartRoutine");
    task->leaf = waiting;
    task->scheduler->BeginWait(*task, *this);
}

}  // namespace quodra
