/*
 * Keeps a made-up content collection in two containers: a list of entries in the order they were
 * added, and a map from path to bytes. The catalogue text, the label queries and the copy on disk
 * are worked out from these on each call, so files must be added before a result is asked for.
 * Sizes and hashes come from the stored bytes, which keeps the catalogue in step with the content.
 */
#include "RemoteFixture.h"

#include "platform/assets/FileVerifier.h"
#include "platform/assets/Sha256.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace quodra::testing {

std::string RemoteFixture::MadeUpBytes(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    // The shifts below would keep a zero state at zero for ever, so the + 1 gives seed 0 a state
    // of 1.
    std::uint32_t state = seed * 2654435761u + 1u;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state & 0xff);
    }
    return bytes;
}

void RemoteFixture::AddFile(const std::string& path, std::size_t size, std::vector<std::string> labels) {
    // The entry's own number is the seed, so the same calls in the same order give the same bytes
    // on each run.
    AddFile(path, MadeUpBytes(size, static_cast<std::uint32_t>(m_entries.size() + 1)), std::move(labels));
}

void RemoteFixture::AddFile(const std::string& path, std::string bytes, std::vector<std::string> labels) {
    char guid[37];
    // The third entry gets 00000000-0000-4000-8000-000000000003: 24 characters of prefix, 12
    // digits and the terminator fill the 37 bytes.
    std::snprintf(guid, sizeof guid, "00000000-0000-4000-8000-%012zu", m_entries.size() + 1);
    m_entries.push_back({guid, path, std::move(labels)});
    m_files[path] = std::move(bytes);
}

std::string RemoteFixture::CatalogueText() const {
    nlohmann::json assets = nlohmann::json::array();
    for (const Entry& entry : m_entries) {
        const std::string& bytes = m_files.at(entry.path);
        assets.push_back(
            {{"guid", entry.guid},
             {"type", "Data"},
             {"name", "asset " + entry.path},
             {"labels", entry.labels},
             {"files", {{{"path", entry.path}, {"size", bytes.size()}, {"sha256", Sha256::Of(bytes)}}}}});
    }
    return nlohmann::json{{"version", 1}, {"collection", "remote"}, {"assets", assets}}.dump(2);
}

std::vector<std::string> RemoteFixture::PathsWithLabel(const std::string& label) const {
    std::vector<std::string> paths;
    for (const Entry& entry : m_entries)
        if (std::find(entry.labels.begin(), entry.labels.end(), label) != entry.labels.end())
            paths.push_back(entry.path);
    return paths;
}

std::uint64_t RemoteFixture::BytesWithLabel(const std::string& label) const {
    std::uint64_t total = 0;
    for (const std::string& path : PathsWithLabel(label)) total += m_files.at(path).size();
    return total;
}

void RemoteFixture::WriteTo(const std::filesystem::path& folder) const {
    auto write = [](const std::filesystem::path& file, const std::string& bytes) {
        // Opening a stream does not create folders, so nested paths need theirs made first.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    write(folder / "catalogue.json", CatalogueText());
    for (const auto& [path, bytes] : m_files) write(folder / path, bytes);
}

}  // namespace quodra::testing
