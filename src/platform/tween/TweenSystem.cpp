#include "platform/tween/TweenSystem.h"

#include "platform/core/Runtime.h"
#include "platform/tween/TweenNode.h"

#include <algorithm>
#include <utility>

namespace quodra {
namespace {

bool Runs(const TweenNode& node) { return node.IsActive() && !node.Parent(); }

}  // namespace

TweenSystem::TweenSystem(Runtime& runtime) : m_runtime(runtime) {
    runtime.AddSystem(FramePhase::Tweens, [this] { Step(); }, this);
}

void TweenSystem::Add(std::shared_ptr<TweenNode> node) {
    node->m_system = this;
    node->m_bornFrame = m_runtime.Clock().frame;
    m_nodes.push_back(std::move(node));
}

void TweenSystem::Step() {
    const FrameClock& clock = m_runtime.Clock();
    // By index and up to the count at the start: callbacks may add tweens, which wait
    // for the next frame anyway.
    const std::size_t count = m_nodes.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenNode& node = *m_nodes[i];
        if (!Runs(node) || node.Paused() || node.BornFrame() == clock.frame) continue;
        node.Advance(node.Clock() == TweenClock::Real ? clock.unscaledDeltaTime : clock.deltaTime);
    }
    // Finished tweens are let go after the list is whole again: their callbacks'
    // captures may make or kill tweens as they are destroyed.
    std::vector<std::shared_ptr<TweenNode>> finished;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        if (Runs(*m_nodes[i]))
            m_nodes[kept++] = std::move(m_nodes[i]);
        else
            finished.push_back(std::move(m_nodes[i]));
    }
    m_nodes.resize(kept);
    for (const std::shared_ptr<TweenNode>& node : m_nodes)
        if (!node->Paused()) {
            m_runtime.KeepAwake();  // delays included: the tween will move things
            break;
        }
}

int TweenSystem::KillAll(const void* key, bool complete) {
    if (!key) return 0;
    int killed = 0;
    const std::size_t count = m_nodes.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Held: a completion callback may add tweens and move the list.
        const std::shared_ptr<TweenNode> node = m_nodes[i];
        if (Runs(*node)) killed += node->KillTarget(key, complete);
    }
    return killed;
}

int TweenSystem::Count(const void* key) const {
    int count = 0;
    for (const auto& node : m_nodes)
        if (Runs(*node)) count += node->CountTarget(key);
    return count;
}

std::size_t TweenSystem::RunningCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_nodes.begin(), m_nodes.end(), [](const auto& node) { return Runs(*node); }));
}

}  // namespace quodra
