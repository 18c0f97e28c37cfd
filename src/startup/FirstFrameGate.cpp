#include "startup/FirstFrameGate.h"

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Runtime.h"

namespace quodra {

FirstFrameGate::FirstFrameGate(std::vector<GameObject*> held, std::function<void()> prepare)
    : m_prepare(std::move(prepare)) {
    // At once: in a scene still being built, before any of them wakes.
    for (GameObject* object : held) {
        if (!object) continue;
        object->SetActive(false);
        m_held.emplace_back(object);
    }
}

void FirstFrameGate::Start() { StartRoutine(OpenAfterFirstFrame()); }

Routine FirstFrameGate::OpenAfterFirstFrame() {
    // Started in the first frame; the next one begins after it was presented.
    co_await NextFrame();
    if (m_prepare) m_prepare();
    for (const Ref<GameObject>& object : m_held)
        if (object) object->SetActive(true);
    Destroy(&GetGameObject());
}

}  // namespace quodra
