// A fresh folder under the system's temporary folder, removed with its contents.
#pragma once

#include <filesystem>
#include <string_view>

namespace quodra::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // Writes text to a file below the folder (creating subfolders) and returns its path.
    std::filesystem::path Write(std::string_view relative, std::string_view text) const;

private:
    std::filesystem::path m_path;
};

}  // namespace quodra::testing
