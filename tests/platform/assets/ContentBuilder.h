// Builds a collection folder for a test: writes the files (PNG pictures saved through
// Texture::SavePng, JSON documents, raw bytes), lists each with its real size and SHA-256,
// and writes catalogue.json. A file may also be listed without being written, as a remote
// file not yet downloaded; Bytes() keeps what it would hold.
#pragma once

#include "platform/assets/AssetCollection.h"
#include "platform/core/Color.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quodra::testing {

class ContentBuilder {
public:
    ContentBuilder(std::filesystem::path root, std::string collection);

    // A w x h picture of one colour, with the pixel at (0, 0) (bottom left) set to `corner`.
    void AddPicture(const std::string& guid, const std::string& name, const std::string& path, int width, int height,
                    Color fill, Color corner, std::vector<std::string> labels = {}, bool write = true);
    void AddJson(const std::string& guid, const std::string& name, const std::string& path,
                 const nlohmann::json& value, std::vector<std::string> labels = {}, bool write = true);
    void AddFile(const std::string& guid, const std::string& name, const std::string& type, const std::string& path,
                 std::vector<std::uint8_t> bytes, std::vector<std::string> labels = {}, bool write = true);

    // Writes a listed file as listed (e.g. once it is "downloaded").
    void WriteFile(const std::string& path) const;
    const std::vector<std::uint8_t>& Bytes(const std::string& path) const { return m_bytes.at(path); }

    // Writes catalogue.json and opens the collection (null if it does not open).
    std::shared_ptr<const AssetCollection> Open() const;

    const std::filesystem::path& Root() const { return m_root; }

    static std::vector<std::uint8_t> PngBytes(int width, int height, Color fill, Color corner);
    static void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
    static std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file);

private:
    std::filesystem::path m_root;
    std::string m_collection;
    nlohmann::json m_assets = nlohmann::json::array();
    std::map<std::string, std::vector<std::uint8_t>> m_bytes;
};

}  // namespace quodra::testing
