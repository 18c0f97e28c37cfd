#include "frame/UIView.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <string>
#include <utility>

namespace quodra {

void UIView::Awake() {
    RectTransform::Of(GetGameObject()).SetAnchoredPosition({0.0f, 0.0f});
    m_Group = GetComponent<CanvasGroup>();
    if (!m_Group) Log::Warning("View '" + m_viewId + "' on '" + Name() + "' has no CanvasGroup; it cannot fade");
    if (!(m_fadingTime >= 0.0f))
        Log::Warning("View '" + m_viewId + "': fading time " + NumberText(m_fadingTime) +
                     " s is not valid (it must be 0 or more); it switches at once");
    Initialize();
    Enable(false);
    GetGameObject().SetActive(false);
}

void UIView::Initialize() {}

void UIView::Open(std::any parameters) {
    GetGameObject().SetActive(true);
    m_parameters = std::move(parameters);
    m_bOpened = true;
    StartRoutine(Appear(true));
}

void UIView::Close() { StartRoutine(Appear(false)); }

void UIView::OpenComplete() { OnViewOpened.Raise(); }

void UIView::CloseComplete() {
    m_bOpened = false;
    // What it was opened with goes with the visit: a world's pictures are not kept until
    // the next open, which would free them in the middle of it.
    m_parameters.reset();
    OnViewClosed.Raise();
    GetGameObject().SetActive(false);
}

void UIView::Enable(bool enable) {
    if (!m_Group) return;
    m_Group->SetAlpha(enable ? 1.0f : 0.0f);
    m_Group->SetInteractable(enable);
    m_Group->SetBlocksRaycasts(enable);
}

void UIView::SetAlpha(float alpha) {
    if (m_Group) m_Group->SetAlpha(alpha);
}

Routine UIView::Appear(bool appear) {
    Enable(false);
    if (appear) co_await WaitRealSeconds(m_timeBeforeAppearance);
    // Float arithmetic on purpose: with the frame's float delta, a 0.05 s frame and a
    // 0.5 s fade reach t = 1 on the tenth step.
    float t = 0.0f;
    do {
        const float step = static_cast<float>(Time::UnscaledDeltaTime());
        // A fade of no length (or a bad one) ends at once instead of never.
        t = m_fadingTime > 0.0f ? t + step / m_fadingTime : 1.0f;
        const float shown = std::clamp(t, 0.0f, 1.0f);
        SetAlpha(appear ? shown : 1.0f - shown);
        co_await NextFrame();
    } while (t < 1.0f);
    if (appear) {
        Enable(true);
        OpenComplete();
    } else {
        co_await WaitRealSeconds(m_timeAfterDisappearance);
        CloseComplete();
    }
}

}  // namespace quodra
