// The list of content assets of one collection (the embedded one shipped with the game,
// or the remote one downloaded into the cache), read from catalogue.json.
//
// Format:
//   {
//     "version": 1,
//     "collection": "embedded" | "remote",
//     "assets": [
//       {
//         "guid": "3f2a9c1e-....",          // stable identifier, 36-character GUID text
//         "type": "LevelContent",           // what the content system makes of it
//         "name": "forest/fox",             // for messages
//         "labels": ["preload"],            // optional
//         "files": [
//           {"path": "forest/fox/colored.png", "size": 123456, "sha256": "<64 hex>"}
//         ]
//       }
//     ]
//   }
// File paths are relative to the collection's folder, with "/" separators; Parse refuses
// absolute paths, "..", empty segments and backslashes, duplicate GUIDs, sizes above
// the limits, and any malformed field, naming the asset and the reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

struct CatalogueFile {
    std::string path;      // relative, "/"-separated, checked
    std::uint64_t size = 0;  // bytes
    std::string sha256;    // 64 lower-case hex digits

    bool operator==(const CatalogueFile&) const = default;
};

struct CatalogueEntry {
    std::string guid;
    std::string type;
    std::string name;
    std::vector<std::string> labels;
    std::vector<CatalogueFile> files;

    bool HasLabel(std::string_view label) const;
    bool operator==(const CatalogueEntry&) const = default;
};

struct CatalogueLimits {
    std::uint64_t maxTextBytes = 8u << 20;      // the catalogue file itself
    std::size_t maxAssets = 20000;
    std::size_t maxFilesPerAsset = 64;
    std::uint64_t maxFileBytes = 256ull << 20;  // one file
};

class Catalogue {
public:
    struct Result;
    // Parses and checks a catalogue text. name stands for the file in messages.
    static Result Parse(std::string_view text, std::string_view name, const CatalogueLimits& limits = {});

    const std::string& Collection() const { return m_collection; }
    const std::vector<CatalogueEntry>& Entries() const { return m_entries; }
    const CatalogueEntry* Find(std::string_view guid) const;
    std::vector<const CatalogueEntry*> WithLabel(std::string_view label) const;
    // The same collection and the same entries, field for field.
    bool operator==(const Catalogue&) const = default;

private:
    std::string m_collection;
    std::vector<CatalogueEntry> m_entries;
};

struct Catalogue::Result {
    Catalogue catalogue;
    std::string error;  // empty when the text is a valid catalogue
};

}  // namespace quodra
