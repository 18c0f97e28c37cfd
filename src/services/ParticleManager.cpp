/*
 * Turns an id into a live particle object: the id is checked against the list loaded in Awake, the
 * first matching template is copied under a parent, and the copy's ParticleSystem is returned once
 * placed. Both CreateParticle overloads share Instantiate and differ in the parent and in the
 * transform values they write afterwards. A null from any step passes straight up, so callers must
 * check the result.
 */
#include "services/ParticleManager.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/particles/ParticleSystem.h"

#include <string>

namespace quodra {

void ParticleManager::Awake() {
    SingletonMB<ParticleManager>::Awake();
    // Logs "ParticleIds file not found in Resources" (information) when missing.
    m_ids = IdList::Load<ParticleIds>();
}

const quodra::Template* ParticleManager::GetParticleTemplate(std::string_view id) const {
    if (!m_ids || !m_ids->Exists(id)) {
        Log::Warning(std::string(id) + " is not registered in ParticleIds file");
        return nullptr;
    }
    for (const ParticleData& data : m_particlesList)
        if (data.Id == id) return &data.Template;
    return nullptr;
}

ParticleSystem* ParticleManager::CreateParticle(std::string_view id, Vector3 worldPosition, bool selfDestruct) {
    ParticleSystem* system = Instantiate(id, &GetTransform(), selfDestruct);
    if (!system) return nullptr;
    Transform& transform = system->GetTransform();
    // Written in world terms after parenting, so the manager's own position does not shift the
    // effect.
    transform.SetPosition(worldPosition);
    transform.SetRotation(0.0f);
    return system;
}

ParticleSystem* ParticleManager::CreateParticle(std::string_view id, Transform* parent, Vector3 localPosition,
                                                bool selfDestruct) {
    ParticleSystem* system = Instantiate(id, parent, selfDestruct);
    if (!system) return nullptr;
    Transform& transform = system->GetTransform();
    transform.SetLocalPosition(localPosition);
    transform.SetLocalScale(Vector3::One());
    transform.SetLocalRotation(0.0f);
    return system;
}

ParticleSystem* ParticleManager::Instantiate(std::string_view id, Transform* parent, bool selfDestruct) {
    const quodra::Template* source = GetParticleTemplate(id);
    // Covers both an id without a template and an entry whose template tests false.
    if (!source || !*source) return nullptr;
    GameObject* object = source->Instantiate(parent);
    if (!object) return nullptr;
    // The factory built the object under parent with its own local values.
    ParticleSystem* system = object->GetComponent<ParticleSystem>();
    if (!system) {
        Log::Warning("[ParticleManager] The template of " + std::string(id) +
                     " builds no particle system on its root; the copy is removed");
        // The copy already hangs under parent by now, so returning null without destroying it
        // would leave a stray object there.
        object->GetRuntime().DestroyImmediate(*object);
        return nullptr;
    }
    if (selfDestruct) system->SetStopAction(ParticleStopAction::Destroy);
    return system;
}

}  // namespace quodra
