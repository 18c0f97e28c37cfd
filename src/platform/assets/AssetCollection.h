// One collection of content: a catalogue and the folder its paths are relative to. The
// embedded collection ships with the game in <assets>/content/; the remote one lives in
// the download cache. The catalogue is <folder>/catalogue.json. Immutable once made, so
// worker threads share it freely.
#pragma once

#include "platform/assets/AssetData.h"
#include "platform/assets/AssetPath.h"
#include "platform/assets/Catalogue.h"
#include "platform/assets/FileVerifier.h"

#include <filesystem>
#include <memory>
#include <string>

namespace quodra {

class AssetCollection {
public:
    static constexpr const char* kCatalogueFile = "catalogue.json";

    struct Opened {
        std::shared_ptr<const AssetCollection> collection;  // null on failure
        std::string error;                                  // names the file and the reason
    };

    struct Loaded {
        AssetData data;     // the files, when every one is valid
        std::string error;  // "file <path>: <reason>" for the first one that is not
        bool damaged = false;  // a file is there but not what the catalogue lists

        bool Ok() const { return error.empty(); }
    };

    // The folder of the embedded collection below the game's assets folder.
    static std::filesystem::path EmbeddedRoot(const std::filesystem::path& assetsDir);

    // Reads and checks <root>/catalogue.json (its size is checked before it is read; a
    // catalogue that is a symbolic link is refused, not followed). On failure one error
    // line is logged and the result says why.
    static Opened Open(const std::filesystem::path& root, const CatalogueLimits& limits = {});

    AssetCollection(Catalogue catalogue, std::filesystem::path root);

    const Catalogue& GetCatalogue() const { return m_catalogue; }
    const std::filesystem::path& Root() const { return m_root; }
    // "embedded" or "remote", as the catalogue says.
    const std::string& Kind() const { return m_catalogue.Collection(); }

    // Where a file lies, confined to the root.
    AssetPath::Confined Locate(const CatalogueFile& file) const;
    // Whether the file is there and exactly as listed (size, then SHA-256).
    FileVerifier::Check CheckFile(const CatalogueFile& file) const;
    // Reads every file of the entry; each is verified before it is kept.
    Loaded Read(const CatalogueEntry& entry) const;

private:
    Catalogue m_catalogue;
    std::filesystem::path m_root;
};

}  // namespace quodra
