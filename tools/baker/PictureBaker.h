// Turns a checked level picture into every image its level plays with: the coloured
// picture, the white picture to paint over, the dotted outline, one line image per hop
// of the dot-to-dot, the chip, the two grid icons and the optional decoration; and the
// waypoints, evenly spaced along the silhouette; and the finale made of its parts when it
// marks them.
#pragma once

#include "FinaleBaker.h"
#include "LevelPicture.h"
#include "SvgRenderer.h"

#include <optional>
#include <vector>

namespace quodra::bake {

// Sizes are pixels of the 1024x1024 picture unless said otherwise. Lines and dots are
// white: the game tints them with the world's colour.
struct PictureStyle {
    double lineWidth = 22.0;         // the line images' stroke
    double dotRadius = 8.0;          // the dotted outline's dots
    double dotSpacing = 34.0;        // about; each hop holds a whole number of dots
    double contourAllowance = 14.0;  // kept outside the silhouette: half its own contour line
    int lineSide = 512;              // line image pixels (the whole picture at half size)
    int chipSide = 128;
    int iconSide = 256;
};

struct LevelPictures {
    Image color;
    Image white;
    Image dotted;
    std::vector<Image> lines;  // line k joins waypoint k and waypoint k + 1
    Image chip;
    Image whiteIcon;
    Image completeIcon;
    std::optional<Image> decoration;
    std::vector<Point> waypoints;  // picture pixels; the last is the first
    std::optional<BakedFinale> finale;  // when the picture marks its parts (data-finale)
};

class PictureBaker {
public:
    static LevelPictures Bake(const LevelPicture& picture, const PictureStyle& style = {});
};

}  // namespace quodra::bake
