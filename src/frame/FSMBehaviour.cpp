/*
 * Holds at most one active state: changing exits the old one before entering the new, and null
 * leaves none.
 */
#include "frame/FSMBehaviour.h"

namespace quodra {

void FSMBehaviour::ChangeState(IState* newState) {
    if (m_currentState) m_currentState->Exit();
    m_currentState = newState;
    if (m_currentState) m_currentState->Enter();
}

void FSMBehaviour::Update() {
    if (m_currentState) m_currentState->Update();
}

}  // namespace quodra
