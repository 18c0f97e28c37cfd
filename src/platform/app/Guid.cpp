/*
 * Builds identifiers from two 64-bit draws of one generator shared by the whole process. Only the
 * draws happen under its mutex; stamping the fixed bits and writing the hex text work on local
 * data.
 */
#include "platform/app/Guid.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <random>

namespace quodra {
namespace {

struct Generator {
    Generator() {
        // One draw of random_device is 32 bits; the generator's state deserves more.
        std::random_device entropy;
        std::array<std::uint32_t, 8> seed{};
        for (std::uint32_t& word : seed) word = entropy();
        std::seed_seq sequence(seed.begin(), seed.end());
        engine.seed(sequence);
    }
    std::mutex mutex;
    std::mt19937_64 engine;
};

}  // namespace

std::string Guid::New() {
    static Generator generator;
    std::array<std::uint8_t, 16> bytes{};
    {
        const std::lock_guard lock(generator.mutex);
        const std::uint64_t high = generator.engine();
        const std::uint64_t low = generator.engine();
        for (int i = 0; i < 8; ++i) {
            // Most significant byte first: i = 0 shifts by 56 and takes the top byte, i = 7 shifts
            // by 0 and takes the lowest.
            bytes[i] = static_cast<std::uint8_t>(high >> (56 - 8 * i));
            bytes[8 + i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
        }
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A dash before bytes 4, 6, 8 and 10 gives groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace quodra
