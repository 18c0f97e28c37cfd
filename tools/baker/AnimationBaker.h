// Bakes one skeletal animation source folder (content/animations/<name>/: its
// skeleton JSON and the SVG of each part) into one "Skeleton" asset of a collection:
// the JSON in the runtime format of platform/anim and one PNG per part.
#pragma once

#include "CollectionWriter.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quodra::bake {

// Returns the asset's GUID. Throws BakeError naming the file, the element and the reason.
std::string BakeAnimation(const std::filesystem::path& source, const std::string& assetName,
                          const std::vector<std::string>& labels, CollectionWriter& collection);

}  // namespace quodra::bake
