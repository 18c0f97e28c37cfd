// Lets the analytics and attribution clients send what they have queued: once a frame,
// on real time (sending goes on while the game's time is scaled or stopped). With the
// shipped settings nothing is queued and each frame costs two empty checks. Put it on an
// object of the startup scene; it survives scene loads from the moment it is created.
#pragma once

#include "platform/core/Component.h"

namespace quodra {

class AnalyticsPump : public Component {
protected:
    void Awake() override;
    void Update() override;
};

}  // namespace quodra
