/*
 * Computes SHA-256 digests through OpenSSL's EVP interface, either in steps or in one call. A
 * digest object is fed by Update and Field, which can be chained, and closed once by Hex; OfFile
 * runs such an object over a file in chunks, while the other static functions hash data already in
 * memory. The text overloads view characters as bytes and pass them on. An object reports failure
 * by throwing, and OfFile turns that exception into its error text.
 */
#include "platform/assets/Sha256.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace quodra {
namespace {

constexpr std::size_t kChunkBytes = 256 * 1024;

std::string HexText(const unsigned char* digest, unsigned int length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(static_cast<std::size_t>(length) * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        // The high half of the byte comes first: 0xa7 gives 'a' (0xa7 >> 4 is 10), then '7'.
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 0x0f];
    }
    return text;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

struct Sha256::State {
    struct Free {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> context;
};

Sha256::Sha256() : m_state(std::make_unique<State>()) {
    m_state->context.reset(EVP_MD_CTX_new());
    if (!m_state->context || EVP_DigestInit_ex(m_state->context.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
}

// Defined here because the unique_ptr can destroy State only where that type is complete.
Sha256::~Sha256() = default;

Sha256& Sha256::Update(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty() && EVP_DigestUpdate(m_state->context.get(), bytes.data(), bytes.size()) != 1)
        throw std::runtime_error("SHA-256 failed");
    return *this;
}

Sha256& Sha256::Update(std::string_view text) {
    return Update(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Sha256& Sha256::Field(std::string_view text) {
    // Field("ab") feeds the bytes ab, 0x1f, the digit 2 and 0x1e. The length counts bytes, not
    // characters, and an empty text still adds its mark.
    Update(text);
    std::string mark = std::to_string(text.size());
    mark += '\x1e';
    return Update("\x1f").Update(mark);
}

std::string Sha256::Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Finishing closes the context and nothing starts it again, so neither Update nor Hex may
    // follow.
    if (EVP_DigestFinal_ex(m_state->context.get(), digest, &length) != 1) throw std::runtime_error("SHA-256 failed");
    return HexText(digest, length);
}

std::string Sha256::Of(std::span<const std::uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    return HexText(digest, length);
}

std::string Sha256::Of(std::string_view text) {
    return Of(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::array<std::uint8_t, 32> Sha256::Raw(std::string_view text) {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) digest.fill(0);
    return digest;
}

std::optional<std::string> Sha256::OfFile(const std::filesystem::path& file, std::string* error) {
    const std::unique_ptr<std::FILE, FileCloser> handle(std::fopen(file.c_str(), "rb"));
    if (!handle) {
        if (error) *error = std::string("it cannot be opened: ") + std::strerror(errno);
        return std::nullopt;
    }
    try {
        Sha256 digest;
        std::vector<std::uint8_t> chunk(kChunkBytes);
        while (true) {
            const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), handle.get());
            digest.Update(std::span(chunk.data(), got));
            // A short read means the end or an error, which ferror below tells apart. A 512 KiB
            // file takes two full reads and a third of 0 bytes, which Update skips.
            if (got < chunk.size()) break;
        }
        if (std::ferror(handle.get())) {
            if (error) *error = std::string("it cannot be read: ") + std::strerror(errno);
            return std::nullopt;
        }
        return digest.Hex();
    } catch (const std::runtime_error& failure) {
        if (error) *error = failure.what();
        return std::nullopt;
    }
}

}  // namespace quodra
