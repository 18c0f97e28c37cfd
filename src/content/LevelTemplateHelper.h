// The dot waypoints of a level, in order, as positions in the level's own space (world
// units). The last line of the dot-to-dot mission runs from the last waypoint but one to
// the last, so an outline that closes ends where it began.
#pragma once

#include "platform/core/Vector.h"

#include <cstddef>
#include <vector>

namespace quodra {

class LevelTemplateHelper {
public:
    explicit LevelTemplateHelper(std::vector<Vector2> waypoints) : m_waypoints(std::move(waypoints)) {}

    const std::vector<Vector2>& Waypoints() const { return m_waypoints; }

    // The waypoints as positions in the level's space (z 0), in order.
    std::vector<Vector3> GetChildren() const { return {m_waypoints.begin(), m_waypoints.end()}; }
    // Waypoint i; i must be below the waypoint count.
    Vector3 GetWaypoint(int i) const { return m_waypoints.at(static_cast<std::size_t>(i)); }
    // The waypoint after i on the closed outline: i + 1, or 0 after the last one.
    int GetNextIndex(int i) const { return i < static_cast<int>(m_waypoints.size()) - 1 ? i + 1 : 0; }

private:
    std::vector<Vector2> m_waypoints;
};

}  // namespace quodra
