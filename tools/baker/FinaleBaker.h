// The finale of a level whose picture marks its parts (PictureRig): each part drawn on its
// own (its colour, then its contours, cut to the silhouette like the coloured picture) at
// the picture's baked size and trimmed to what shows, one bone and one slot per part, and
// the motion's "Celebrate" animation (FinaleChoreography). Before it is kept, the parts
// composed at rest are compared with the coloured picture: they must give it back.
#pragma once

#include "PictureRig.h"
#include "SvgRenderer.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quodra::bake {

struct FinalePart {
    std::string name;  // the part's, or PictureRig::kBody
    Image image;       // trimmed
    int left = 0;      // picture pixels of its top-left corner
    int top = 0;
};

struct BakedFinale {
    nlohmann::ordered_json skeleton;  // the runtime format; slot pictures named "<part>.png"
    std::vector<FinalePart> parts;    // as the slots list them: behind parts, body, front parts
};

// How far the parts composed at rest are from the picture.
struct RestDifference {
    int opaque = 0;     // pixels showing in either
    int differing = 0;  // of those, the ones that differ by more than kChannelTolerance
    int left = 0, top = 0, right = 0, bottom = 0;  // picture pixels around the differing ones
    std::string part;   // the slot drawn topmost over most of them ("" when none is)
    double Share() const { return opaque > 0 ? static_cast<double>(differing) / opaque : 0.0; }
};

class FinaleBaker {
public:
    // A pixel differs when a premultiplied channel is off by more than this (0-255): the
    // anti-aliased edges where separate pictures meet may differ a little.
    static constexpr int kChannelTolerance = 40;
    // The rest check fails when more of the showing pixels than this differ.
    static constexpr double kRestThreshold = 0.005;

    // mask: the silhouette mask the coloured picture was cut with (kSide square); color:
    // that picture. Throws BakeError naming the file on a part that draws nothing or a
    // rest pose that does not give back the picture.
    static BakedFinale Bake(const LevelPicture& picture, const PictureRig& rig, cairo_surface_t* mask,
                            const Image& color);

    // The parts placed by the skeleton's own rest pose, on the kSide square.
    static Image ComposeAtRest(const BakedFinale& finale);
    static RestDifference CompareAtRest(const BakedFinale& finale, const Image& color);
};

}  // namespace quodra::bake
