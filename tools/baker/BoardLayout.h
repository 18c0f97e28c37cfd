// The jigsaw board's layout (a "PuzzleBoard" asset): the starting spots the scattered
// pieces fly to, in the margins left and right of the picture. The picture is a level's
// coloured picture at 100 pixels per unit (10.24 units square) centred on the board, on
// a 16:9 view whose half-height leaves a margin around it.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace quodra::bake {

struct BoardSettings {
    double pictureSide = 10.24;  // world units
    double viewHalfHeight = 6.0;  // world units
    double aspect = 16.0 / 9.0;
    int spotsPerSide = 3;
};

class BoardLayout {
public:
    // {"spots": [{"name": "Spot1", "position": [x, y]}, ...]}: left side top to bottom,
    // then the right side.
    static nlohmann::json Document(const BoardSettings& settings = {});
};

}  // namespace quodra::bake
