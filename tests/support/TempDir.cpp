/*
 * Makes a uniquely named folder on construction and removes it on destruction, so tests can write
 * files without meeting each other's.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace quodra::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quodra-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TempDir::Write(std::string_view relative, std::string_view text) const {
    const std::filesystem::path path = m_path / relative;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace quodra::testing
