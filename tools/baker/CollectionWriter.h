// Writes one content collection folder: each asset's files (rewritten only when their
// bytes change) and, at Finish, catalogue.json listing every asset with each file's
// size and SHA-256, in the format the game reads (platform/assets/Catalogue.h). Files
// of an earlier bake that are no longer listed are removed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::bake {

struct BakedFile {
    std::string path;  // relative to the collection folder, "/"-separated
    std::vector<std::uint8_t> bytes;
};

struct BakedAsset {
    std::string guid;  // NameGuid(name) unless fixed
    std::string type;  // "Texture", "LevelContent", "Skeleton", ...
    std::string name;  // e.g. "farm/cow/color"
    std::vector<std::string> labels;
    std::vector<BakedFile> files;
};

// A stable GUID text (lower-case 8-4-4-4-12) derived from an asset name.
std::string NameGuid(std::string_view name);

class CollectionWriter {
public:
    CollectionWriter(std::filesystem::path folder, std::string collection);  // "embedded" or "remote"

    // Returns the asset's GUID. Two assets with one GUID, or one path, are refused.
    std::string Add(BakedAsset asset);
    void Finish();

    // The assets added so far, in order; taking them empties the writer (a writer used
    // only to collect what one step bakes, e.g. an animation kept between bakes).
    const std::vector<BakedAsset>& Assets() const { return m_assets; }
    std::vector<BakedAsset> TakeAssets();

    const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
    std::string m_collection;
    std::vector<BakedAsset> m_assets;
};

}  // namespace quodra::bake
