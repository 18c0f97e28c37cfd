// A skeleton and its named animations as checked plain data (SkeletonReader makes it from
// JSON). Parts are named by file; AnimationTemplate adds their pictures.
//
// Format (JSON). The same text is the source content/animations/<name>/skeleton.json and
// the baked "Skeleton" asset, except that the source names each part by its SVG file in
// parts/ and the asset by the PNG the baker made of it (one file of the asset each).
//
//   {
//     "version": 1,
//     "pixelsPerUnit": 100,      design pixels per world unit, above 0 (default 100)
//     "imageScale": 1,           part-picture pixels per design pixel, above 0 (default 1);
//                                the baker renders each SVG at its viewBox size times this
//     "bones": [                 at least one; a parent may be listed after its children
//       {"name": "root"},                    no parent: hangs on the object's origin
//       {"name": "head", "parent": "root",
//        "x": 0, "y": 120,                   design pixels from the parent's origin, y up
//        "rotation": 0,                      degrees, counter-clockwise
//        "scaleX": 1, "scaleY": 1}           all five optional: 0, 0, 0, 1, 1
//     ],
//     "slots": [                 the pictures, drawn back to front by order, then as listed
//       {"name": "head", "bone": "head", "part": "head.png",
//        "pivot": [0.5, 0.2],                0-1 across the picture from its bottom-left:
//                                            the point put on the bone's origin (default centre)
//        "order": 3,                         default: the slot's index in this list
//        "color": [1, 1, 1, 1]}              multiplies the picture (default white)
//     ],
//     "animations": [            in the order the animation names are listed
//       {"name": "Idle",
//        "duration": 2,                      seconds; default: the time of its last key
//        "bones": {"head": {
//            "rotate":    [{"time": 0, "angle": 0, "curve": "easeInOut"}, ...],
//                                            degrees added to the rest rotation
//            "translate": [{"time": 0, "x": 0, "y": 0}, ...],
//                                            design pixels added to the rest position
//            "scale":     [{"time": 0, "x": 1, "y": 1}, ...]}},
//                                            multiplies the rest scale
//        "slots": {"eyes": {
//            "color":     [{"time": 0, "color": [1, 1, 1, 1]}, ...]}}}
//                                            replaces the slot's colour
//     ],
//     "defaultAnimation": "Idle",  default: the first animation
//     "repeatCount": 1             how many times the default animation plays when started
//                                  with its own count; 0: without end (default 1)
//   }
//
// Keys: times in seconds, 0 or more, strictly increasing along a track; a track has at
// least one key. Before its first key a track holds the first value, after its last key
// the last value. A key's "curve" shapes the change from it to the next key: "linear"
// (default), "stepped" (hold until the next key), "easeIn", "easeOut", "easeInOut", or
// [x1, y1, x2, y2], a cubic bezier through (0, 0) and (1, 1) with those control points (as
// CSS's cubic-bezier; x1 and x2 in 0-1, y1 and y2 free for an overshoot).
// Names are unique among the bones, the slots and the animations. Unknown fields are
// refused, so that a misspelt field is never silently ignored.
#pragma once

#include "platform/anim/KeyCurve.h"
#include "platform/core/Color.h"
#include "platform/core/Vector.h"

#include <string>
#include <string_view>
#include <vector>

namespace quodra {

struct SkeletonData {
    struct BonePose {
        Vector2 position;         // world units, from the parent's origin
        float rotation = 0.0f;    // degrees, counter-clockwise
        Vector2 scale{1.0f, 1.0f};
    };
    struct Bone {
        std::string name;
        int parent = -1;  // index into bones; -1 for a root
        BonePose rest;
    };
    struct Slot {
        std::string name;
        int bone = 0;  // index into bones
        int part = 0;  // index into parts
        Vector2 pivot{0.5f, 0.5f};  // 0-1 across the picture, from its bottom-left
        int order = 0;
        Color color;
    };
    struct Part {
        std::string file;  // a plain file name, e.g. "head.png"
    };

    template <class T>
    struct Key {
        float time = 0.0f;  // seconds
        T value{};
        KeyCurve curve;  // from this key to the next
    };
    struct BoneTrack {
        int bone = 0;
        std::vector<Key<float>> rotate;       // degrees added to the rest rotation
        std::vector<Key<Vector2>> translate;  // world units added to the rest position
        std::vector<Key<Vector2>> scale;      // multiplies the rest scale
    };
    struct SlotTrack {
        int slot = 0;
        std::vector<Key<Color>> color;  // replaces the slot's colour
    };
    struct Animation {
        std::string name;
        float duration = 0.0f;  // seconds
        std::vector<BoneTrack> bones;
        std::vector<SlotTrack> slots;
    };

    // -1 when there is none of that name.
    int FindBone(std::string_view name) const;
    int FindSlot(std::string_view name) const;
    int FindAnimation(std::string_view name) const;

    float pixelsPerUnit = 100.0f;  // design pixels per world unit
    float imageScale = 1.0f;       // part-picture pixels per design pixel
    std::vector<Bone> bones;       // as listed
    std::vector<int> boneOrder;    // every bone index, each after its parent
    std::vector<Slot> slots;       // as listed
    std::vector<int> drawOrder;    // slot indices, back to front
    std::vector<Part> parts;       // distinct part files, in order of first use
    std::vector<Animation> animations;  // as listed
    int defaultAnimation = -1;     // index into animations; -1 when there are none
    int repeatCount = 1;           // plays of the default animation; 0: without end
};

}  // namespace quodra
