/*
 * Reads a file in chunks into a byte vector or a string through one shared template, and gives
 * nothing if any step fails.
 */
#include "platform/core/WholeFile.h"

#include <cstdio>
#include <memory>

namespace quodra {
namespace {

// unique_ptr calls this only for a non-null handle, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Appends the file's bytes to out; false when it cannot be opened or read.
template <class Bytes>
bool ReadInto(const std::filesystem::path& file, Bytes& out) {
    const std::unique_ptr<std::FILE, FileCloser> handle(std::fopen(file.c_str(), "rb"));
    if (!handle) return false;
    char chunk[64 * 1024];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, handle.get())) > 0) out.insert(out.end(), chunk, chunk + got);
    // fread returns 0 both at the end and on an error; ferror tells them apart, so an empty file
    // succeeds.
    return !std::ferror(handle.get());
}

}  // namespace

std::optional<std::vector<std::uint8_t>> WholeFile::ReadBytes(const std::filesystem::path& file) {
    std::vector<std::uint8_t> bytes;
    if (!ReadInto(file, bytes)) return std::nullopt;
    return bytes;
}

std::optional<std::string> WholeFile::ReadText(const std::filesystem::path& file) {
    std::string text;
    if (!ReadInto(file, text)) return std::nullopt;
    return text;
}

}  // namespace quodra
