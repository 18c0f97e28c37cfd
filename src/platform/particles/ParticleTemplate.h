// Particle effects authored as JSON among the built-in resources, and the templates that
// build them into the scene. A template's root object gets a ParticleSystem and its
// renderer; each entry of "children" becomes a child object with a system of its own.
//
// Format (every field optional; the defaults are those of ParticleSettings):
//
//   {
//     "duration": 1.0,              seconds of one emission cycle, above 0
//     "looping": false,             start the cycle again when it ends
//     "playOnAwake": true,          start playing as soon as the object exists
//     "maxParticles": 1000,         pool size, 1-100000
//     "simulationSpace": "local",   "local" (move with the object) or "world"
//     "stopAction": "none",         once played and finished: "none", "destroy", "disable"
//     "seed": 0,                    random sequence; 0 gives every copy its own
//     "rateOverTime": 0,            particles per second while emitting
//     "bursts": [{"time": 0, "count": 20}],   seconds into the cycle; count is a range
//     "shape": {"type": "circle", "radius": 0, "angle": 25, "direction": 90},
//                                   "point" | "circle" | "cone"; radius in units, angle
//                                   degrees either side of direction (cone), direction
//                                   degrees counter-clockwise from +x
//     "startLifetime": 1,           seconds, above 0             } each a range: a number,
//     "startSpeed": 5,              units per second             } or {"min": a, "max": b}
//     "startSize": 1,               units across                 } drawn anew for every
//     "startRotation": 0,           degrees                      } particle
//     "rotationSpeed": 0,           degrees per second           }
//     "startColor": "#FFD54F",      a colour, {"min": c, "max": c} (a random blend of the
//                                   two) or {"oneOf": [c, ...]} (one of up to 8)
//     "gravity": 0,                 units per second squared, towards -y
//     "drag": 0,                    per second, 0 or more: how fast speed dies away
//     "sizeOverLifetime": [[0, 1], [1, 0]],      up to 8 keys [time 0-1, factor], or a number
//     "colorOverLifetime": [[0, "#FFFFFF"], [1, "#FFFFFF00"]],   up to 8 keys [time, colour]
//     "texture": "particles/star.png",  a PNG below the resource folder; none: the sparkle
//     "blending": "alpha",          straight alpha, the one mode the renderer blends with
//     "renderer": "world",          "world" (sorted with sprites) or "ui" (inside a canvas)
//     "sortingOrder": 0,            world renderer
//     "uiScale": 1,                 UI renderer: canvas units per unit, above 0
//     "children": [ { ...another effect in this format... } ]   up to 4 levels deep
//   }
//
// Colours are "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] with channels 0-1.
// Units are world units for a world renderer (before the object's scale) and uiScale
// canvas units inside the UI. A field this format does not know makes the file malformed,
// so that a misspelt one is not silently ignored.
#pragma once

#include "platform/core/Template.h"
#include "platform/particles/ParticleSettings.h"

#include <optional>
#include <string>
#include <string_view>

namespace quodra {

class GameObject;
class Transform;

class ParticleTemplate {
public:
    // The settings the text describes, or nothing with the reason in *problem. A texture
    // that cannot be loaded is not fatal: one warning, and the sparkle is used.
    // source names the file in that warning.
    static std::optional<ParticleSettings> Parse(std::string_view text, std::string* problem = nullptr,
                                                 std::string_view source = {});

    // The effect of the built-in resource `name` ("particles/MagicPoof" reads
    // <resources>/particles/MagicPoof.json). Nothing, after one error line naming the
    // resource and the reason, when it is missing or malformed.
    static std::optional<ParticleSettings> LoadSettings(std::string_view name);

    // A template that builds the resource's effect; an empty template (after that error
    // line) when it cannot be read, so that nothing is ever spawned from it.
    static Template Load(std::string_view name);
    static Template FromSettings(std::string name, ParticleSettings settings);

    // Makes the effect's object, named `name`, under parent (null: a root of the active
    // scene) at its local origin.
    static GameObject* Build(const ParticleSettings& settings, const std::string& name, Transform* parent);
};

}  // namespace quodra
