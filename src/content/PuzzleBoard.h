// The jigsaw board's layout: the starting spots where the scattered pieces fly to, as
// positions on the board (world units). A board needs at least six spots, one for each
// piece of the largest cutting; spot names contain "Spot".
#pragma once

#include "platform/core/Vector.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

class ContentReader;

class PuzzleBoard {
public:
    static constexpr std::string_view kType = "PuzzleBoard";
    // The one board layout the game ships, in the embedded collection.
    static constexpr std::string_view kGuid = "72f499bb-28b5-8620-b43d-a5d12a0d9941";
    static constexpr std::size_t kMinimumSpots = 6;

    struct Spot {
        std::string name;
        Vector2 position;
    };

    const std::vector<Spot>& Spots() const { return m_spots; }

    static std::shared_ptr<const PuzzleBoard> Read(const nlohmann::json& document, ContentReader& reader);

private:
    std::vector<Spot> m_spots;
};

}  // namespace quodra
