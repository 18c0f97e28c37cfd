// The game's sounds as authored in content/sounds/sounds.json: for each sound id, how the
// sound manager plays it (group, volume, voices, loop) and the score its clip is baked from.
//
// Format:
//   {"sounds": [
//     {"id": "fx_click",               unique, [A-Za-z0-9_]+
//      "group": "Effects",             "Music", "Effects" or "Voices"
//      "volume": 1.0,                  optional, linear 0-1 (default 1)
//      "voices": 2,                    optional, copies that can sound at once, 1-32 (default 1)
//      "loop": false,                  optional (default false); a looping sound needs a looping score
//      "score": "scores/fx_click.json",  relative to the folder of sounds.json
//      "loudness": -21,                optional, target loudness in LUFS, -40 to -10
//                                      (default: Music -19, Effects -21, Voices -18)
//      "tail": 0.5}]}                  optional, a sound that ends: the longest it may ring on
//                                      after its last note ends, seconds, 0-10
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quodra::bake {

struct SoundEntry {
    std::string id;
    std::string group;
    float volume = 1.0f;  // linear, 0-1
    int voices = 1;
    bool loop = false;
    std::filesystem::path score;  // absolute
    double loudness = -21.0;      // LUFS
    std::optional<double> tail;   // seconds it may ring past its last note
    std::string source;           // the entry as written, for the stamps
};

class SoundManifest {
public:
    static constexpr int MaxVoices = 32;

    // Reads and checks sounds.json. Throws BakeError("<file>", "<element>", "<reason>").
    static std::vector<SoundEntry> Read(const std::filesystem::path& file);
    // The same for its text; scores are found relative to folder.
    static std::vector<SoundEntry> Parse(const std::string& text, const std::filesystem::path& file,
                                         const std::filesystem::path& folder);

    // The loudness a group's sounds are brought to unless they say otherwise (LUFS).
    static double DefaultLoudness(const std::string& group);
};

}  // namespace quodra::bake
