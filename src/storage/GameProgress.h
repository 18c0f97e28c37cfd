// The player's progress: for each world in which a level was completed, the completed
// levels. Stored as compact JSON text, members by their field names in declaration order:
//   {"m_worldProgressions":[{"m_worldID":"w1","m_levelIDs":["l1","l2"]}]}
// Worlds appear in the order their first level was completed; world ids are unique.
#pragma once

#include "storage/WorldProgress.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

class GameProgress {
public:
    // Longest stored text read as a record, in bytes: far beyond any real number of worlds
    // and levels (50 worlds of 50 levels take 52 KB), so that a record of absurd size is
    // refused before it is parsed.
    static constexpr std::size_t kMaxTextBytes = 1 << 20;

    bool HasCompletedLevel(std::string_view worldID, std::string_view levelID) const;
    // Adds a world entry at the end when the world has none yet, then the level to it.
    void MarkLevelAsComplete(const std::string& worldID, const std::string& levelID);

    std::vector<WorldProgress> WorldProgressions() const { return m_worldProgressions; }

private:
    WorldProgress* Find(std::string_view worldID);
    const WorldProgress* Find(std::string_view worldID) const;

    std::vector<WorldProgress> m_worldProgressions;

    // The stored text, found by argument-dependent lookup (PrefStorage, FileStorage).
    // Members that are absent or null read as empty; unknown members are ignored.
    friend std::string ToJson(const GameProgress& progress);
    // Throws std::invalid_argument naming the offset or the member when the text is not
    // this record, or its size when it is longer than kMaxTextBytes (not parsed at all).
    friend void FromJson(std::string_view text, GameProgress& progress);
};

}  // namespace quodra
