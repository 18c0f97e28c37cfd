/*
 * Reads the list of sounds into SoundEntry values, refusing the whole manifest at the first bad
 * field. Read supplies the text and the manifest's folder; Parse checks each entry, fills in
 * defaults and resolves its score path without opening the score. Entries keep the order of the
 * file, and their ids are unique.
 */
#include "audio/SoundManifest.h"

#include "BakeError.h"
#include "BakeFiles.h"
#include "JsonSource.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace quodra::bake {

using Json = JsonSource::Json;

std::vector<SoundEntry> SoundManifest::Read(const std::filesystem::path& file) {
    return Parse(BakeFiles::ReadText(file, "sounds"), file, file.parent_path());
}

// Parse has already limited the group to three names, so the last line serves Effects there;
// called directly, it also catches unknown names.
double SoundManifest::DefaultLoudness(const std::string& group) {
    if (group == "Music") return -19.0;
    if (group == "Voices") return -18.0;
    return -21.0;
}

std::vector<SoundEntry> SoundManifest::Parse(const std::string& text, const std::filesystem::path& file,
                                             const std::filesystem::path& folder) {
    const JsonSource fields(file, text, "sounds");
    const Json& root = fields.Root();
    if (!root.is_object() || !root.contains("sounds") || !root["sounds"].is_array())
        fields.Fail("sounds", "not an object with a \"sounds\" list");
    fields.OnlyKnown(root, {"sounds"}, "");

    std::vector<SoundEntry> entries;
    std::set<std::string> ids;
    const Json& sounds = root["sounds"];
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const Json& source = sounds[i];
        std::string element = "sounds[" + std::to_string(i) + "]";
        if (!source.is_object()) fields.Fail(element, "a sound is a JSON object");
        if (!source.contains("id")) fields.Fail(element + ".id", "missing");
        SoundEntry entry;
        entry.id = fields.Text(source["id"], element + ".id");
        // std::all_of is true for an empty string, so emptiness is tested separately.
        const bool plain = !entry.id.empty() && std::all_of(entry.id.begin(), entry.id.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        });
        if (!plain) fields.Fail(element + ".id", JsonSource::Describe(source["id"]) + " is not a plain name [A-Za-z0-9_]");
        // insert reports false in second when the id is already there. The comparison is
        // case-sensitive, so "Click" and "click" are two sounds.
        if (!ids.insert(entry.id).second) fields.Fail(element + ".id", "\"" + entry.id + "\" is listed twice");
        // The id joins the path only once it is known to be plain and unique; later messages read
        // "sounds[3] (fx_click).group".
        element += " (" + entry.id + ")";
        fields.OnlyKnown(source, {"id", "group", "volume", "voices", "loop", "score", "loudness", "tail"}, element);

        if (!source.contains("group")) fields.Fail(element + ".group", "missing");
        entry.group = fields.Text(source["group"], element + ".group");
        if (entry.group != "Music" && entry.group != "Effects" && entry.group != "Voices")
            fields.Fail(element + ".group", "\"" + entry.group + "\" is not Music, Effects or Voices");
        if (source.contains("volume"))
            entry.volume = static_cast<float>(fields.Number(source["volume"], element + ".volume", 0.0, 1.0));
        if (source.contains("voices")) entry.voices = fields.Whole(source["voices"], element + ".voices", 1, MaxVoices);
        if (source.contains("loop")) entry.loop = fields.Flag(source["loop"], element + ".loop");
        if (!source.contains("score")) fields.Fail(element + ".score", "missing");
        const std::filesystem::path score(fields.Text(source["score"], element + ".score"));
        // An absolute path must be refused before the join below, because folder / score would
        // then drop the folder.
        if (score.empty() || score.is_absolute())
            fields.Fail(element + ".score", "not a path relative to " + folder.string());
        entry.score = folder / score;
        // The default depends on the group, so the group has to be read first.
        entry.loudness = source.contains("loudness")
                             ? fields.Number(source["loudness"], element + ".loudness", -40.0, -10.0)
                             : DefaultLoudness(entry.group);
        if (source.contains("tail")) {
            // Relies on entry.loop having been read above.
            if (entry.loop) fields.Fail(element + ".tail", "a looping sound has no tail");
            entry.tail = fields.Number(source["tail"], element + ".tail", 0.0, 10.0);
        }
        // This is the parsed entry written out again, so changing the spacing or line breaks in
        // the file does not change it.
        entry.source = source.dump();
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace quodra::bake
