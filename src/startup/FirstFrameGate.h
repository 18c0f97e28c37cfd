// Keeps the objects it is given inactive until the scene's first frame has been drawn and
// presented, then runs its preparation (loads their configuration needs: sounds, effects)
// and activates them, and goes: what the first frame does not show starts after it, so
// the window shows the game at once.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <functional>
#include <vector>

namespace quodra {

class GameObject;

class FirstFrameGate : public Component {
public:
    // The objects are made inactive now and active after the first frame, just after
    // prepare (if any) has run.
    explicit FirstFrameGate(std::vector<GameObject*> held, std::function<void()> prepare = {});

protected:
    void Start() override;

private:
    Routine OpenAfterFirstFrame();

    std::vector<Ref<GameObject>> m_held;
    std::function<void()> m_prepare;
};

}  // namespace quodra
