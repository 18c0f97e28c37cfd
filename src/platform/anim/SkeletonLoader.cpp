/*
 * Turns the files of one asset into an animation template: it finds the single JSON file, parses
 * it, reads the skeleton from it, decodes one PNG for each distinct part and hands skeleton and
 * textures on together. A stage runs only if the one before it worked; a failed one puts its text
 * in `error` and ends the load with null, so the first problem is the one reported. LoadAsync
 * wraps these steps in a callable for the asset system.
 */
#include "platform/anim/SkeletonLoader.h"

#include "platform/anim/SkeletonReader.h"
#include "platform/assets/JsonDocument.h"
#include "platform/assets/PngDecoder.h"
#include "platform/render/Texture.h"

#include <utility>
#include <vector>

namespace quodra {
namespace {

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// "art/arm.png" gives "arm.png"; a path without '/' comes back whole.
std::string_view FileName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::shared_ptr<const AnimationTemplate> SkeletonLoader::Load(const AssetData& data, int maxTextureSide,
                                                              std::size_t maxJsonDepth, std::string& error) {
    if (data.type != kType) {
        error = "a Skeleton asset was expected, this one is of type \"" + data.type + "\"";
        return nullptr;
    }
    const AssetFileData* json = nullptr;
    // The scan goes on after a match, so that a second JSON file is refused instead of the file
    // order deciding which one is used.
    for (const AssetFileData& file : data.files) {
        if (!EndsWith(file.path, ".json")) continue;
        if (json) {
            error = "a skeleton has one JSON file, this one has " + json->path + " and " + file.path;
            return nullptr;
        }
        json = &file;
    }
    if (!json) {
        error = "a skeleton has one JSON file, this one has none";
        return nullptr;
    }

    const std::string text(json->bytes.begin(), json->bytes.end());
    JsonDocument::Result parsed = JsonDocument::Parse(text, maxJsonDepth);
    if (!parsed.Ok()) {
        error = "file " + json->path + ": not valid JSON: " + parsed.error;
        return nullptr;
    }
    SkeletonReader::Result read = SkeletonReader::Read(parsed.value, ".png");
    if (!read.Ok()) {
        error = "file " + json->path + ": " + read.Error();
        return nullptr;
    }
    SkeletonData& skeleton = *read.data;

    std::vector<std::shared_ptr<Texture>> textures;
    textures.reserve(skeleton.parts.size());
    // Textures are pushed in the order of the parts, so textures[p] is the picture of
    // skeleton.parts[p], the index a slot stores.
    for (std::size_t p = 0; p < skeleton.parts.size(); ++p) {
        const std::string& part = skeleton.parts[p].file;
        const AssetFileData* found = nullptr;
        for (const AssetFileData& file : data.files) {
            if (FileName(file.path) != part) continue;
            // Folders are ignored in the match, so "a/arm.png" and "b/arm.png" both fit the part
            // "arm.png". That is refused, as nothing in the JSON could tell them apart.
            if (found) {
                error = "part \"" + part + "\" is ambiguous: both " + found->path + " and " + file.path +
                        " have its name";
                return nullptr;
            }
            found = &file;
        }
        if (!found) {
            std::string slot;
            // Parts come from slots, so the message can name the first slot that uses this one.
            for (const SkeletonData::Slot& s : skeleton.slots)
                if (s.part == static_cast<int>(p)) {
                    slot = s.name;
                    break;
                }
            error = "file " + json->path + ": slot \"" + slot + "\": missing part: \"" + part +
                    "\" is not a file of the asset";
            return nullptr;
        }
        std::string reason;
        std::shared_ptr<Texture> texture =
            PngDecoder::Decode(found->bytes, data.name + "/" + part, maxTextureSide, reason);
        if (!texture) {
            error = "file " + found->path + ": " + reason;
            return nullptr;
        }
        textures.push_back(std::move(texture));
    }
    return AnimationTemplate::Create(data.name, std::move(skeleton), std::move(textures), error);
}

void SkeletonLoader::LoadAsync(AssetSystem& assets, std::string_view guid,
                               AssetSystem::Callback<const AnimationTemplate> callback) {
    // The limits are copied into the loader, which therefore needs no access to `assets` when it
    // runs on a worker.
    const int maxSide = assets.Settings().maxTextureSide;
    const std::size_t maxDepth = assets.Settings().maxJsonDepth;
    assets.LoadAsync<const AnimationTemplate>(
        guid,
        [maxSide, maxDepth](const AssetData& data, std::string& error) { return Load(data, maxSide, maxDepth, error); },
        std::move(callback));
}

}  // namespace quodra
