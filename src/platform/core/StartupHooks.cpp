#include "platform/core/StartupHooks.h"

#include "platform/core/Log.h"

#include <utility>

namespace quodra {

StartupHooks& StartupHooks::Process() {
    static StartupHooks hooks;
    return hooks;
}

void StartupHooks::RegisterBeforeFirstSceneLoad(std::string name, Hook hook) {
    if (!hook) return;
    if (m_state == State::Done) {
        Log::Warning("Start-up hook '" + name + "' was registered after the first scene load began; it runs now");
        m_hooks.push_back({std::move(name), {}});
        hook();
        return;
    }
    m_hooks.push_back({std::move(name), std::move(hook)});
}

void StartupHooks::RunBeforeFirstSceneLoad() {
    if (m_state != State::Waiting) return;
    // Set first: a hook that loads a scene must not run the hooks again.
    m_state = State::Running;
    // By index, moving each hook out: one registered meanwhile is appended and still runs.
    for (std::size_t i = 0; i < m_hooks.size(); ++i) {
        Hook hook = std::move(m_hooks[i].hook);
        if (hook) hook();
    }
    m_state = State::Done;
}

}  // namespace quodra
