// Sets the frame rate and enters the first state, "menu", when its scene starts it.
#pragma once

#include "base/SingletonMB.h"

#include <string>

namespace quodra {

class BaseGameManager : public SingletonMB<BaseGameManager> {
public:
    // Configuration: frames per second set when the scene starts.
    int m_targetFramerate = 60;

    // Called on every state change; does nothing here.
    virtual void OnStateChanged(const std::string& stateId);
    // A won level raises the save manager's level by one (when there is a save manager).
    virtual void CompleteLevel(bool hasWon);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool m_subscribed = false;
};

}  // namespace quodra
