// SHA-256 digests (OpenSSL) as lower-case hex text: the catalogue's file checksums and
// the keys of the bake stamps.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace quodra::bake {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    Sha256& Update(std::span<const std::uint8_t> bytes);
    Sha256& Update(std::string_view text);
    // A text field followed by its length, so that ("ab", "c") and ("a", "bc") differ.
    Sha256& Field(std::string_view text);
    std::string Hex();  // ends the digest

    static std::string Of(std::span<const std::uint8_t> bytes);
    static std::string Of(std::string_view text);
    // The 32 raw bytes of the digest of text.
    static std::array<std::uint8_t, 32> Raw(std::string_view text);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace quodra::bake
