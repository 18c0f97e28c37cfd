/*
 * Gathers assets in memory, as catalogue entries in m_assets and contents by path in m_bytes, and
 * turns them into a collection folder. AddPicture and AddJson make the bytes and pass them to
 * AddFile, which lists them and, if asked, writes them. Open() writes the catalogue from what has
 * been added so far and then opens the folder, so add the assets first.
 */
#include "ContentBuilder.h"

#include "platform/assets/FileVerifier.h"
#include "platform/assets/Sha256.h"
#include "platform/render/Texture.h"
#include "support/TempDir.h"

#include <fstream>
#include <iterator>

namespace quodra::testing {

ContentBuilder::ContentBuilder(std::filesystem::path root, std::string collection)
    : m_root(std::move(root)), m_collection(std::move(collection)) {
    std::filesystem::create_directories(m_root);
}

std::vector<std::uint8_t> ContentBuilder::PngBytes(int width, int height, Color fill, Color corner) {
    std::shared_ptr<Texture> texture = Texture::Create(width, height, fill);
    texture->SetPixel(0, 0, corner);
    // The encoder writes files only; a folder of its own keeps the scratch file apart.
    const TempDir scratch;
    const std::filesystem::path file = scratch.Path() / "picture.png";
    texture->SavePng(file);
    return ReadBytes(file);
}

void ContentBuilder::WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    // Paths such as forest/fox/white.png need their folders first, since ofstream does not create
    // them.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ContentBuilder::ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ContentBuilder::AddPicture(const std::string& guid, const std::string& name, const std::string& path, int width,
                                int height, Color fill, Color corner, std::vector<std::string> labels, bool write) {
    AddFile(guid, name, "Texture", path, PngBytes(width, height, fill, corner), std::move(labels), write);
}

void ContentBuilder::AddJson(const std::string& guid, const std::string& name, const std::string& path,
                             const nlohmann::json& value, std::vector<std::string> labels, bool write) {
    const std::string text = value.dump();
    AddFile(guid, name, "Data", path, std::vector<std::uint8_t>(text.begin(), text.end()), std::move(labels), write);
}

void ContentBuilder::AddFile(const std::string& guid, const std::string& name, const std::string& type,
                             const std::string& path, std::vector<std::uint8_t> bytes, std::vector<std::string> labels,
                             bool write) {
    // Size and hash are taken before the bytes are moved into m_bytes below; after the move they
    // would describe an empty file.
    const nlohmann::json file = {{"path", path}, {"size", bytes.size()}, {"sha256", Sha256::Of(bytes)}};
    // json::array is spelled out because braces around a single JSON value can be taken as that
    // value itself, and "files" must be a list.
    m_assets.push_back({{"guid", guid}, {"type", type}, {"name", name}, {"labels", labels}, {"files", nlohmann::json::array({file})}});
    m_bytes[path] = std::move(bytes);
    if (write) WriteFile(path);
}

// at() throws std::out_of_range for a path that was never added.
void ContentBuilder::WriteFile(const std::string& path) const { WriteBytes(m_root / path, m_bytes.at(path)); }

std::shared_ptr<const AssetCollection> ContentBuilder::Open() const {
    const nlohmann::json catalogue = {{"version", 1}, {"collection", m_collection}, {"assets", m_assets}};
    const std::string text = catalogue.dump(2);
    // Written on each call, replacing the previous catalogue, so assets added since the last
    // Open() are listed too.
    WriteBytes(m_root / AssetCollection::kCatalogueFile, std::vector<std::uint8_t>(text.begin(), text.end()));
    return AssetCollection::Open(m_root).collection;
}

}  // namespace quodra::testing
