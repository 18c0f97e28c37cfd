/*
 * Reads the sound list from JSON text and starts loading the clips it names. LoadList fetches the
 * text and passes it to ParseList, which checks the entries field by field and returns the records
 * in file order. Two tables live for one parse: the ids seen, so the first entry with an id wins,
 * and the clips by path, so entries naming the same file share one AudioClip. Malformed JSON does
 * not throw; it ends in a warning and an empty list.
 */
#include "services/SoundAsset.h"

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace quodra {
namespace {

using Json = nlohmann::json;

// Refuses an empty path, and an absolute one or one with a root name, because joining such a path
// with / can replace the clip root. A .. counts only as a whole part: audio/../x.ogg is refused,
// while audio/a..b.ogg passes.
bool IsPlainRelative(const std::filesystem::path& path) {
    if (path.empty() || path.is_absolute() || path.has_root_name()) return false;
    for (const auto& part : path)
        if (part == "..") return false;
    return true;
}

}  // namespace

std::vector<SoundAsset> SoundAsset::LoadList(std::string_view name) {
    const std::string file = std::string(name) + ".json";
    const std::optional<std::string> text = Resources::LoadText(name);
    if (!text) {
        Log::Warning("[SoundManager] " + file + " not found in the resources: no sounds");
        return {};
    }
    return ParseList(*text, Resources::Root(), file);
}

std::vector<SoundAsset> SoundAsset::ParseList(std::string_view text, const std::filesystem::path& clipRoot,
                                              std::string_view source) {
    const std::string from(source);
    const Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    // The order of the tests matters: on a const Json object, [] with a missing key is undefined
    // behaviour, so contains has to come before each lookup, here and in the field checks below.
    if (json.is_discarded() || !json.is_object() || !json.contains("sounds") || !json["sounds"].is_array()) {
        Log::Warning("[SoundManager] " + from + " is malformed: " +
                     (json.is_discarded() ? "not valid JSON" : "expected an object with a \"sounds\" array") +
                     "; no sounds");
        return {};
    }
    std::vector<SoundAsset> list;
    std::set<std::string> seen;
    std::map<std::filesystem::path, std::shared_ptr<AudioClip>> clips;
    const Json& sounds = json["sounds"];
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const Json& entry = sounds[i];
        const std::string where = from + ", entry " + std::to_string(i);
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string() ||
            entry["id"].get<std::string>().empty()) {
            Log::Warning("[SoundManager] " + where + " has no \"id\" text; left out");
            continue;
        }
        SoundAsset asset;
        asset.id = entry["id"].get<std::string>();
        const std::string sound = from + ", sound " + asset.id;
        // The id is recorded as soon as it is read, so a later duplicate is dropped even when the
        // first entry had bad fields.
        if (!seen.insert(asset.id).second) {
            Log::Warning("[SoundManager] " + sound + " is listed twice; the later entry is left out");
            continue;
        }
        // Only reports: the default stands because a bad field is never assigned to the asset.
        auto bad = [&sound](const char* field, const std::string& why) {
            Log::Warning("[SoundManager] " + sound + ": \"" + field + "\" " + why + "; the default is used");
        };
        if (entry.contains("volume")) {
            const Json& v = entry["volume"];
            if (v.is_number() && v.get<double>() >= 0.0 && v.get<double>() <= 1.0)
                asset.volume = v.get<float>();
            else
                bad("volume", "is not a number from 0 to 1");
        }
        if (entry.contains("maxSources")) {
            const Json& v = entry["maxSources"];
            // A value written as 2.0 is not an integer to the JSON library and is refused.
            // Comparing as long long, before narrowing, means 4294967297 is refused rather than
            // wrapping to 1.
            if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= MaxSources)
                asset.maxSources = v.get<int>();
            else
                bad("maxSources", "is not a whole number from 0 to " + std::to_string(MaxSources));
        }
        if (entry.contains("loop")) {
            if (entry["loop"].is_boolean())
                asset.loop = entry["loop"].get<bool>();
            else
                bad("loop", "is not true or false");
        }
        if (entry.contains("soundGroup")) {
            if (entry["soundGroup"].is_string())
                asset.soundGroup = entry["soundGroup"].get<std::string>();
            else
                bad("soundGroup", "is not text");
        }
        // Unlike a missing id, a bad clip keeps the entry: the sound stays registered, with a null
        // clip.
        if (!entry.contains("clip") || !entry["clip"].is_string() ||
            !IsPlainRelative(entry["clip"].get<std::string>())) {
            Log::Warning("[SoundManager] " + sound + ": \"clip\" is not a file path below the resources folder; " +
                         "the sound stays silent");
        } else {
            const std::filesystem::path path = clipRoot / entry["clip"].get<std::string>();
            // A slot is added only for a new path, so each file starts loading once. The first
            // entry naming it also fixes the streaming choice: if that one does not loop, a later
            // looping entry shares the clip loaded without streaming.
            auto [at, added] = clips.try_emplace(path);
            // Decoded off the main thread; a looping sound's long clip is streamed instead.
            if (added) at->second = AudioClip::LoadAsync(path, {.streamIfLong = asset.loop});
            asset.clip = at->second;
        }
        list.push_back(std::move(asset));
    }
    return list;
}

}  // namespace quodra
