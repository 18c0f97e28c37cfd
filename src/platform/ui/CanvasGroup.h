// Fades and gates a whole UI subtree: alpha multiplies every graphic below it,
// interactable off keeps the subtree from reacting to the pointer (it still catches the
// pointer), blocks-input off lets the pointer pass through it to what is underneath.
// Nested groups multiply their alphas and AND their flags; a disabled group counts as
// absent.
#pragma once

#include "platform/core/Component.h"

namespace quodra {

class GameObject;

class CanvasGroup : public Component {
public:
    // What a subtree gets from every group at or above it.
    struct State {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
        State With(const CanvasGroup& group) const;
    };

    float Alpha() const { return m_alpha; }
    void SetAlpha(float alpha);  // 0-1, clamped
    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool interactable) { m_interactable = interactable; }
    bool BlocksRaycasts() const { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { m_blocksRaycasts = blocks; }

    // Combined with every enabled group on this object and its ancestors.
    State Effective() const { return StateOf(GetGameObject()); }
    static State StateOf(const GameObject& object);

private:
    float m_alpha = 1.0f;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
};

}  // namespace quodra
