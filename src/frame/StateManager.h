// The one global game state: a string id from the StateIds list. Subscribers of
// OnStateChanged (the view manager, the camera manager) follow every change.
#pragma once

#include "frame/IdList.h"
#include "base/SingletonMB.h"
#include "platform/core/Event.h"

#include <memory>
#include <optional>
#include <string>

namespace quodra {

class StateManager : public SingletonMB<StateManager> {
public:
    // Raised after a change, with the id just entered (CurrentState already holds it).
    Event<const std::string&> OnStateChanged;

    // Enters stateId if the StateIds list has it (entering the current state again
    // counts as a change); otherwise logs an error and changes nothing.
    void ChangeState(const std::optional<std::string>& stateId);
    // Goes back to the state before the last change.
    void RollbackState();

    // Null until the first change.
    const std::optional<std::string>& CurrentState() const { return m_currentState; }
    const std::optional<std::string>& PreviousState() const { return m_previousState; }

protected:
    void Awake() override;

private:
    std::shared_ptr<StateIds> m_ids;
    std::optional<std::string> m_currentState;
    std::optional<std::string> m_previousState;
};

}  // namespace quodra
