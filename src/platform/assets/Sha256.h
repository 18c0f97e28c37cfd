// SHA-256 digests (OpenSSL) as 64 lower-case hex digits: the catalogue's file checksums,
// written by the content baker and checked by FileVerifier, and the keys of the baker's
// stamps. One digest object is for one thread at a time; the static functions are
// thread-safe and never throw.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quodra {

class Sha256 {
public:
    // Throws std::runtime_error when OpenSSL cannot start a digest (as Update and Hex do
    // when it fails).
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    Sha256& Update(std::span<const std::uint8_t> bytes);
    Sha256& Update(std::string_view text);
    // A text followed by its length, so that the fields ("ab", "c") and ("a", "bc") differ.
    Sha256& Field(std::string_view text);
    std::string Hex();  // ends the digest

    // Empty when OpenSSL fails.
    static std::string Of(std::span<const std::uint8_t> bytes);
    static std::string Of(std::string_view text);
    // The 32 raw bytes of the digest of text (all zero when OpenSSL fails).
    static std::array<std::uint8_t, 32> Raw(std::string_view text);
    // The file's digest, read in pieces; nothing (and the reason in error) when it cannot
    // be read.
    static std::optional<std::string> OfFile(const std::filesystem::path& file, std::string* error = nullptr);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace quodra
