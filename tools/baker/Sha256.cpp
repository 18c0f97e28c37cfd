/*
 * Feeds bytes into an OpenSSL digest context held by State and writes the result as hex. Update
 * and Field may be chained in any number, but Hex finalises the context, so it comes last and
 * once. Of wraps that sequence for a single input, while Raw bypasses the context altogether.
 */
#include "Sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace quodra::bake {

struct Sha256::State {
    EVP_MD_CTX* context = nullptr;
};

Sha256::Sha256() : m_state(std::make_unique<State>()) {
    m_state->context = EVP_MD_CTX_new();
    if (!m_state->context || EVP_DigestInit_ex(m_state->context, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("OpenSSL cannot start a SHA-256 digest");
}

Sha256::~Sha256() { EVP_MD_CTX_free(m_state->context); }

Sha256& Sha256::Update(std::span<const std::uint8_t> bytes) {
    // An empty view may carry a null pointer; skipping it leaves the digest unchanged.
    if (!bytes.empty()) EVP_DigestUpdate(m_state->context, bytes.data(), bytes.size());
    return *this;
}

Sha256& Sha256::Update(std::string_view text) {
    if (!text.empty()) EVP_DigestUpdate(m_state->context, text.data(), text.size());
    return *this;
}

Sha256& Sha256::Field(std::string_view text) {
    // "ab" goes in as ab, 0x1f, 2, 0x1e. Changing these marks changes every key built from fields.
    Update(text);
    std::string mark = std::to_string(text.size());
    mark += '\x1e';
    return Update("\x1f").Update(mark);
}

std::string Sha256::Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_state->context, digest, &length);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0xa7 becomes "a7", so 32 bytes give 64 characters.
        text.push_back(kDigits[digest[i] >> 4]);
        text.push_back(kDigits[digest[i] & 15]);
    }
    return text;
}

std::string Sha256::Of(std::span<const std::uint8_t> bytes) { return Sha256().Update(bytes).Hex(); }

std::string Sha256::Of(std::string_view text) { return Sha256().Update(text).Hex(); }

std::array<std::uint8_t, 32> Sha256::Raw(std::string_view text) {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

}  // namespace quodra::bake
