// One effect the ParticleManager can make, as the scene configures it: the id callers
// ask for (it must also be listed in ParticleIds) and the template that builds it.
#pragma once

#include "platform/core/Template.h"

#include <string>

namespace quodra {

struct ParticleData {
    // One of the ParticleIds.
    std::string Id;
    // Builds an object whose root carries a ParticleSystem (see ParticleTemplate::Load).
    quodra::Template Template;
};

}  // namespace quodra
