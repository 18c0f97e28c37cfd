#include "platform/assets/AssetCollection.h"

#include "platform/core/Log.h"

#include <cstdio>
#include <memory>

namespace quodra {
namespace {

AssetCollection::Opened Refuse(std::string error) {
    Log::Error(error);
    return {nullptr, std::move(error)};
}

}  // namespace

std::filesystem::path AssetCollection::EmbeddedRoot(const std::filesystem::path& assetsDir) {
    return assetsDir / "content";
}

AssetCollection::Opened AssetCollection::Open(const std::filesystem::path& root, const CatalogueLimits& limits) {
    namespace fs = std::filesystem;
    const fs::path named = root / kCatalogueFile;
    const AssetPath::Confined where = AssetPath::Confine(root, kCatalogueFile);
    if (!where.Ok()) return Refuse("Catalogue " + named.string() + ": " + where.error);

    std::error_code ec;
    const fs::file_status status = fs::status(where.path, ec);
    if (!fs::exists(status)) return Refuse("Catalogue " + named.string() + ": the file is missing");
    if (!fs::is_regular_file(status)) return Refuse("Catalogue " + named.string() + ": it is not a regular file");
    const std::uintmax_t size = fs::file_size(where.path, ec);
    if (ec) return Refuse("Catalogue " + named.string() + ": its size cannot be read: " + ec.message());
    if (size > limits.maxTextBytes)
        return Refuse("Catalogue " + named.string() + ": the file is " + std::to_string(size) +
                      " bytes, more than the limit of " + std::to_string(limits.maxTextBytes));

    std::string text(static_cast<std::size_t>(size), '\0');
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(where.path.c_str(), "rb"), &std::fclose);
    if (!file) return Refuse("Catalogue " + named.string() + ": it cannot be opened");
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
    if (std::ferror(file.get())) return Refuse("Catalogue " + named.string() + ": it cannot be read");

    Catalogue::Result parsed = Catalogue::Parse(text, "Catalogue " + named.string(), limits);
    if (!parsed.error.empty()) return Refuse(std::move(parsed.error));
    return {std::make_shared<const AssetCollection>(std::move(parsed.catalogue), root), {}};
}

AssetCollection::AssetCollection(Catalogue catalogue, std::filesystem::path root)
    : m_catalogue(std::move(catalogue)), m_root(std::move(root)) {}

AssetPath::Confined AssetCollection::Locate(const CatalogueFile& file) const {
    return AssetPath::Confine(m_root, file.path);
}

FileVerifier::Check AssetCollection::CheckFile(const CatalogueFile& file) const {
    const AssetPath::Confined where = Locate(file);
    if (!where.Ok()) return {FileVerifier::Outcome::Refused, where.error};
    return FileVerifier::Verify(where.path, file.size, file.sha256);
}

AssetCollection::Loaded AssetCollection::Read(const CatalogueEntry& entry) const {
    Loaded loaded;
    loaded.data.guid = entry.guid;
    loaded.data.type = entry.type;
    loaded.data.name = entry.name;
    loaded.data.collection = Kind();
    loaded.data.files.reserve(entry.files.size());
    for (const CatalogueFile& file : entry.files) {
        const AssetPath::Confined where = Locate(file);
        FileVerifier::Read read = where.Ok() ? FileVerifier::ReadVerified(where.path, file.size, file.sha256)
                                             : FileVerifier::Read{{}, {FileVerifier::Outcome::Refused, where.error}};
        if (!read.check.Valid()) {
            loaded.error = "file " + file.path + ": " + read.check.reason;
            loaded.damaged = read.check.outcome != FileVerifier::Outcome::Missing;
            loaded.data.files.clear();
            return loaded;
        }
        loaded.data.files.push_back({file.path, std::move(read.bytes)});
    }
    return loaded;
}

}  // namespace quodra
