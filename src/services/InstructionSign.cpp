#include "services/InstructionSign.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace quodra {

void InstructionSign::Awake() { Group().SetAlpha(0.0f); }

CanvasGroup& InstructionSign::Group() {
    if (!m_group) {
        m_group = GetComponent<CanvasGroup>();
        if (!m_group) m_group = GetGameObject().AddComponent<CanvasGroup>();
    }
    return *m_group;
}

void InstructionSign::Show() {
    GetGameObject().SetActive(true);
    FadeTo(1.0f, Ease::OutCubic, false);
}

void InstructionSign::Hide() { FadeTo(0.0f, Ease::InCubic, true); }

void InstructionSign::FadeTo(float alpha, Ease ease, bool deactivateAtEnd) {
    m_fade.Kill();
    CanvasGroup* group = &Group();
    m_fade = Tween::To(
                 group, [group] { return group->Alpha(); }, [group](float a) { group->SetAlpha(a); }, alpha,
                 m_fadeTime)
                 .SetEase(ease)
                 .SetClock(TweenClock::Real);  // a UI fade: it goes on while the game is paused
    if (deactivateAtEnd) {
        GameObject* object = &GetGameObject();
        // The tween dies with the group, which lives on the object: it is alive here.
        m_fade.OnComplete([object] { object->SetActive(false); });
    }
}

}  // namespace quodra
