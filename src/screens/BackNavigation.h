// The back key (Escape on desktops, the back button on phones) as a tap on the back button
// of what is showing: the parental gate closes as a tap beside it closes it, the address
// popup of the settings closes, the game goes to its level grid (once its back button
// shows: not in the first level), the grid and the settings go home. On the home screen it
// does nothing: the game never quits from there.
#pragma once

#include "platform/core/Component.h"

namespace quodra {

class BackNavigation : public Component {
public:
    // One step back, as for a press of the key; false when there is nothing to go back
    // from (the home screen, or a screen still coming or going).
    bool GoBack();

protected:
    void Update() override;
};

}  // namespace quodra
