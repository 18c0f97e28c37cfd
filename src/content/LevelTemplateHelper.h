// The dot waypoints of a level, in order, as positions in the level's own space (world
// units). The last line of the dot-to-dot mission runs from the last waypoint but one to
// the last, so an outline that closes ends where it began.
#pragma once

#include "platform/core/Vector.h"

#include <vector>

namespace quodra {

class LevelTemplateHelper {
public:
    explicit LevelTemplateHelper(std::vector<Vector2> waypoints) : m_waypoints(std::move(waypoints)) {}

    const std::vector<Vector2>& Waypoints() const { return m_waypoints; }

private:
    std::vector<Vector2> m_waypoints;
};

}  // namespace quodra
