/*
 * Computes evenly spaced spots in two columns beside a centred square picture and returns them as
 * JSON, with y pointing up.
 */
#include "BoardLayout.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace quodra::bake {

nlohmann::json BoardLayout::Document(const BoardSettings& settings) {
    const double halfWidth = settings.viewHalfHeight * settings.aspect;
    const double edge = settings.pictureSide / 2.0;
    // The middle of the margin between the picture and the view's side.
    const double x = (edge + halfWidth) / 2.0;
    const double rowStep = settings.pictureSide / settings.spotsPerSide;
    nlohmann::json spots = nlohmann::json::array();
    int number = 1;
    for (const double side : {-1.0, 1.0}) {
        for (int row = 0; row < settings.spotsPerSide; ++row) {
            // Each spot is centred in its row. By default rowStep is 3.413, so Spot1 lies at
            // (-7.893, 3.413) and Spot4 at (7.893, 3.413).
            const double y = edge - rowStep * (row + 0.5);
            spots.push_back({{"name", "Spot" + std::to_string(number++)},
                             {"position", {std::round(side * x * 1000) / 1000, std::round(y * 1000) / 1000}}});
        }
    }
    return {{"spots", spots}};
}

}  // namespace quodra::bake
