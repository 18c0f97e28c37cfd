// The authored audio mixer: a tree of groups under one master group, some of whose
// volumes are exposed as named float parameters (decibels) that the game sets, reads and
// clears back to the value stored in the asset. Loaded by name from the built-in resources.
//
// Resource format ("Mixer" reads Mixer.json):
//   {"master": {"name": "Master", "volume": 0,
//               "groups": [{"name": "Music", "volume": 0, "exposedVolume": "VolumeMusic"},
//                          {"name": "Effects", "volume": -6, "groups": [...]}]}}
// Each group: "name" (required, non-empty, without '/'), "volume" (stored decibels,
// MixerGroup::MinDecibels to MaxDecibels, default 0), "exposedVolume" (optional parameter
// name, unique in the mixer), "groups" (optional children).
#pragma once

#include "platform/audio/MixerGroup.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

class Mixer : public std::enable_shared_from_this<Mixer> {
public:
    // The resource, or null: silently when there is none, after a warning naming the file
    // and the reason when it is malformed.
    static std::shared_ptr<Mixer> Load(std::string_view name);
    // The mixer described by text; null with the reason in *problem when malformed.
    static std::shared_ptr<Mixer> Parse(std::string_view text, std::string_view name, std::string* problem = nullptr);

    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    const std::string& Name() const { return m_name; }
    MixerGroup& Master() const { return *m_master; }

    // Groups named by subPath: their full path, or its last segments ("Music" and
    // "Master/Music" both name "Master/Music"). Case-sensitive, in tree order. The groups
    // share ownership of this mixer.
    std::vector<std::shared_ptr<MixerGroup>> FindMatchingGroups(std::string_view subPath);

    // Exposed parameters, decibels. Setting one applies to playing voices at once (faded); the
    // value is kept as given and the gain it makes stops at the fader's range. False
    // (and nothing changes) when no parameter has that name; setting a value that is not
    // a number also logs a warning.
    bool SetFloat(std::string_view name, float value);
    bool GetFloat(std::string_view name, float& value) const;
    // Back to the value stored in the asset.
    bool ClearFloat(std::string_view name);

private:
    explicit Mixer(std::string name);
    MixerGroup* FindExposed(std::string_view name) const;
    void Collect(MixerGroup& group, std::vector<MixerGroup*>& out);

    std::string m_name;
    std::unique_ptr<MixerGroup> m_master;
    std::vector<MixerGroup*> m_groups;  // tree order
};

}  // namespace quodra
