// What earlier bakes made, kept in the stamps folder: per unit of work (a level's
// pictures, a world's card, an animation...) its baked assets and a little data, under
// the key of its inputs (the SHA-256 of every input byte and of the baker's version).
// A unit whose key has not changed is taken from here instead of being baked again.
#pragma once

#include "CollectionWriter.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quodra::bake {

struct BakedUnit {
    std::vector<BakedAsset> assets;
    nlohmann::json data;  // whatever else the unit's user needs (e.g. waypoints)
};

class BakeCache {
public:
    explicit BakeCache(std::filesystem::path folder);

    // Nothing when the unit was never stored, under another key, or its files are damaged.
    std::optional<BakedUnit> Load(const std::string& unit, const std::string& key) const;
    // Throws BakeError when the stamps folder cannot be written.
    void Store(const std::string& unit, const std::string& key, const BakedUnit& baked) const;
    // Forgets every unit but these (sources that were removed).
    void Prune(const std::set<std::string>& units) const;

private:
    std::filesystem::path UnitFolder(const std::string& unit) const;

    std::filesystem::path m_folder;
};

}  // namespace quodra::bake
