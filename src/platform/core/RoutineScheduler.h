// Runs the timed routines of one Runtime: starts them, resumes them in the frame phases
// whose waits they are in, and stops them with their owners. Owned by the Runtime.
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <memory>
#include <vector>

namespace quodra {

class Component;
class RoutineScheduler;

struct RoutineTask {
    RoutineScheduler* scheduler = nullptr;
    RoutineId id;
    Routine root;
    Routine::Handle leaf;      // the innermost routine to resume
    Ref<Component> owner;      // empty for routines without an owner
    bool owned = false;
    WaitKind wait = WaitKind::None;
    double until = 0.0;        // seconds on the game or real clock
    std::function<bool()> predicate;
    std::uint64_t waitFrame = 0;  // frame in which the wait began
    bool running = false;
    bool stopped = false;
};

class RoutineScheduler {
public:
    struct Clock {
        std::uint64_t frame = 0;
        double gameTime = 0.0;
        double realTime = 0.0;
    };

    explicit RoutineScheduler(const Clock& clock) : m_clock(clock) {}
    ~RoutineScheduler();

    // Runs the routine up to its first wait. owner may be null (runs until it ends).
    RoutineId Start(Routine routine, Component* owner);
    void Stop(RoutineId id);
    void StopAllOwnedBy(const Component* owner);
    void StopAll();

    // Frame phases: after the updates, and after drawing.
    void ResumeFrameWaits();
    void ResumeEndOfFrameWaits();

    std::size_t Count() const;
    bool IsRunning(RoutineId id) const;

    // What the waiting routines need of the frames to come: every frame (a wait for the
    // next frame, the end of a frame or a condition), or the seconds of game and of real
    // time until the soonest timed wait is due (infinity when none waits so).
    struct Outlook {
        bool everyFrame = false;
        double gameSeconds;
        double realSeconds;
    };
    Outlook Look() const;

    // The wait the innermost running routine has just begun (called by the awaitables).
    void BeginWait(RoutineTask& task, const WaitAwaiter& wait);

private:
    bool IsDue(const RoutineTask& task, bool endOfFrame) const;
    void Resume(RoutineTask& task);
    void StopTask(RoutineTask& task);
    void Compact();

    const Clock& m_clock;
    std::vector<std::unique_ptr<RoutineTask>> m_tasks;
    std::uint64_t m_lastId = 0;
    int m_walking = 0;  // >0 while a phase walks m_tasks: removal waits
};

}  // namespace quodra
