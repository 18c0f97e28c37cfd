// Makes particle effects by id: copies of the templates configured in the scene, placed
// in the world or under a given parent, optionally removing themselves once their effect
// has finished. A singleton service; the ids it accepts are those of the "ParticleIds"
// list of the built-in resources.
//
// The copies are returned unstarted; callers Play them (after rescaling or moving them
// if they wish).
#pragma once

#include "frame/IdList.h"
#include "base/SingletonMB.h"
#include "platform/core/Vector.h"
#include "services/ParticleData.h"

#include <memory>
#include <string_view>
#include <vector>

namespace quodra {

class ParticleSystem;
class Transform;

class ParticleManager : public SingletonMB<ParticleManager> {
public:
    ParticleManager() = default;
    explicit ParticleManager(std::vector<ParticleData> particles) : m_particlesList(std::move(particles)) {}

    // Configuration: the effects, searched in this order.
    std::vector<ParticleData> m_particlesList;

    // A copy of the effect at a world position (identity rotation), a child of this
    // manager's object. Null for an id without a template (see GetParticleTemplate). With
    // selfDestruct, the copy's object is removed once its effect has finished.
    ParticleSystem* CreateParticle(std::string_view id, Vector3 worldPosition, bool selfDestruct);
    // A copy made a child of parent (keeping the template's local values), then placed at
    // localPosition with local scale (1, 1, 1) and no local rotation, so it takes on the
    // parent's scale.
    ParticleSystem* CreateParticle(std::string_view id, Transform* parent, Vector3 localPosition, bool selfDestruct);

    // The template of the first entry with this id. Null, with the warning
    // "<id> is not registered in ParticleIds file", for an id the ParticleIds list does not
    // hold; null without a word when no entry has it.
    const quodra::Template* GetParticleTemplate(std::string_view id) const;

    // The list loaded at start-up; null when it was missing.
    const std::shared_ptr<ParticleIds>& Ids() const { return m_ids; }

protected:
    void Awake() override;

private:
    ParticleSystem* Instantiate(std::string_view id, Transform* parent, bool selfDestruct);

    std::shared_ptr<ParticleIds> m_ids;
};

}  // namespace quodra
