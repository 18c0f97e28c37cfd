/*
 * Loads a mixer from JSON in two passes. ReadGroup first checks the whole description and copies
 * it into plain GroupEntry values, then Parse builds the MixerGroup tree from them, so a malformed
 * text never leaves a half-built mixer. Collect flattens the finished tree into m_groups, the list
 * that lookups by path or by exposed name scan from the front. SetFloat, GetFloat and ClearFloat
 * find their group that way and then touch its volume under the engine's mutex.
 */
#include "platform/audio/Mixer.h"

#include "platform/audio/AudioEngine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <set>
#include <utility>

namespace quodra {
namespace {

using Json = nlohmann::json;

// One group as the file describes it, children included.
struct GroupEntry {
    std::string name;
    float volume = 0.0f;
    std::string exposed;
    std::vector<GroupEntry> children;
};

// Reads one group object and its children; the reason when it does not fit the format.
// where names the group in the message.
std::optional<std::string> ReadGroup(const Json& json, const std::string& where, GroupEntry& out,
                                     std::set<std::string>& exposedNames) {
    if (!json.is_object()) return where + " is not an object";
    const auto name = json.find("name");
    if (name == json.end() || !name->is_string() || name->get<std::string>().empty())
        return where + " has no \"name\" text";
    out.name = name->get<std::string>();
    // Path() joins names with '/', so a name holding one could not be told apart from two nested
    // groups.
    if (out.name.find('/') != std::string::npos) return "group name \"" + out.name + "\" contains '/'";
    const std::string self = "group \"" + out.name + "\"";
    if (const auto volume = json.find("volume"); volume != json.end()) {
        if (!volume->is_number()) return "\"volume\" of " + self + " is not a number";
        const double db = volume->get<double>();
        // Both ends are allowed: -80 and 20 pass, 20.5 is refused. The check is on the double,
        // before it is narrowed to float.
        if (!(db >= MixerGroup::MinDecibels && db <= MixerGroup::MaxDecibels))
            return "\"volume\" of " + self + " is " + volume->dump() + " dB, outside " +
                   std::to_string(static_cast<int>(MixerGroup::MinDecibels)) + " to " +
                   std::to_string(static_cast<int>(MixerGroup::MaxDecibels));
        out.volume = static_cast<float>(db);
    }
    if (const auto exposed = json.find("exposedVolume"); exposed != json.end()) {
        if (!exposed->is_string() || exposed->get<std::string>().empty())
            return "\"exposedVolume\" of " + self + " is not a parameter name";
        out.exposed = exposed->get<std::string>();
        // The same set goes through the whole recursion, so a repeat is caught anywhere in the
        // tree, not just among siblings. FindExposed stops at its first match and would never
        // reach a second group with that name.
        if (!exposedNames.insert(out.exposed).second) return "parameter \"" + out.exposed + "\" is exposed twice";
    }
    if (const auto groups = json.find("groups"); groups != json.end()) {
        if (!groups->is_array()) return "\"groups\" of " + self + " is not an array";
        for (std::size_t i = 0; i < groups->size(); ++i) {
            GroupEntry child;
            // The index in the message counts from 0. The first problem found at any depth is
            // handed up unchanged and ends the reading.
            if (auto problem = ReadGroup((*groups)[i], "entry " + std::to_string(i) + " of the groups of " + self,
                                         child, exposedNames))
                return problem;
            out.children.push_back(std::move(child));
        }
    }
    return std::nullopt;
}

}  // namespace

Mixer::Mixer(std::string name) : m_name(std::move(name)) {}

Mixer::~Mixer() = default;

std::shared_ptr<Mixer> Mixer::Load(std::string_view name) {
    const std::optional<std::string> text = Resources::LoadText(name);
    if (!text) return nullptr;
    std::string problem;
    std::shared_ptr<Mixer> mixer = Parse(*text, name, &problem);
    if (!mixer) Log::Warning("[Audio] " + std::string(name) + ".json is malformed: " + problem);
    return mixer;
}

std::shared_ptr<Mixer> Mixer::Parse(std::string_view text, std::string_view name, std::string* problem) {
    auto fail = [problem](std::string reason) -> std::shared_ptr<Mixer> {
        if (problem) *problem = std::move(reason);
        return nullptr;
    };
    // With exceptions off, a syntax error comes back as a discarded value, which the next line
    // turns into a reason.
    const Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return fail("not valid JSON");
    if (!json.is_object()) return fail("expected an object with a \"master\" group");
    const auto master = json.find("master");
    if (master == json.end()) return fail("no \"master\" group");
    GroupEntry root;
    std::set<std::string> exposedNames;
    if (auto reason = ReadGroup(*master, "\"master\"", root, exposedNames)) return fail(std::move(*reason));

    // The constructor is private, so make_shared cannot be used. The shared_ptr must own the mixer
    // before FindMatchingGroups can call shared_from_this.
    std::shared_ptr<Mixer> mixer(new Mixer(std::string(name)));
    // Builds the tree depth first, keeping tree order for lookups.
    auto build = [&mixer](auto& self, const GroupEntry& s, MixerGroup* parent) -> std::unique_ptr<MixerGroup> {
        // The group is made before its children because each child's constructor reads its
        // parent's path: "Master" must exist before "Master/Music" can be formed.
        std::unique_ptr<MixerGroup> group(new MixerGroup(*mixer, parent, s.name, s.volume, s.exposed));
        for (const GroupEntry& child : s.children) group->m_children.push_back(self(self, child, group.get()));
        return group;
    };
    mixer->m_master = build(build, root, nullptr);
    // The raw pointers in m_groups stay valid because each group is a separate heap object owned
    // by its parent's m_children, or by m_master for the root.
    mixer->Collect(*mixer->m_master, mixer->m_groups);
    return mixer;
}

void Mixer::Collect(MixerGroup& group, std::vector<MixerGroup*>& out) {
    // A parent comes before its children, and a child's whole subtree before the next sibling:
    // Master, Music, the groups under Music, then Effects.
    out.push_back(&group);
    for (const auto& child : group.m_children) Collect(*child, out);
}

std::vector<std::shared_ptr<MixerGroup>> Mixer::FindMatchingGroups(std::string_view subPath) {
    std::vector<std::shared_ptr<MixerGroup>> found;
    if (subPath.empty()) return found;
    const std::shared_ptr<Mixer> self = shared_from_this();
    for (MixerGroup* group : m_groups) {
        const std::string_view path = group->Path();
        // The length test has to come first: with a subPath longer than the path the subtraction
        // would wrap around and substr would throw.
        if (path.size() < subPath.size() || path.substr(path.size() - subPath.size()) != subPath) continue;
        // The match must start at a segment: "Music" names "Master/Music", not "Master/BgMusic".
        if (path.size() > subPath.size() && path[path.size() - subPath.size() - 1] != '/') continue;
        // This pointer refers to the group but shares the mixer's count, so holding one group
        // keeps the whole tree alive.
        found.emplace_back(self, group);
    }
    return found;
}

MixerGroup* Mixer::FindExposed(std::string_view name) const {
    // Groups without a parameter are skipped explicitly, otherwise an empty name would find the
    // first of them.
    for (MixerGroup* group : m_groups)
        if (!group->m_exposedVolume.empty() && group->m_exposedVolume == name) return group;
    return nullptr;
}

bool Mixer::SetFloat(std::string_view name, float value) {
    MixerGroup* group = FindExposed(name);
    if (!group) return false;
    // Refused before anything is stored, so the group keeps its former volume. Infinities do pass,
    // and DecibelsToGain maps them to silence or to the top gain.
    if (std::isnan(value)) {
        Log::Warning("[Audio] " + m_name + ": parameter " + std::string(name) +
                     " cannot be set to a value that is not a number");
        return false;
    }
    std::lock_guard lock(AudioEngine::Get().Mutex());
    group->SetVolumeLocked(value);
    return true;
}

bool Mixer::GetFloat(std::string_view name, float& value) const {
    MixerGroup* group = FindExposed(name);
    if (!group) return false;
    std::lock_guard lock(AudioEngine::Get().Mutex());
    // This is the value as it was set, not the limited one: after setting 30 it reads 30, although
    // the gain is that of 20 dB.
    value = group->m_volume;
    return true;
}

bool Mixer::ClearFloat(std::string_view name) {
    MixerGroup* group = FindExposed(name);
    if (!group) return false;
    std::lock_guard lock(AudioEngine::Get().Mutex());
    // Going through SetVolumeLocked recomputes the gain together with the decibels.
    group->SetVolumeLocked(group->m_storedVolume);
    return true;
}

}  // namespace quodra
