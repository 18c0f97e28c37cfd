#include "frame/StateManager.h"

#include "platform/core/Log.h"

#include <utility>

namespace quodra {

void StateManager::Awake() {
    SingletonMB<StateManager>::Awake();
    m_ids = IdList::Load<StateIds>();
}

void StateManager::ChangeState(const std::optional<std::string>& stateId) {
    if (!m_ids) {
        // Without the list no id can be checked; refusing keeps the state valid.
        Log::Error("[StateManager] No StateIds loaded, cannot change state to : " + stateId.value_or(""));
        return;
    }
    if (!m_ids->Exists(stateId)) {
        Log::Error("[StateManager] Unknown State Id : " + stateId.value_or(""));
        return;
    }
    // Copy first: stateId may be m_previousState itself (a rollback), and a subscriber
    // may change the state again during the raise.
    const std::string entered = *stateId;
    m_previousState = std::exchange(m_currentState, entered);
    OnStateChanged.Raise(entered);
}

void StateManager::RollbackState() { ChangeState(m_previousState); }

}  // namespace quodra
