// What the audio bake remembers between runs: per sound, the key of the inputs its clip
// was made from (a SHA-256 of the score, the sound's entry, the SoundFont's size and
// modification time and the baker's audio version). A clip whose key is unchanged, and
// whose file is still there, is not rendered again.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quodra::bake {

class AudioStamp {
public:
    explicit AudioStamp(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    // Whether output was made from inputs with this key.
    bool Fresh(const std::string& id, const std::string& key, const std::filesystem::path& output) const;
    // Remembers that output now holds what key's inputs give.
    void Record(const std::string& id, const std::string& key) const;
    void Forget(const std::string& id) const;

private:
    std::filesystem::path File(const std::string& id) const { return m_folder / (id + ".stamp"); }

    std::filesystem::path m_folder;
};

}  // namespace quodra::bake
