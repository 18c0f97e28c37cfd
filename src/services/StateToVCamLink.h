// Scene configuration of the camera manager: entering the state StateId (a StateIds id)
// makes VirtualCamera the live camera.
#pragma once

#include "platform/core/Ref.h"
#include "platform/vcam/VirtualCamera.h"

#include <string>

namespace quodra {

struct StateToVCamLink {
    std::string StateId;
    Ref<quodra::VirtualCamera> VirtualCamera;
};

}  // namespace quodra
