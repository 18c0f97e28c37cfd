/*
 * Reads the board's starting spots in document order, checking each name as it goes and the total
 * once the list is complete.
 */
#include "content/PuzzleBoard.h"

#include "content/ContentReader.h"

#include <nlohmann/json.hpp>

namespace quodra {

std::shared_ptr<const PuzzleBoard> PuzzleBoard::Read(const nlohmann::json& document, ContentReader& reader) {
    auto board = std::make_shared<PuzzleBoard>();
    for (const nlohmann::json& value : reader.Array(document, "spots")) {
        // Stands in for a missing position, so that Point judges it like any other value; being
        // static, it outlives the reference bound to it.
        static const nlohmann::json kNone;
        const nlohmann::json& position = reader.Present(value, "position") ? value.at("position") : kNone;
        Spot spot{reader.String(value, "name"), reader.Point(position, "the position of a spot")};
        // Matches anywhere and by case: "LeftSpot2" passes, "spot2" does not.
        if (spot.name.find("Spot") == std::string::npos)
            reader.Fail("the spot '" + spot.name + "' must have \"Spot\" in its name");
        board->m_spots.push_back(std::move(spot));
    }
    if (board->m_spots.size() < kMinimumSpots)
        reader.Fail("the board has " + std::to_string(board->m_spots.size()) + " starting spots; it needs at least " +
                    std::to_string(kMinimumSpots));
    return board;
}

}  // namespace quodra
