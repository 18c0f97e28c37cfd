// An authored animation of an object and its children: keyframed property curves over a
// length, and named events at given times. Played by Animation and Animator.
//
// File format (JSON):
//   {
//     "length": 0.5,                       seconds, 0 or more (required)
//     "wrap": "once",                      once (default) | loop | clampForever
//     "curves": [                          optional
//       { "path": "Panel/Title",           child names from the animated object down;
//                                          "" or absent: the object itself
//         "property": "localScale.x",      see below
//         "interpolation": "linear",       linear (default) | step (hold each key's value)
//         "keys": [[0, 0.0], [0.5, 1.0]] } [time in seconds, value], times not decreasing
//     ],
//     "events": [ { "time": 0.5, "name": "OnOpenAnimationFinished" } ]   time within 0..length
//   }
// Properties: localPosition.x|y|z, localScale.x|y|z, localScale (x and y together),
// localRotation (degrees), anchoredPosition.x|y and sizeDelta.x|y (RectTransform),
// canvasGroup.alpha (CanvasGroup), color.r|g|b|a (the Image, RawImage or Text), active
// (the object is active while the value is 0.5 or more). A curve whose object or
// component is missing is skipped when sampled.
//
// A file that cannot be read or does not follow this format logs one error naming the
// file and the reason, and yields no clip.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

class GameObject;

enum class ClipWrap { Once, Loop, ClampForever };

enum class ClipProperty {
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalScaleX,
    LocalScaleY,
    LocalScaleZ,
    LocalScale,
    LocalRotation,
    AnchoredPositionX,
    AnchoredPositionY,
    SizeDeltaX,
    SizeDeltaY,
    CanvasGroupAlpha,
    ColorR,
    ColorG,
    ColorB,
    ColorA,
    Active,
};

class AnimationClip {
public:
    enum class Interpolation { Linear, Step };

    struct Key {
        double time = 0.0;  // seconds
        float value = 0.0f;
    };

    struct Curve {
        std::string path;
        ClipProperty property = ClipProperty::LocalPositionX;
        Interpolation interpolation = Interpolation::Linear;
        std::vector<Key> keys;  // at least one, times not decreasing
        float Evaluate(double time) const;
    };

    struct Event {
        double time = 0.0;  // seconds
        std::string name;
    };

    AnimationClip(std::string name, double length, ClipWrap wrap = ClipWrap::Once);

    // From a JSON file, or from JSON text (source names it in errors). Null on error.
    static std::shared_ptr<AnimationClip> Load(const std::filesystem::path& file);
    static std::shared_ptr<AnimationClip> FromJson(std::string_view json, const std::string& source,
                                                   std::string name = {});
    // From the built-in resources: "Animations/HomeOpen" reads Animations/HomeOpen.json.
    static std::shared_ptr<AnimationClip> FromResource(std::string_view name);

    static std::optional<ClipProperty> ParseProperty(std::string_view name);

    const std::string& Name() const { return m_name; }
    double Length() const { return m_length; }
    ClipWrap Wrap() const { return m_wrap; }
    const std::vector<Curve>& Curves() const { return m_curves; }
    const std::vector<Event>& Events() const { return m_events; }  // in time order

    // For clips built in code. A curve without keys is ignored; keys and events are kept
    // in time order.
    void AddCurve(Curve curve);
    void AddEvent(double time, std::string name);

    // Poses the root's objects as the curves are at this time (seconds, clamped to the
    // clip's length).
    void Sample(GameObject& root, double time) const;

private:
    std::string m_name;
    double m_length;
    ClipWrap m_wrap;
    std::vector<Curve> m_curves;
    std::vector<Event> m_events;
};

}  // namespace quodra
