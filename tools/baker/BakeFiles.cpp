/*
 * Reads whole files, turning a failed read into a BakeError, and replaces outputs only when their
 * content differs. The text overload of WriteIfChanged passes its bytes to the binary one, so both
 * share the same comparison, temporary file and rename.
 */
#include "BakeFiles.h"

#include "BakeError.h"
#include "platform/core/WholeFile.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <system_error>

namespace quodra::bake {

namespace fs = std::filesystem;

std::string BakeFiles::ReadText(const fs::path& file, const std::string& element) {
    std::optional<std::string> text = WholeFile::ReadText(file);
    if (!text) throw BakeError(file, element, "it cannot be opened");
    return std::move(*text);
}

std::vector<std::uint8_t> BakeFiles::ReadBytes(const fs::path& file, const std::string& element) {
    std::optional<std::vector<std::uint8_t>> bytes = WholeFile::ReadBytes(file);
    if (!bytes) throw BakeError(file, element, "it cannot be opened");
    return std::move(*bytes);
}

bool BakeFiles::WriteIfChanged(const fs::path& file, std::span<const std::uint8_t> bytes, const std::string& element) {
    std::error_code ec;
    // Sizes are compared first, so the old file is read only when they agree.
    if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == bytes.size()) {
        const std::optional<std::vector<std::uint8_t>> old = WholeFile::ReadBytes(file);
        if (old && std::equal(old->begin(), old->end(), bytes.begin(), bytes.end())) return false;
    }
    // The error code is not checked here: without the folder the stream cannot open, and the test
    // after the write throws.
    fs::create_directories(file.parent_path(), ec);
    const fs::path temporary = file.string() + ".tmp";
    {
        // The inner block closes the stream before the rename. The temporary sits in the target's
        // folder, which keeps the rename within one file system.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw BakeError(file, element, "it cannot be written");
    }
    fs::rename(temporary, file, ec);
    if (ec) throw BakeError(file, element, "it cannot be written: " + ec.message());
    return true;
}

bool BakeFiles::WriteIfChanged(const fs::path& file, std::string_view text, const std::string& element) {
    return WriteIfChanged(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), element);
}

}  // namespace quodra::bake
