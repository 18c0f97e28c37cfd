/*
 * Holds one table of moves per finale motion and turns the table for a rig's motion into the
 * skeleton's animation JSON. A move is a list of keys for one channel, aimed either at the body or
 * at the parts of one role. Animation walks the moves in order, picks the matching parts, mirrors
 * their angles where the move asks for it, and stores each track under its bone and channel. Times
 * are in seconds, positive angles turn counter-clockwise, and positive y is up. The tables begin
 * and end in the rest pose, so a finale starts from and returns to the still picture.
 */
#include "FinaleChoreography.h"

#include <cmath>
#include <map>

namespace quodra::bake {
namespace {

using Channel = FinaleChoreography::Channel;
using Key = FinaleChoreography::Key;
using Mirror = FinaleChoreography::Mirror;
using Motion = FinaleChoreography::Motion;
using Move = FinaleChoreography::Move;
using Which = FinaleChoreography::Which;
using Anchor = FinaleChoreography::Anchor;

// A back-and-forth from rest to rest: `beats` swings between start and end (seconds), each
// `decay` times the one before, at rest before start and after end.
std::vector<Key> Swing(double duration, double start, double end, int beats, double amplitude, double decay = 1.0) {
    // Swing(2.4, 0.3, 1.9, 4, 16) has steps of 0.4 and puts 16, -16, 16, -16 at 0.5, 0.9, 1.3 and
    // 1.7, with zeros at 0, 0.3, 1.9 and 2.4.
    std::vector<Key> keys;
    // The extra zero is added only when start is later than 0, so that no two keys share a time;
    // the one at duration follows the same rule.
    if (start > 0.0) keys.push_back({0.0, 0.0});
    keys.push_back({start, 0.0});
    // beats has to be at least 1, as it divides the span.
    const double step = (end - start) / beats;
    double size = amplitude;
    // Each peak sits in the middle of its step and the sign flips every time. An amplitude of 8
    // with decay 0.8 gives 8, -6.4, 5.12, -4.096.
    for (int i = 0; i < beats; ++i, size *= decay)
        keys.push_back({start + (i + 0.5) * step, i % 2 == 0 ? size : -size});
    keys.push_back({end, 0.0});
    if (end < duration) keys.push_back({duration, 0.0});
    return keys;
}

// A move's keys as the tables write them.
std::vector<Key> Keys(std::initializer_list<Key> keys) { return keys; }

// The empty role is what marks a move as the body's; Animation tests for it. Keys hold an angle
// for Rotate and an x, y pair for the other channels.
Move Body(Channel channel, std::vector<Key> keys) { return {std::nullopt, channel, std::move(keys)}; }
// Role moves only ever turn a part about its joint, so a single number per key is enough.
Move Role(PartRole role, std::vector<Key> keys, Mirror mirror = Mirror::None, Which which = Which::All) {
    return {role, Channel::Rotate, std::move(keys), mirror, which};
}

// Two jumps, 170 high at 0.55 and 80 high at 1.52. A curve belongs to the stretch after its key,
// so easeOut slows the rise and easeIn speeds up the fall. The scale keys are timed to the jumps:
// squashed at 0.22 just before take-off at 0.25, stretched at 0.38 in the air, squashed again at
// 0.9 after landing at 0.85. Moving a jump therefore means moving its scale keys too. The feet
// anchor keeps the soles in place while the body is squashed. Wheels make one whole clockwise
// turn, which ends looking like rest.
Motion Hop() {
    constexpr double d = 2.4;
    return {d, Anchor::Feet,
            {Body(Channel::Translate, Keys({{0.0, 0, 0, "linear"},
                                            {0.25, 0, 0, "easeOut"},
                                            {0.55, 0, 170, "easeIn"},
                                            {0.85, 0, 0, "linear"},
                                            {1.3, 0, 0, "easeOut"},
                                            {1.52, 0, 80, "easeIn"},
                                            {1.75, 0, 0, "linear"},
                                            {d, 0, 0}})),
             Body(Channel::Scale, Keys({{0.0, 1, 1, "easeOut"},
                                        {0.22, 1.1, 0.86},
                                        {0.38, 0.94, 1.08},
                                        {0.78, 1, 1, "easeOut"},
                                        {0.9, 1.1, 0.88},
                                        {1.1, 1, 1},
                                        {1.28, 1.05, 0.93},
                                        {1.42, 0.97, 1.04},
                                        {1.72, 1, 1, "easeOut"},
                                        {1.82, 1.05, 0.94},
                                        {2.0, 1, 1, "linear"},
                                        {d, 1, 1}})),
             Role(PartRole::Leg, Swing(d, 0.3, 1.9, 4, 16), Mirror::Alternate),
             Role(PartRole::Head, Swing(d, 0.2, 2.2, 4, 8, 0.8)),
             Role(PartRole::Tail, Swing(d, 0.1, 2.3, 8, 22)),
             Role(PartRole::Ear, Swing(d, 0.3, 2.2, 5, 14, 0.8)),
             Role(PartRole::Arm, Keys({{0, 0}, {0.45, 60}, {0.9, 40}, {1.35, 60}, {1.8, 30}, {d, 0}}), Mirror::Side),
             Role(PartRole::Wing, Swing(d, 0.2, 2.2, 8, 25), Mirror::Side),
             Role(PartRole::Fin, Swing(d, 0.2, 2.2, 6, 15)),
             Role(PartRole::Wheel, Keys({{0, 0}, {d, -360}})),
             Role(PartRole::Other, Swing(d, 0.2, 2.2, 4, 6))}};
}

// The rock and the bounce share a step of 2.2 / 8 = 0.275 seconds. The body leans furthest at
// 0.1375 (8 degrees) and 0.4125 (-7.04), and the bounce tops out between them at 0.275, when the
// body is nearly upright. Changing the number of beats or the end time of the rock means
// recomputing the times of the bounce.
Motion Wiggle() {
    constexpr double d = 2.4;
    return {d, Anchor::Feet,
            {Body(Channel::Rotate, Swing(d, 0.0, 2.2, 8, 8, 0.88)),
             Body(Channel::Translate, Keys({{0.0, 0, 0},
                                            {0.275, 0, 18},
                                            {0.55, 0, 0},
                                            {0.825, 0, 18},
                                            {1.1, 0, 0},
                                            {1.375, 0, 18},
                                            {1.65, 0, 0},
                                            {d, 0, 0}})),
             Role(PartRole::Head, Swing(d, 0.1, 2.3, 6, 10)),
             Role(PartRole::Ear, Swing(d, 0.1, 2.3, 8, 16)),
             Role(PartRole::Tail, Swing(d, 0.0, d, 12, 25)),
             Role(PartRole::Leg, Swing(d, 0.2, 2.2, 6, 8), Mirror::Alternate),
             Role(PartRole::Arm, Swing(d, 0.2, 2.2, 4, 20), Mirror::Side),
             Role(PartRole::Wing, Swing(d, 0.2, 2.2, 6, 20), Mirror::Side),
             Role(PartRole::Fin, Swing(d, 0.2, 2.2, 6, 15)),
             Role(PartRole::Wheel, Swing(d, 0.0, d, 4, 30)),
             Role(PartRole::Other, Swing(d, 0.2, 2.2, 4, 8))}};
}

// One arm waves between 50 and 80 degrees while the others swing by 10. First and Others split the
// arms between two moves, so each arm gets a single rotate track; the waving arm is the first one
// in the rig's order. A rig with one arm simply has no use for the second move.
Motion Wave() {
    constexpr double d = 2.6;
    return {d, Anchor::Feet,
            {Body(Channel::Rotate, Swing(d, 0.2, 2.4, 4, 3)),
             Body(Channel::Translate,
                  Keys({{0.0, 0, 0}, {0.3, 0, 25}, {0.6, 0, 0}, {2.0, 0, 0}, {2.3, 0, 20}, {d, 0, 0}})),
             Role(PartRole::Arm,
                  Keys({{0, 0, 0, "easeOut"}, {0.45, 75}, {0.75, 50}, {1.05, 80}, {1.35, 50}, {1.65, 80}, {1.95, 55},
                        {d, 0}}),
                  Mirror::Side, Which::First),
             Role(PartRole::Arm, Swing(d, 0.3, 2.3, 4, 10), Mirror::Side, Which::Others),
             Role(PartRole::Head, Swing(d, 0.3, 2.4, 4, 8)),
             Role(PartRole::Ear, Swing(d, 0.3, 2.4, 6, 12)),
             Role(PartRole::Tail, Swing(d, 0.1, 2.5, 8, 18)),
             Role(PartRole::Leg, Swing(d, 0.3, 2.3, 4, 5), Mirror::Alternate),
             Role(PartRole::Wing, Swing(d, 0.2, 2.4, 6, 20), Mirror::Side),
             Role(PartRole::Fin, Swing(d, 0.2, 2.4, 6, 12)),
             Role(PartRole::Wheel, Swing(d, 0.0, d, 4, 20)),
             Role(PartRole::Other, Swing(d, 0.3, 2.3, 4, 6))}};
}

// Backs up by 40, leaves at 1.4, and is held there by "stepped" until it appears on the other side
// at 1.45; without that curve the body would sweep back across the picture. The wheels turn 30
// degrees counter-clockwise while backing up and clockwise from then on. They end on -2520,
// exactly seven turns, so the last pose matches rest. The lean and squash after 2.7 are the body
// settling once it has stopped.
Motion Drive() {
    constexpr double d = 3.2;
    constexpr double reach = FinaleChoreography::kDriveReach;
    // Out to the right, then (out of sight on both sides) over to the left, and back in.
    return {d, Anchor::Feet,
            {Body(Channel::Translate, Keys({{0.0, 0, 0, "easeInOut"},
                                            {0.3, -40, 0, "easeIn"},
                                            {1.4, reach, 0, "stepped"},
                                            {1.45, -reach, 0, "easeOut"},
                                            {2.7, 0, 0, "linear"},
                                            {d, 0, 0}})),
             Body(Channel::Rotate, Keys({{0.0, 0},
                                         {0.3, 0},
                                         {0.6, 4},
                                         {1.0, 0, 0, "linear"},
                                         {2.55, 0},
                                         {2.8, -3},
                                         {3.0, 1.5},
                                         {d, 0}})),
             Body(Channel::Scale, Keys({{0.0, 1, 1}, {2.7, 1, 1}, {2.85, 1.04, 0.94}, {3.0, 0.98, 1.02}, {d, 1, 1}})),
             Role(PartRole::Wheel, Keys({{0.0, 0},
                                         {0.3, 30, 0, "easeIn"},
                                         {1.4, -1080, 0, "linear"},
                                         {1.45, -1150, 0, "easeOut"},
                                         {2.7, -2520, 0, "linear"},
                                         {d, -2520}})),
             Role(PartRole::Head, Swing(d, 0.3, 3.0, 4, 6)),
             Role(PartRole::Arm, Swing(d, 0.3, 3.0, 4, 15), Mirror::Side),
             Role(PartRole::Ear, Swing(d, 0.3, 3.0, 6, 12)),
             Role(PartRole::Tail, Swing(d, 0.2, 3.0, 8, 15)),
             Role(PartRole::Leg, Swing(d, 0.3, 3.0, 4, 5), Mirror::Alternate),
             Role(PartRole::Wing, Swing(d, 0.3, 3.0, 6, 15), Mirror::Side),
             Role(PartRole::Fin, Swing(d, 0.3, 3.0, 6, 10)),
             Role(PartRole::Other, Swing(d, 0.3, 3.0, 6, 6))}};
}

// The body climbs to 110, sinks to 80 and climbs again before coming down. It turns about its
// centre, as nothing stands on the ground. The wings beat through the whole length, ten swings of
// 0.28 seconds, and still start and end at zero.
Motion Flap() {
    constexpr double d = 2.8;
    return {d, Anchor::Centre,
            {Body(Channel::Translate, Keys({{0.0, 0, 0}, {0.8, 0, 110}, {1.6, 0, 80}, {2.2, 0, 110}, {d, 0, 0}})),
             Body(Channel::Rotate, Swing(d, 0.2, 2.6, 3, 4)),
             Role(PartRole::Wing, Swing(d, 0.0, d, 10, 30), Mirror::Side),
             Role(PartRole::Head, Swing(d, 0.3, 2.5, 4, 8)),
             Role(PartRole::Tail, Swing(d, 0.2, 2.6, 6, 15)),
             Role(PartRole::Leg, Swing(d, 0.3, 2.5, 4, 8), Mirror::Alternate),
             Role(PartRole::Ear, Swing(d, 0.2, 2.6, 6, 12)),
             Role(PartRole::Arm, Swing(d, 0.2, 2.6, 8, 25), Mirror::Side),
             Role(PartRole::Fin, Swing(d, 0.2, 2.6, 6, 12)),
             Role(PartRole::Wheel, Keys({{0, 0}, {d, -360}})),
             Role(PartRole::Other, Swing(d, 0.3, 2.5, 4, 6))}};
}

// Height and tilt use the same key times, so they read as one movement: up 60 with 6 degrees at
// 0.75, down 40 with -5 degrees at 1.5. Fins, legs and arms alternate in sign by their order in
// the rig, while wings are mirrored by side.
Motion Swim() {
    constexpr double d = 3.0;
    return {d, Anchor::Centre,
            {Body(Channel::Translate, Keys({{0.0, 0, 0}, {0.75, 0, 60}, {1.5, 0, -40}, {2.25, 0, 50}, {d, 0, 0}})),
             Body(Channel::Rotate, Keys({{0.0, 0}, {0.75, 6}, {1.5, -5}, {2.25, 5}, {d, 0}})),
             Role(PartRole::Tail, Swing(d, 0.0, d, 10, 20)),
             Role(PartRole::Fin, Swing(d, 0.1, 2.9, 8, 18), Mirror::Alternate),
             Role(PartRole::Head, Swing(d, 0.3, 2.7, 3, 5)),
             Role(PartRole::Leg, Swing(d, 0.2, 2.8, 8, 12), Mirror::Alternate),
             Role(PartRole::Arm, Swing(d, 0.2, 2.8, 6, 15), Mirror::Alternate),
             Role(PartRole::Wing, Swing(d, 0.0, d, 6, 20), Mirror::Side),
             Role(PartRole::Ear, Swing(d, 0.2, 2.8, 6, 10)),
             Role(PartRole::Wheel, Keys({{0, 0}, {d, -360}})),
             Role(PartRole::Other, Swing(d, 0.3, 2.7, 4, 6))}};
}

// Swing's times are often endless fractions: a first peak at 0.1 + 2.2 / 12 is written as 0.2833.
double Rounded(double value) { return std::round(value * 10000.0) / 10000.0; }

// sign mirrors angles only; x and y are written as the table has them.
nlohmann::ordered_json TrackJson(const Move& move, double sign) {
    nlohmann::ordered_json keys = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < move.keys.size(); ++i) {
        const Key& key = move.keys[i];
        nlohmann::ordered_json entry = {{"time", Rounded(key.time)}};
        // A rotation reads only the key's first number and ignores the second.
        if (move.channel == Channel::Rotate) entry["angle"] = Rounded(sign * key.a);
        else entry.update({{"x", Rounded(key.a)}, {"y", Rounded(key.b)}});
        // A curve shapes the way to the next key, so the last key has none to write.
        if (i + 1 < move.keys.size()) entry["curve"] = key.curve;
        keys.push_back(std::move(entry));
    }
    return keys;
}

const char* ChannelName(Channel channel) {
    switch (channel) {
        case Channel::Rotate: return "rotate";
        case Channel::Translate: return "translate";
        case Channel::Scale: return "scale";
    }
    // Reached only by a value outside the enum.
    return "";
}

}  // namespace

// The tables are built once, on the first call, and C++ makes that initialisation thread-safe, so
// parallel bakes can share them. The returned reference stays valid for the rest of the run. A
// motion without an entry makes at() throw std::out_of_range, so a new motion needs its line here.
const Motion& FinaleChoreography::Of(FinaleMotion motion) {
    static const std::map<FinaleMotion, Motion> motions = {
        {FinaleMotion::Hop, Hop()},     {FinaleMotion::Wiggle, Wiggle()}, {FinaleMotion::Wave, Wave()},
        {FinaleMotion::Drive, Drive()}, {FinaleMotion::Flap, Flap()},     {FinaleMotion::Swim, Swim()}};
    return motions.at(motion);
}

// The result maps bone to channel to track. A second move for the same bone and channel would
// replace the first, so a table must give each part at most one move per channel. A role the rig
// lacks adds nothing.
nlohmann::ordered_json FinaleChoreography::Animation(const PictureRig& rig, Point anchor) {
    const Motion& motion = Of(rig.Motion());
    nlohmann::ordered_json bones = nlohmann::ordered_json::object();
    for (const Move& move : motion.moves) {
        // Body moves are written as they stand, since mirroring concerns parts only.
        if (!move.role) {
            bones[PictureRig::kBody][ChannelName(move.channel)] = TrackJson(move, 1.0);
            continue;
        }
        // Counted afresh for each move and before the First and Others filter, so a part has the
        // same number in every move of its role.
        int index = 0;  // among the parts of the role
        for (const RigPart& part : rig.Parts()) {
            if (part.role != *move.role) continue;
            const int at = index++;
            if ((move.which == Which::First && at != 0) || (move.which == Which::Others && at == 0)) continue;
            double sign = 1.0;
            // Four legs in rig order get +, -, +, -, so neighbours swing in opposite directions.
            if (move.mirror == Mirror::Alternate && at % 2 == 1) sign = -1.0;
            // Turning counter-clockwise lifts what sticks out to the right, clockwise what sticks out left.
            if (move.mirror == Mirror::Side && part.pivot.x < anchor.x) sign = -1.0;
            // With the anchor at x 200, an arm jointed at x 150 gets -60 where one at x 250 gets
            // 60, and both lift. A joint exactly on the anchor's x keeps the table's sign.
            bones[part.name][ChannelName(move.channel)] = TrackJson(move, sign);
        }
    }
    // The name is the same constant that the skeleton gives as its default animation, so the two
    // have to change together.
    return {{"name", kAnimation}, {"duration", motion.duration}, {"bones", bones}};
}

}  // namespace quodra::bake
