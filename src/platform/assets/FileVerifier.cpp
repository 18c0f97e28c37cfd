/*
 * Compares a file with an expected size and SHA-256 and says in words what differs. Both public
 * methods pass through CheckSize first, so a file of the wrong size is turned away before its
 * contents are read. Verify then has the file hashed and keeps only the verdict, while
 * ReadVerified loads the bytes, hashes that copy in memory and hands on the same copy.
 */
#include "platform/assets/FileVerifier.h"

#include "platform/assets/Sha256.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace quodra {
namespace {

// Ignores case. The lengths must match too, so a cut-off digest does not pass as the start of a
// full one. The casts matter because tolower is undefined for negative char values.
bool SameHex(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string Bytes(std::uint64_t count) { return std::to_string(count) + " bytes"; }

// What stands against reading the file as one of the given size, or nothing.
std::optional<FileVerifier::Check> CheckSize(const std::filesystem::path& file, std::uint64_t size) {
    namespace fs = std::filesystem;
    using Outcome = FileVerifier::Outcome;
    std::error_code ec;
    // Follows links, so a link to a regular file is judged by its target.
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status)) return FileVerifier::Check{Outcome::Missing, "the file is missing"};
    // Reading a pipe or a device could block or never end.
    if (!fs::is_regular_file(status)) return FileVerifier::Check{Outcome::NotAFile, "it is not a regular file"};
    const std::uintmax_t actual = fs::file_size(file, ec);
    // Must come before the comparison: on failure file_size returns the largest possible value,
    // which would be reported as a wrong size.
    if (ec) return FileVerifier::Check{Outcome::Unreadable, "its size cannot be read: " + ec.message()};
    if (actual != size)
        return FileVerifier::Check{Outcome::WrongSize,
                                   "the file is " + Bytes(actual) + ", the catalogue says " + Bytes(size)};
    return std::nullopt;
}

FileVerifier::Check HashCheck(const std::string& actual, std::string_view expected) {
    // An empty Check counts as valid, because Valid is its default outcome.
    if (SameHex(actual, expected)) return {};
    return {FileVerifier::Outcome::WrongHash,
            "its SHA-256 is " + actual + ", the catalogue says " + std::string(expected)};
}

}  // namespace

FileVerifier::Check FileVerifier::Verify(const std::filesystem::path& file, std::uint64_t size,
                                         std::string_view sha256) {
    if (std::optional<Check> refused = CheckSize(file, size)) return *refused;
    std::string error;
    const std::optional<std::string> actual = Sha256::OfFile(file, &error);
    if (!actual) return {Outcome::Unreadable, error};
    return HashCheck(*actual, sha256);
}

FileVerifier::Read FileVerifier::ReadVerified(const std::filesystem::path& file, std::uint64_t size,
                                              std::string_view sha256) {
    if (std::optional<Check> refused = CheckSize(file, size)) return {{}, *refused};
    File handle(std::fopen(file.c_str(), "rb"));
    if (!handle) return {{}, {Outcome::Unreadable, std::string("it cannot be opened: ") + std::strerror(errno)}};

    // The size was checked against the catalogue, whose limits bound it.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), handle.get());
    // The file can change after CheckSize. If 100 bytes were expected and only 60 arrive without a
    // read error, it shrank.
    if (got != bytes.size()) {
        if (std::ferror(handle.get()))
            return {{}, {Outcome::Unreadable, std::string("it cannot be read: ") + std::strerror(errno)}};
        return {{}, {Outcome::WrongSize, "it shrank to " + Bytes(got) + " while being read"}};
    }
    // One more read must hit the end of the file; with 100 bytes expected, a byte 101 means that
    // it grew. This also covers an expected size of 0, where the read above asks for nothing.
    if (std::fgetc(handle.get()) != EOF) return {{}, {Outcome::WrongSize, "it grew while being read"}};

    Check check = HashCheck(Sha256::Of(bytes), sha256);
    if (!check.Valid()) return {{}, std::move(check)};
    return {std::move(bytes), {}};
}

}  // namespace quodra
