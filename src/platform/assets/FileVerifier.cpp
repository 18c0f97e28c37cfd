#include "platform/assets/FileVerifier.h"

#include <openssl/evp.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace quodra {
namespace {

constexpr std::size_t kChunkBytes = 256 * 1024;

std::string Hex(const unsigned char* digest, unsigned int length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(static_cast<std::size_t>(length) * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 0x0f];
    }
    return text;
}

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

struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string Bytes(std::uint64_t count) { return std::to_string(count) + " bytes"; }

// What stands against reading the file as one of the given size, or nothing.
std::optional<FileVerifier::Check> CheckSize(const std::filesystem::path& file, std::uint64_t size) {
    namespace fs = std::filesystem;
    using Outcome = FileVerifier::Outcome;
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status)) return FileVerifier::Check{Outcome::Missing, "the file is missing"};
    // Reading a pipe or a device could block or never end.
    if (!fs::is_regular_file(status)) return FileVerifier::Check{Outcome::NotAFile, "it is not a regular file"};
    const std::uintmax_t actual = fs::file_size(file, ec);
    if (ec) return FileVerifier::Check{Outcome::Unreadable, "its size cannot be read: " + ec.message()};
    if (actual != size)
        return FileVerifier::Check{Outcome::WrongSize,
                                   "the file is " + Bytes(actual) + ", the catalogue says " + Bytes(size)};
    return std::nullopt;
}

FileVerifier::Check HashCheck(const std::string& actual, std::string_view expected) {
    if (SameHex(actual, expected)) return {};
    return {FileVerifier::Outcome::WrongHash,
            "its SHA-256 is " + actual + ", the catalogue says " + std::string(expected)};
}

}  // namespace

std::string FileVerifier::Sha256(std::span<const std::uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    return Hex(digest, length);
}

std::string FileVerifier::Sha256(std::string_view text) {
    return Sha256(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<std::string> FileVerifier::Sha256OfFile(const std::filesystem::path& file, std::string* error) {
    File handle(std::fopen(file.c_str(), "rb"));
    if (!handle) {
        if (error) *error = std::string("it cannot be opened: ") + std::strerror(errno);
        return std::nullopt;
    }
    std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        if (error) *error = "SHA-256 is not available";
        return std::nullopt;
    }
    std::vector<unsigned char> chunk(kChunkBytes);
    while (true) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), handle.get());
        if (got > 0 && EVP_DigestUpdate(context.get(), chunk.data(), got) != 1) {
            if (error) *error = "SHA-256 failed";
            return std::nullopt;
        }
        if (got < chunk.size()) break;
    }
    if (std::ferror(handle.get())) {
        if (error) *error = std::string("it cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        if (error) *error = "SHA-256 failed";
        return std::nullopt;
    }
    return Hex(digest, length);
}

FileVerifier::Check FileVerifier::Verify(const std::filesystem::path& file, std::uint64_t size,
                                         std::string_view sha256) {
    if (std::optional<Check> refused = CheckSize(file, size)) return *refused;
    std::string error;
    const std::optional<std::string> actual = Sha256OfFile(file, &error);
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
    if (got != bytes.size()) {
        if (std::ferror(handle.get()))
            return {{}, {Outcome::Unreadable, std::string("it cannot be read: ") + std::strerror(errno)}};
        return {{}, {Outcome::WrongSize, "it shrank to " + Bytes(got) + " while being read"}};
    }
    if (std::fgetc(handle.get()) != EOF) return {{}, {Outcome::WrongSize, "it grew while being read"}};

    Check check = HashCheck(Sha256(bytes), sha256);
    if (!check.Valid()) return {{}, std::move(check)};
    return {std::move(bytes), {}};
}

}  // namespace quodra
