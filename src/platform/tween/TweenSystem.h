// The tweens of one Runtime: every tween that runs by itself (not inside a timeline),
// advanced once a frame in FramePhase::Tweens by the frame's delta of its clock. A module
// of its runtime, installed there the first time a tween needs it.
//
// A tween made during a frame first advances in the next one, so it lasts its full
// duration from the game time at which it was made.
#pragma once

#include "platform/core/Runtime.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace quodra {

class TweenNode;

class TweenSystem {
public:
    explicit TweenSystem(Runtime& runtime);
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // The runtime's tween system, installed on first use.
    static TweenSystem& For(Runtime& runtime) { return runtime.FindOrInstall<TweenSystem>(); }

    void Add(std::shared_ptr<TweenNode> node);
    // One frame: advances the running tweens, then lets go of the finished ones.
    void Step();

    // Tweens on the target with this key, including those inside timelines.
    int KillAll(const void* key, bool complete);
    int Count(const void* key) const;
    // Running tweens that run by themselves (a timeline counts once).
    std::size_t RunningCount() const;

    Runtime& GetRuntime() const { return m_runtime; }

private:
    Runtime& m_runtime;
    std::vector<std::shared_ptr<TweenNode>> m_nodes;
};

}  // namespace quodra
