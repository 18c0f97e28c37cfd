/*
 * Passes a component's requests on to its GameObject and, through it, to the Runtime that runs
 * hooks and routines. These calls go through m_gameObject, so the component must already be
 * attached.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace quodra {

Transform& Component::GetTransform() const { return m_gameObject->GetTransform(); }

const std::string& Component::Name() const { return m_gameObject->Name(); }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // The flag is changed before this call so that the Runtime sees the new state.
    m_gameObject->GetRuntime().SyncComponent(*this);
}

bool Component::IsActiveAndEnabled() const {
    return IsAlive() && m_gameObject->GetRuntime().ShouldRun(*this);
}

RoutineId Component::StartRoutine(Routine routine) {
    if (!IsActiveAndEnabled()) {
        Log::Error("Routine couldn't be started because '" + Name() + "' is not active and enabled");
        return {};
    }
    // Passing this as the owner is what lets StopAllRoutines find the routine later.
    return m_gameObject->GetRuntime().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineId id) { m_gameObject->GetRuntime().Routines().Stop(id); }

void Component::StopAllRoutines() { m_gameObject->GetRuntime().Routines().StopAllOwnedBy(this); }

}  // namespace quodra
