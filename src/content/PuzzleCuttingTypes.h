// How the jigsaw mission cuts a level's picture. The numbers are stored in content files.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quodra {

enum class PuzzleCuttingTypes : std::int32_t {
    SixPiecePortrait = 0,          // three columns by two rows
    SixPieceLandscape = 1,         // two columns by three rows
    FivePiecePortraitLeft = 2,     // a full-height left column, then two by two
    FivePiecePortraitRight = 3,    // two by two, then a full-height right column
    FivePieceLandscapeTop = 4,     // a full-width top row, then two by two
    FivePieceLandscapeBottom = 5,  // two by two, then a full-width bottom row
};

std::string_view PuzzleCuttingTypeName(PuzzleCuttingTypes type);
std::optional<PuzzleCuttingTypes> PuzzleCuttingTypeFromName(std::string_view name);
std::optional<PuzzleCuttingTypes> PuzzleCuttingTypeFromValue(std::int64_t value);
int PuzzlePieceCount(PuzzleCuttingTypes type);  // 6 or 5

}  // namespace quodra
