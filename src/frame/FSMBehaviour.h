// A small state machine component: the current state is updated every frame.
// States are owned by the caller and must outlive their time as current state.
#pragma once

#include "frame/IState.h"
#include "platform/core/Component.h"

namespace quodra {

class FSMBehaviour : public Component {
public:
    // Exits the current state (if any), then enters newState.
    virtual void ChangeState(IState* newState);
    IState* CurrentState() const { return m_currentState; }

protected:
    void Update() override;

    IState* m_currentState = nullptr;
};

}  // namespace quodra
