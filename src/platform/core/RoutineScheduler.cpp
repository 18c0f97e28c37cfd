/*
 * Carries started routines across frames, keeping one task for each and resuming its innermost
 * coroutine when the wait is over. Start runs a routine up to its first wait, whose awaiter calls
 * BeginWait to record the kind and deadline; the two frame passes then find due tasks through
 * IsDue and continue them with Resume. A resumed routine can start or stop others, so m_walking
 * counts the passes and resumes under way, and Compact erases stopped tasks only while it is zero.
 */
#include "platform/core/RoutineScheduler.h"

#include "platform/core/Component.h"

#include <algorithm>
#include <limits>

namespace quodra {
namespace {

// Waits of whole seconds summed from frame steps land a hair short in floating point.
constexpr double kTimeTolerance = 1e-9;

// An owned routine whose owner is gone, disabled or inactive may not run again.
bool OwnerLost(const RoutineTask& task) { return task.owned && !(task.owner && task.owner->IsActiveAndEnabled()); }

}  // namespace

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineId RoutineScheduler::Start(Routine routine, Component* owner) {
    if (routine.IsDone()) return {};
    auto task = std::make_unique<RoutineTask>();
    task->scheduler = this;
    task->id = {++m_lastId};
    task->leaf = routine.m_handle;
    // Must be set before the first resume: a wait finds its task through the promise, and nested
    // routines copy the pointer from there.
    routine.m_handle.promise().task = task.get();
    task->root = std::move(routine);
    task->owned = owner != nullptr;
    task->owner = owner;
    RoutineTask& ref = *task;
    m_tasks.push_back(std::move(task));
    ++m_walking;  // keep ref valid until its outcome is read
    Resume(ref);
    // A routine that ended or was stopped during this first run yields the 0 id.
    const RoutineId id = ref.stopped ? RoutineId{} : ref.id;
    --m_walking;
    Compact();
    return id;
}

void RoutineScheduler::BeginWait(RoutineTask& task, const WaitAwaiter& wait) {
    task.wait = wait.kind;
    task.predicate = wait.predicate;
    // A wait begun in frame 7 is turned down by IsDue until frame 8, even WaitSeconds(0).
    task.waitFrame = m_clock.frame;
    // Deadlines are absolute: 0.2 seconds asked for at game time 3.0 gives 3.2.
    if (wait.kind == WaitKind::GameSeconds) task.until = m_clock.gameTime + wait.seconds;
    if (wait.kind == WaitKind::RealSeconds) task.until = m_clock.realTime + wait.seconds;
}

void RoutineScheduler::Resume(RoutineTask& task) {
    task.wait = WaitKind::None;
    task.running = true;
    ++m_walking;  // the routine may start or stop others; keep the list as it is
    task.leaf.resume();
    --m_walking;
    // Cleared before StopTask, which destroys the coroutine only when the task is not running; a
    // stop requested from inside the routine takes effect here.
    task.running = false;
    if (task.root.IsDone()) task.stopped = true;
    if (task.stopped) StopTask(task);
    Compact();
}

bool RoutineScheduler::IsDue(const RoutineTask& task, bool endOfFrame) const {
    // Tested before the frame check, so an end-of-frame wait can finish in the frame it began.
    if (endOfFrame) return task.wait == WaitKind::EndOfFrame;
    if (task.waitFrame >= m_clock.frame) return false;
    switch (task.wait) {
        case WaitKind::NextFrame: return true;
        case WaitKind::GameSeconds: return m_clock.gameTime + kTimeTolerance >= task.until;
        case WaitKind::RealSeconds: return m_clock.realTime + kTimeTolerance >= task.until;
        case WaitKind::Until: return !task.predicate || task.predicate();
        case WaitKind::EndOfFrame:
        case WaitKind::None: return false;
    }
    return false;
}

void RoutineScheduler::ResumeFrameWaits() {
    ++m_walking;
    // Fixed up front: routines started during the pass are appended beyond count and are not
    // visited until the next one.
    const std::size_t count = m_tasks.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineTask& task = *m_tasks[i];
        if (task.stopped || task.running) continue;
        if (OwnerLost(task)) {
            StopTask(task);
            continue;
        }
        if (IsDue(task, false)) Resume(task);
    }
    --m_walking;
    Compact();
}

void RoutineScheduler::ResumeEndOfFrameWaits() {
    ++m_walking;
    // Each index is visited once, so a routine that awaits EndOfFrame in a loop advances one step
    // per pass.
    const std::size_t count = m_tasks.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineTask& task = *m_tasks[i];
        if (task.stopped || task.running) continue;
        if (OwnerLost(task)) {
            StopTask(task);
            continue;
        }
        if (IsDue(task, true)) Resume(task);
    }
    --m_walking;
    Compact();
}

// Dropping the root frame also destroys the nested routines, since each is held by the frame
// awaiting it.
void RoutineScheduler::StopTask(RoutineTask& task) {
    task.stopped = true;
    // A running routine is destroyed once it has suspended (see Resume).
    if (!task.running) task.root = Routine();
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& task : m_tasks)
        if (task->id == id && !task->stopped) StopTask(*task);
    Compact();
}

// Also sweeps up owned tasks whose owner has already been destroyed, whichever owner was passed,
// because their Ref reads as null.
void RoutineScheduler::StopAllOwnedBy(const Component* owner) {
    bool any = false;
    for (auto& task : m_tasks)
        if (task->owned && !task->stopped && (task->owner.Get() == owner || !task->owner)) {
            StopTask(*task);
            any = true;
        }
    if (any) Compact();
}

void RoutineScheduler::StopAll() {
    for (auto& task : m_tasks)
        if (!task->stopped) StopTask(*task);
    Compact();
}

void RoutineScheduler::Compact() {
    if (m_walking > 0) return;
    std::erase_if(m_tasks, [](const auto& task) { return task->stopped && !task->running; });
}

std::size_t RoutineScheduler::Count() const {
    return static_cast<std::size_t>(
        std::count_if(m_tasks.begin(), m_tasks.end(), [](const auto& task) { return !task->stopped; }));
}

RoutineScheduler::Outlook RoutineScheduler::Look() const {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    // Infinity means no timed wait of that kind. With 2.0 and 0.5 game seconds left on two tasks
    // the result is 0.5, and an overdue wait counts as 0.
    Outlook outlook{false, kNever, kNever};
    for (const auto& task : m_tasks) {
        if (task->stopped) continue;
        switch (task->wait) {
            case WaitKind::NextFrame:
            case WaitKind::EndOfFrame:
            case WaitKind::Until: outlook.everyFrame = true; break;
            case WaitKind::GameSeconds:
                outlook.gameSeconds = std::min(outlook.gameSeconds, std::max(0.0, task->until - m_clock.gameTime));
                break;
            case WaitKind::RealSeconds:
                outlook.realSeconds = std::min(outlook.realSeconds, std::max(0.0, task->until - m_clock.realTime));
                break;
            case WaitKind::None: break;
        }
    }
    return outlook;
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    return std::any_of(m_tasks.begin(), m_tasks.end(),
                       [id](const auto& task) { return task->id == id && !task->stopped; });
}

}  // namespace quodra
