// Records the app's launch once, at the end of the first frame its scene runs, so that
// the save manager's version check (in its Start) has already happened, then applies the
// stored music, sound and haptics switches to the services. Part of the startup scene
// until the start-up sequence takes over these steps.
#pragma once

#include "platform/core/Component.h"

namespace quodra {

class LaunchTracker : public Component {
protected:
    void Start() override;

private:
    Routine TrackAtEndOfFrame();
};

}  // namespace quodra
