// A remote content collection made in memory for the download tests and benchmark: one
// asset per file, made-up bytes, the catalogue text that lists them, and a copy on disk
// for a static web server.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quodra::testing {

class RemoteFixture {
public:
    // Adds an asset with one file of `size` bytes (seeded, so every file differs).
    void AddFile(const std::string& path, std::size_t size, std::vector<std::string> labels = {"preload"});
    void AddFile(const std::string& path, std::string bytes, std::vector<std::string> labels);

    std::string CatalogueText() const;
    const std::map<std::string, std::string>& Files() const { return m_files; }
    const std::string& Bytes(const std::string& path) const { return m_files.at(path); }
    std::vector<std::string> PathsWithLabel(const std::string& label) const;
    std::uint64_t BytesWithLabel(const std::string& label) const;

    // catalogue.json and every file, below folder.
    void WriteTo(const std::filesystem::path& folder) const;

    static std::string MadeUpBytes(std::size_t size, std::uint32_t seed);

private:
    struct Entry {
        std::string guid;
        std::string path;
        std::vector<std::string> labels;
    };
    std::vector<Entry> m_entries;
    std::map<std::string, std::string> m_files;
};

}  // namespace quodra::testing
