// Reads and checks a skeleton's JSON (the format at the top of SkeletonData.h). Safe on
// any thread: the asset loader runs it on a worker, the baker on its own sources.
#pragma once

#include "platform/anim/SkeletonData.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace quodra {

class SkeletonReader {
public:
    struct Result {
        std::optional<SkeletonData> data;  // empty when the document is refused
        std::string element;               // where the problem is, e.g. bones[2] "tail"
        std::string reason;                // what is wrong there

        bool Ok() const { return data.has_value(); }
        // "<element>: <reason>", or empty on success.
        std::string Error() const;
    };

    // partExtension: what every part file name ends with (".png" in an asset, ".svg" in
    // a source).
    static Result Read(const nlohmann::json& document, std::string_view partExtension);

    // Sizes beyond which a document is refused.
    static constexpr std::size_t kMaxBones = 512;
    static constexpr std::size_t kMaxSlots = 512;
    static constexpr std::size_t kMaxAnimations = 256;
    static constexpr std::size_t kMaxKeysPerTrack = 4096;
    static constexpr float kMaxSeconds = 3600.0f;
};

}  // namespace quodra
