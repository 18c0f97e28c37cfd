/*
 * Folds the groups on an object and its ancestors into one State, starting from the fully visible,
 * interactive default and walking up the parent chain.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace quodra {

CanvasGroup::State CanvasGroup::State::With(const CanvasGroup& group) const {
    if (!group.Enabled()) return *this;
    return {alpha * group.m_alpha, interactable && group.m_interactable, blocksRaycasts && group.m_blocksRaycasts};
}

// NaN is handled apart because std::clamp would let it through, and it would then spread to every
// alpha multiplied by it.
void CanvasGroup::SetAlpha(float alpha) { m_alpha = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f); }

CanvasGroup::State CanvasGroup::StateOf(const GameObject& object) {
    State state;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        for (const CanvasGroup* group : t->GetGameObject().GetComponents<CanvasGroup>()) state = state.With(*group);
    return state;
}

}  // namespace quodra
