// Keeps the objects it is given inactive until the scene's first frame has been drawn and
// presented, then activates them and goes: what the first frame does not show (the
// services, the sounds, the content) starts after it, so the window shows the game at once.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <vector>

namespace quodra {

class GameObject;

class FirstFrameGate : public Component {
public:
    // The objects are made inactive now and active after the first frame.
    explicit FirstFrameGate(std::vector<GameObject*> held);

protected:
    void Start() override;

private:
    Routine OpenAfterFirstFrame();

    std::vector<Ref<GameObject>> m_held;
};

}  // namespace quodra
