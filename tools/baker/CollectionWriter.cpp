/*
 * Gathers assets in memory, checks them as they arrive, and then writes them out as one folder
 * with a catalogue. Add refuses a bad GUID, type or path and clashes with earlier assets, so
 * Finish can write without checking again. Finish works in a fixed order: asset files, the
 * catalogue that describes them, then removal of whatever is not listed. Everything must be added
 * before Finish, since files of an asset left out are deleted as stale.
 */
#include "CollectionWriter.h"

#include "BakeError.h"
#include "BakeFiles.h"
#include "platform/assets/Sha256.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <system_error>

namespace quodra::bake {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCatalogueFile = "catalogue.json";

// Accepts only lower-case digits, so one GUID cannot appear in two spellings and slip past the
// text comparison in Add.
bool IsGuidText(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// The game refuses anything else (platform/assets/AssetPath).
std::string PathProblem(const std::string& path) {
    if (path.empty()) return "a file has no path";
    if (path.front() == '/') return "the path '" + path + "' is absolute";
    if (path.find('\\') != std::string::npos) return "the path '" + path + "' has a backslash";
    if (path == kCatalogueFile) return "the path '" + path + "' is the catalogue's own";
    std::size_t start = 0;
    // The bound includes path.size() so that a trailing slash is caught: "a/" yields "a" and then
    // an empty segment, which is refused.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return "the path '" + path + "' has an empty, '.' or '..' segment";
        start = end + 1;
    }
    return {};
}

}  // namespace

std::string NameGuid(std::string_view name) {
    // The same name gives the same GUID on every bake. Changing the prefix would change every
    // derived GUID and break references to them.
    std::array<std::uint8_t, 32> digest = Sha256::Raw("quodra:" + std::string(name));
    // Only the upper half of the byte is replaced: 0x3c becomes 0x8c.
    digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0f) | 0x80);  // version 8: a custom, name-made UUID
    digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3f) | 0x80);  // RFC variant
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    // Uses the first 16 of the 32 digest bytes. Dashes before bytes 4, 6, 8 and 10 land at text
    // positions 8, 13, 18 and 23, where IsGuidText expects them.
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(kDigits[digest[i] >> 4]);
        text.push_back(kDigits[digest[i] & 15]);
    }
    return text;
}

CollectionWriter::CollectionWriter(std::filesystem::path folder, std::string collection)
    : m_folder(std::move(folder)), m_collection(std::move(collection)) {}

std::string CollectionWriter::Add(BakedAsset asset) {
    const fs::path catalogue = m_folder / kCatalogueFile;
    const std::string element = "asset '" + asset.name + "'";
    if (asset.guid.empty()) asset.guid = NameGuid(asset.name);
    if (!IsGuidText(asset.guid))
        throw BakeError(catalogue, element, "the GUID '" + asset.guid + "' is not lower-case 8-4-4-4-12 hex text");
    if (asset.type.empty()) throw BakeError(catalogue, element, "it has no type");
    if (asset.files.empty()) throw BakeError(catalogue, element, "it has no file");
    for (const BakedFile& file : asset.files)
        if (const std::string problem = PathProblem(file.path); !problem.empty())
            throw BakeError(catalogue, element, problem);
    // Compares with every asset added earlier; a shared path would let one asset overwrite the
    // other's file.
    for (const BakedAsset& other : m_assets) {
        if (other.guid == asset.guid)
            throw BakeError(catalogue, element, "its GUID " + asset.guid + " is also the GUID of '" + other.name + "'");
        for (const BakedFile& mine : asset.files)
            for (const BakedFile& theirs : other.files)
                if (mine.path == theirs.path)
                    throw BakeError(catalogue, element, "its file '" + mine.path + "' is also a file of '" + other.name + "'");
    }
    // Copied out first because the asset is moved away on the next line.
    const std::string guid = asset.guid;
    m_assets.push_back(std::move(asset));
    return guid;
}

std::vector<BakedAsset> CollectionWriter::TakeAssets() {
    std::vector<BakedAsset> assets = std::move(m_assets);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    m_assets.clear();
    return assets;
}

void CollectionWriter::Finish() {
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    if (ec) throw BakeError(m_folder, "folder", "it cannot be made: " + ec.message());

    // The ordered JSON type keeps keys in the order they are inserted, not alphabetically.
    nlohmann::ordered_json assets = nlohmann::ordered_json::array();
    std::set<fs::path> listed{m_folder / kCatalogueFile};
    for (const BakedAsset& asset : m_assets) {
        nlohmann::ordered_json files = nlohmann::ordered_json::array();
        for (const BakedFile& file : asset.files) {
            const fs::path target = m_folder / fs::path(file.path);
            BakeFiles::WriteIfChanged(target, file.bytes);
            // Normalised because the walk below looks up normalised paths.
            listed.insert(target.lexically_normal());
            files.push_back({{"path", file.path}, {"size", file.bytes.size()}, {"sha256", Sha256::Of(file.bytes)}});
        }
        nlohmann::ordered_json entry = {{"guid", asset.guid}, {"type", asset.type}, {"name", asset.name}};
        if (!asset.labels.empty()) entry["labels"] = asset.labels;
        entry["files"] = std::move(files);
        assets.push_back(std::move(entry));
    }
    const nlohmann::ordered_json catalogue = {{"version", 1}, {"collection", m_collection}, {"assets", std::move(assets)}};
    const std::string text = catalogue.dump(2) + "\n";
    // Written after the asset files, so a new catalogue does not name files that are still to be
    // written.
    BakeFiles::WriteIfChanged(m_folder / kCatalogueFile, text);

    // What an earlier bake left and this one no longer lists goes, and so do the folders it empties.
    std::vector<fs::path> stale;
    std::vector<fs::path> folders;
    for (auto it = fs::recursive_directory_iterator(m_folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Folders are only noted here; whether they are empty is known once the stale files are
        // gone.
        if (it->is_directory(ec)) {
            folders.push_back(it->path());
        } else if (!listed.contains(it->path().lexically_normal())) {
            stale.push_back(it->path());
        }
    }
    for (const fs::path& path : stale) fs::remove(path, ec);
    // Sorting through reverse iterators gives descending order, and a path sorts after its own
    // parent. So "a/b" is removed before "a" is tested for emptiness.
    std::sort(folders.rbegin(), folders.rend());  // deepest first
    for (const fs::path& folder : folders)
        if (fs::is_empty(folder, ec)) fs::remove(folder, ec);
}

}  // namespace quodra::bake
