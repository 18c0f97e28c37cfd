// The handle on a background scene load. The scene is built during the frame of the
// request and then held until activation is allowed; it replaces the current scene at
// the end of the first frame in which both hold.
#pragma once

#include "platform/core/Event.h"

#include <string>

namespace quodra {

class SceneLoadOperation {
public:
    explicit SceneLoadOperation(std::string sceneName) : m_sceneName(std::move(sceneName)) {}

    const std::string& SceneName() const { return m_sceneName; }
    bool AllowSceneActivation() const { return m_allowActivation; }
    void SetAllowSceneActivation(bool allow) { m_allowActivation = allow; }
    // 0 before the scene is built, 0.9 while it is held back, 1 once active.
    float Progress() const { return m_progress; }
    bool IsDone() const { return m_done; }

    // Raised once, just after the scene has become active.
    Event<> OnCompleted;

private:
    friend class Runtime;
    std::string m_sceneName;
    bool m_allowActivation = true;
    float m_progress = 0.0f;
    bool m_done = false;
};

}  // namespace quodra
