// The finale marking of a level picture: the motion on its root (data-finale) and the
// parts its colour and contours groups wrap in <g data-part="NAME">, each with the rig
// its colour group carries (role, pivot, parent, layer). Everything outside the parts is
// the part "body". Also makes, for one part, the picture with everything else left out.
#pragma once

#include "LevelPicture.h"

#include <optional>
#include <string>
#include <vector>

namespace quodra::bake {

enum class FinaleMotion { Hop, Wiggle, Wave, Drive, Flap, Swim };
enum class PartRole { Head, Ear, Tail, Leg, Arm, Wing, Fin, Wheel, Other };

struct RigPart {
    std::string name;
    PartRole role = PartRole::Other;
    Point pivot;                   // picture pixels, y down
    std::string parent = "body";   // "body" or another part's name
    bool behind = false;           // drawn under the body
};

class PictureRig {
public:
    static constexpr const char* kBody = "body";
    static constexpr int kMinimumParts = 2;
    static constexpr int kMaximumParts = 6;

    // Nothing when the picture has no data-finale (and no parts). Throws BakeError
    // ("<file>: <element>: <reason>") on bad marking: an unknown motion or role, a pivot
    // outside the picture, an unknown or cyclic parent, a part named twice, a nested part.
    static std::optional<PictureRig> Read(const LevelPicture& picture);

    FinaleMotion Motion() const { return m_motion; }
    // In the colour group's document order.
    const std::vector<RigPart>& Parts() const { return m_parts; }
    const RigPart* Find(const std::string& name) const;

    // The picture's SVG text keeping of its colour and contours only what belongs to the
    // part (kBody: everything outside the parts); definitions (clip paths, gradients) stay.
    std::string PartText(const std::string& name) const;

    static const char* MotionName(FinaleMotion motion);

private:
    PictureRig(std::string text, std::filesystem::path file, FinaleMotion motion, std::vector<RigPart> parts);

    std::string m_text;
    std::filesystem::path m_file;
    FinaleMotion m_motion;
    std::vector<RigPart> m_parts;
};

}  // namespace quodra::bake
