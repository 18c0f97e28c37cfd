// A mission of the game stage as the sequencer drives it: started on the level being
// played, and reset when the level is left or replayed. The scratch colouring mission and
// the jigsaw mission take this shape; the dot-to-dot mission, which also takes the world's
// tint, is called by its own type.
#pragma once

#include "content/GameInfo.h"
#include "platform/core/Component.h"

namespace quodra {

class IMission : public Component {
public:
    // Starts the mission on game's level; game outlives the call only as a copy.
    virtual void StartMission(const GameInfo& game) = 0;
    // Stops everything the mission started and clears its pictures.
    virtual void Reset() = 0;
};

}  // namespace quodra
