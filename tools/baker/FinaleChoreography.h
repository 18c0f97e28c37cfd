// The "Celebrate" animation of a finale made from a level's own picture: each motion is a
// small table of moves, one per role (and one for the body), and every part of a role
// plays its role's move. Every track starts and ends at rest (a wheel's turn ends on a
// whole number of turns), so the finale begins and ends exactly as the picture is drawn.
#pragma once

#include "PictureRig.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace quodra::bake {

class FinaleChoreography {
public:
    enum class Channel { Rotate, Translate, Scale };
    // Which parts of the role play a move, and how its angles turn for each.
    enum class Mirror {
        None,       // all the same
        Alternate,  // every second part of the role the other way (legs stepping in turn)
        Side,       // the way of the part's side of the body (arms raised, wings beating outwards)
    };
    enum class Which { All, First, Others };

    struct Key {
        double time = 0.0;     // seconds
        double a = 0.0;        // degrees (rotate), design pixels x (translate) or scale x
        double b = 0.0;        // design pixels y, y up (translate) or scale y; unused for rotate
        const char* curve = "easeInOut";  // to the next key, as the skeleton format names it
    };
    struct Move {
        std::optional<PartRole> role;  // nothing: the body, which carries every part
        Channel channel = Channel::Rotate;
        std::vector<Key> keys;
        Mirror mirror = Mirror::None;
        Which which = Which::All;
    };
    // Where the body turns and scales: its feet (hops, rocks, drives) or its middle (flies, swims).
    enum class Anchor { Feet, Centre };
    struct Motion {
        double duration = 0.0;  // seconds
        Anchor anchor = Anchor::Feet;
        std::vector<Move> moves;
    };

    static constexpr const char* kAnimation = "Celebrate";
    // Design pixels a vehicle drives out to on either side: beyond the widest screen's edge.
    static constexpr double kDriveReach = 2000.0;

    static const Motion& Of(FinaleMotion motion);

    // The animation's JSON (skeleton format) for the rig; bones are named after the parts
    // and PictureRig::kBody. anchor is the body's bone, in picture pixels (y down).
    static nlohmann::ordered_json Animation(const PictureRig& rig, Point anchor);
};

}  // namespace quodra::bake
