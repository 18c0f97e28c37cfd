#include "audio/AudioStamp.h"

#include "BakeError.h"

#include <openssl/evp.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace quodra::bake {

std::string AudioStamp::Sha256(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw BakeError("SHA-256", "digest", "OpenSSL cannot compute it");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

bool AudioStamp::Fresh(const std::string& id, const std::string& key, const std::filesystem::path& output) const {
    std::error_code error;
    if (!std::filesystem::is_regular_file(output, error)) return false;
    std::ifstream in(File(id));
    std::string recorded;
    return in && std::getline(in, recorded) && recorded == key;
}

void AudioStamp::Record(const std::string& id, const std::string& key) const {
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    std::ofstream out(File(id), std::ios::trunc);
    out << key << '\n';
    if (!out) throw BakeError(File(id), "stamp", "cannot be written");
}

void AudioStamp::Forget(const std::string& id) const {
    std::error_code error;
    std::filesystem::remove(File(id), error);
}

}  // namespace quodra::bake
