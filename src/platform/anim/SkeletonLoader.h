// Makes an AnimationTemplate from a "Skeleton" asset: its one JSON file (the format at the
// top of SkeletonData.h) and one PNG per part, each part named in the JSON by the file
// name of its PNG. Parsing and decoding run on the asset system's workers.
#pragma once

#include "platform/anim/AnimationTemplate.h"
#include "platform/assets/AssetData.h"
#include "platform/assets/AssetSystem.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quodra {

class SkeletonLoader {
public:
    static constexpr std::string_view kType = "Skeleton";

    // Worker-safe. Null, with the reason in `error` (naming the file and the element), when
    // the asset is not a skeleton, its JSON is malformed or refused, a part's PNG is
    // missing or does not decode, or a picture is larger than maxTextureSide pixels.
    static std::shared_ptr<const AnimationTemplate> Load(const AssetData& data, int maxTextureSide,
                                                         std::size_t maxJsonDepth, std::string& error);

    // Loads through the asset system with its limits; the callback comes on the main
    // thread. Give the asset back with AssetSystem::Release(guid), as for any load.
    static void LoadAsync(AssetSystem& assets, std::string_view guid,
                          AssetSystem::Callback<const AnimationTemplate> callback);
};

}  // namespace quodra
