/*
 * Keeps a world's completed levels in a vector that is searched linearly; marking looks the level
 * up first, so a replayed level keeps its first position.
 */
#include "storage/WorldProgress.h"

#include <algorithm>

namespace quodra {

WorldProgress::WorldProgress(std::string worldID) : m_worldID(std::move(worldID)) {}

// The list is taken as given; duplicates in it are not removed.
WorldProgress::WorldProgress(std::string worldID, std::vector<std::string> levelIDs)
    : m_worldID(std::move(worldID)), m_levelIDs(std::move(levelIDs)) {}

bool WorldProgress::HasCompletedLevel(std::string_view levelID) const {
    return std::find(m_levelIDs.begin(), m_levelIDs.end(), levelID) != m_levelIDs.end();
}

void WorldProgress::MarkLevelAsComplete(const std::string& levelID) {
    if (!HasCompletedLevel(levelID)) m_levelIDs.push_back(levelID);
}

}  // namespace quodra
