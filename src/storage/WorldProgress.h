// The completed levels of one world, in completion order and without duplicates. Kept
// inside GameProgress, whose JSON text holds it as
// {"m_worldID":"w1","m_levelIDs":["l1","l2"]}.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quodra {

class WorldProgress {
public:
    explicit WorldProgress(std::string worldID);
    // As read back from storage.
    WorldProgress(std::string worldID, std::vector<std::string> levelIDs);

    bool HasCompletedLevel(std::string_view levelID) const;
    // Appends the level unless it is already recorded.
    void MarkLevelAsComplete(const std::string& levelID);

    const std::string& WorldID() const { return m_worldID; }
    std::vector<std::string> LevelIDs() const { return m_levelIDs; }

private:
    std::string m_worldID;
    std::vector<std::string> m_levelIDs;
};

}  // namespace quodra
