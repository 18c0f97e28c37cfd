// Everything that makes one particle effect look the way it does, as a template
// describes it (see ParticleTemplate.h for the file format). Plain values with defaults;
// ParticleSystem copies them when it is made, so changing a template later changes no
// effect already in the scene.
#pragma once

#include "platform/core/Color.h"
#include "platform/particles/ParticleCurve.h"
#include "platform/particles/ParticleGradient.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quodra {

class Texture;

// A number given either as a constant (min == max) or as a range drawn uniformly.
struct ParticleRange {
    float min = 0.0f;
    float max = 0.0f;

    static constexpr ParticleRange Constant(float value) { return {value, value}; }
    // t: 0-1, a uniform draw.
    constexpr float Sample(float t) const { return min + (max - min) * t; }
};

// A start colour: one colour, a blend between two (one draw picks the mix), or one of a
// few colours picked at random.
struct ParticleColorChoice {
    static constexpr std::size_t MaxColors = 8;
    enum class Mode { Constant, Blend, Pick };

    Mode mode = Mode::Constant;
    std::array<Color, MaxColors> colors{Color::White()};
    std::size_t count = 1;

    static ParticleColorChoice Constant(Color color) { return {Mode::Constant, {color}, 1}; }
    static ParticleColorChoice Blend(Color a, Color b) { return {Mode::Blend, {a, b}, 2}; }
    // t: 0-1, a uniform draw.
    Color Sample(float t) const;
};

// A number of particles emitted at once, at a time of the emission cycle.
struct ParticleBurst {
    float time = 0.0f;                            // seconds into the cycle, 0 to duration
    ParticleRange count = ParticleRange::Constant(10);  // particles, rounded to the nearest
};

enum class ParticleShapeType {
    Point,   // from the origin, in every direction
    Circle,  // from anywhere inside a disc of `radius`, straight out from its centre
    Cone,    // from a line `radius` either side of the origin, across `direction`;
             // opening by `angle` either side of it (a line's ends lean out the most)
};

struct ParticleShape {
    ParticleShapeType type = ParticleShapeType::Point;
    float radius = 0.0f;     // simulation units
    float angle = 25.0f;     // degrees either side of the direction, 0-180 (cone)
    float direction = 90.0f; // degrees counter-clockwise from +x (cone; 90 is up)
};

enum class ParticleSimulationSpace {
    Local,  // particles move with the system's object
    World,  // particles stay where they were emitted when the object moves
};

// What happens once the system has played and has nothing left to show.
enum class ParticleStopAction { None, Destroy, Disable };

// How particles are laid over what is under them. Straight alpha is what the render
// backend blends with.
enum class ParticleBlend { Alpha };

// Which renderer a template's object gets.
enum class ParticleRendererKind {
    World,  // a ParticleRenderer, sorted with the sprites
    Ui,     // a UiParticleRenderer, drawn by the canvas it sits in
};

struct ParticleSettings {
    static constexpr int MaxParticlesLimit = 100000;
    static constexpr int MaxDepth = 4;  // levels of children below a template's root

    // Emission cycle.
    float duration = 1.0f;  // seconds of one cycle, above 0
    bool looping = false;   // start the cycle again at its end, else stop emitting
    bool playOnAwake = true;
    int maxParticles = 1000;  // pool size; emission beyond it is dropped
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    ParticleStopAction stopAction = ParticleStopAction::None;
    std::uint32_t seed = 0;  // 0: a different sequence for every system made

    // Emission.
    float rateOverTime = 0.0f;  // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    ParticleShape shape;

    // Each particle at birth.
    ParticleRange startLifetime = ParticleRange::Constant(1.0f);  // seconds, above 0
    ParticleRange startSpeed = ParticleRange::Constant(5.0f);     // units per second
    ParticleRange startSize = ParticleRange::Constant(1.0f);      // units across
    ParticleRange startRotation = ParticleRange::Constant(0.0f);  // degrees
    ParticleRange rotationSpeed = ParticleRange::Constant(0.0f);  // degrees per second
    ParticleColorChoice startColor;

    // Over each particle's life.
    float gravity = 0.0f;  // units per second squared, pulling towards -y
    float drag = 0.0f;     // per second: speed falls by this fraction of itself each second
    ParticleCurve sizeOverLifetime;       // times the start size
    ParticleGradient colorOverLifetime;   // times the start colour

    // Drawing. A null texture draws the built-in sparkle.
    std::shared_ptr<Texture> texture;
    ParticleBlend blend = ParticleBlend::Alpha;
    ParticleRendererKind renderer = ParticleRendererKind::World;
    int sortingOrder = 0;  // world renderer
    float uiScale = 1.0f;  // UI renderer: canvas units per simulation unit, above 0

    // Further systems built as children of this one's object, each with its own settings.
    std::vector<ParticleSettings> children;

    // The first value out of its range (naming it), or nothing when all are usable.
    std::optional<std::string> Problem() const;
};

}  // namespace quodra
