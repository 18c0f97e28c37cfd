/*
 * Starts the game's state flow and listens to its changes until destroyed; without a state manager
 * only the frame rate is set.
 */
#include "frame/BaseGameManager.h"

#include "frame/StateManager.h"
#include "platform/core/Application.h"
#include "storage/SaveManager.h"

namespace quodra {

void BaseGameManager::Start() {
    Application::SetTargetFrameRate(m_targetFramerate);
    StateManager* states = StateManager::Instance();
    if (!states) return;
    // Subscribed before entering "menu", so that a derived class's handler can hear that first
    // change too.
    states->OnStateChanged.Subscribe(this, &BaseGameManager::OnStateChanged);
    m_subscribed = true;
    states->ChangeState("menu");
}

void BaseGameManager::OnStateChanged(const std::string&) {}

void BaseGameManager::CompleteLevel(bool hasWon) {
    if (!hasWon) return;
    if (SaveManager* save = SaveManager::Instance()) save->GoToNextLevel();
}

// Unsubscribes only if Start got as far as subscribing.
void BaseGameManager::OnDestroy() {
    // The state manager may outlive this object; it must not call into freed memory.
    if (StateManager* states = StateManager::Instance(); states && m_subscribed)
        states->OnStateChanged.Unsubscribe(this, &BaseGameManager::OnStateChanged);
}

}  // namespace quodra
