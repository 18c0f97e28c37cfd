/*
 * Keeps one small text file per sound, holding its key on the first line. Record replaces it,
 * Fresh compares it and Forget removes it.
 */
#include "audio/AudioStamp.h"

#include "BakeError.h"


#include <fstream>
#include <sstream>
#include <system_error>

namespace quodra::bake {


bool AudioStamp::Fresh(const std::string& id, const std::string& key, const std::filesystem::path& output) const {
    std::error_code error;
    if (!std::filesystem::is_regular_file(output, error)) return false;
    std::ifstream in(File(id));
    std::string recorded;
    // A missing, empty or differing stamp all count as stale, so doubt leads to a new render.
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
