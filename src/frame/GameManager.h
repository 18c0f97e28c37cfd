// The game's own game manager: a BaseGameManager with nothing added.
#pragma once

#include "frame/BaseGameManager.h"

namespace quodra {

class GameManager : public BaseGameManager {
public:
    // The BaseGameManager service when it is a GameManager, null otherwise.
    static GameManager* Instance();
};

}  // namespace quodra
