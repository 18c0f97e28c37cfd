// Pulls the particles of UI particle effects towards a goal element and ends each one
// once it has gone past it: collected stars flying to a counter, for instance. Works on
// the particle system of its object (or, with m_withChildren, on every system of the
// object and its descendants), drawn by a UiParticleRenderer on this object. The
// systems simulate in local space, so that their particles are in this object's units.
//
// Every frame:
//   1. the first frame only: the systems are gathered (also when no goal is set);
//   2. without a goal nothing more happens;
//   3. while m_scale is 0 it is read from the UiParticleRenderer on this object;
//   4. for each system, the goal's position in this object's space, in particle units,
//      is T; each particle past m_startLifeRatio of its life gets a pull of
//      m_magnetMultiplier towards T added to its velocity (per frame, so it speeds up),
//      and dies this frame once T . pull < -0.3 (it has passed the goal).
// At most ParticleBufferSize particles of a system are handled a frame, through one
// buffer shared by every instance, so frames allocate nothing.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/particles/Particle.h"

#include <array>
#include <cstddef>
#include <vector>

namespace quodra {

class ParticleSystem;
class RectTransform;

class UIParticleTargetFollow : public Component {
public:
    static constexpr std::size_t ParticleBufferSize = 1000;

    // Configuration: the element the particles fly to; nothing happens while it is unset.
    Ref<RectTransform> m_goal;
    // Configuration: drive every system on this object and its descendants, not only
    // the one on this object.
    bool m_withChildren = false;
    // Configuration: 0-1 of its life a particle lives before it is pulled.
    float m_startLifeRatio = 0.0f;
    // Configuration: particle units per second added to the velocity each frame.
    float m_magnetMultiplier = 1.0f;

    // The systems driven, gathered on the first frame and kept.
    std::vector<Ref<ParticleSystem>> m_system;
    // Canvas units per particle unit, from the UI renderer on the first frame with a goal.
    float m_scale = 0.0f;

    // Whether the first frame has gathered the systems.
    bool SystemsGathered() const { return m_systemsGathered; }

protected:
    void Update() override;

private:
    static std::array<Particle, ParticleBufferSize> m_particles;

    bool m_systemsGathered = false;
    bool m_reportedNoScale = false;
};

}  // namespace quodra
