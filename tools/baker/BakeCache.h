// What earlier bakes made, kept in a stamps folder: per unit of work (a level's pictures,
// a world's card, an animation, a sound's clip...) its baked assets and a little data,
// under the key of its inputs (a SHA-256 of every input byte and of the baker's version).
// A unit whose key has not changed is taken from here instead of being baked again. The
// content bake and the audio bake each keep their units in a folder of their own.
#pragma once

#include "CollectionWriter.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quodra::bake {

struct BakedUnit {
    std::vector<BakedAsset> assets;
    nlohmann::json data;  // whatever else the unit's user needs (e.g. waypoints)
};

// One piece of baking, cached as a whole: its key is computed from its inputs first.
// key and bake may run on any thread, at the same time as other units'.
struct BakeUnit {
    BakeUnit(std::string unitId, std::function<std::string()> unitKey, std::function<BakedUnit()> unitBake)
        : id(std::move(unitId)), key(std::move(unitKey)), bake(std::move(unitBake)) {}

    std::string id;
    std::function<std::string()> key;
    std::function<BakedUnit()> bake;

    // Set by BakeCache::Bake.
    BakedUnit result;
    bool baked = false;          // false: taken from the stamps
    std::string error;           // "<file>: <element>: <reason>" when key or bake threw
    std::exception_ptr failure;  // what they threw
};

class BakeCache {
public:
    explicit BakeCache(std::filesystem::path folder);

    // Takes each unit from the stamps when its key is unchanged, and bakes and stores
    // the others, on up to `threads` threads. A unit that fails records why; the others
    // go on.
    void Bake(std::vector<BakeUnit>& units, int threads) const;

    // Nothing when the unit was never stored, under another key, or its files are damaged.
    std::optional<BakedUnit> Load(const std::string& unit, const std::string& key) const;
    // Throws BakeError when the stamps folder cannot be written.
    void Store(const std::string& unit, const std::string& key, const BakedUnit& baked) const;
    // Forgets every unit but these (sources that were removed), and whatever else is in
    // the folder.
    void Prune(const std::set<std::string>& units) const;

private:
    std::filesystem::path UnitFolder(const std::string& unit) const;

    std::filesystem::path m_folder;
};

}  // namespace quodra::bake
