/*
 * Converts cutting types to and from their names and stored numbers, all through one table whose
 * index is the enum value.
 */
#include "content/PuzzleCuttingTypes.h"

#include <array>

namespace quodra {
namespace {

// The order must follow the enum's numbers, or names and stored values would disagree.
constexpr std::array<std::string_view, 6> kNames = {
    "SixPiecePortrait",      "SixPieceLandscape",     "FivePiecePortraitLeft",
    "FivePiecePortraitRight", "FivePieceLandscapeTop", "FivePieceLandscapeBottom",
};

}  // namespace

std::string_view PuzzleCuttingTypeName(PuzzleCuttingTypes type) {
    const auto index = static_cast<std::size_t>(type);
    // A value outside the table, negative ones included, gives an empty name.
    return index < kNames.size() ? kNames[index] : std::string_view{};
}

std::optional<PuzzleCuttingTypes> PuzzleCuttingTypeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<PuzzleCuttingTypes>(i);
    return std::nullopt;
}

std::optional<PuzzleCuttingTypes> PuzzleCuttingTypeFromValue(std::int64_t value) {
    if (value < 0 || value >= static_cast<std::int64_t>(kNames.size())) return std::nullopt;
    return static_cast<PuzzleCuttingTypes>(value);
}

int PuzzlePieceCount(PuzzleCuttingTypes type) {
    // Counted from the name, so a new type's name must contain "Six" exactly when it cuts six
    // pieces.
    return PuzzleCuttingTypeName(type).find("Six") != std::string_view::npos ? 6 : 5;
}

}  // namespace quodra
