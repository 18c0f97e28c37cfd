#include "frame/BaseView.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/AnimationClip.h"

#include <string>
#include <utility>

namespace quodra {

void BaseView::Awake() {
    UIView::Awake();
    m_animations = GetComponent<Animation>();
    if (!m_animations) {
        Log::Warning("View '" + m_viewId + "' on '" + Name() + "' has no Animation; it opens and closes without clips");
        return;
    }
    // Screen animations are UI timing, like the fades: they go on while the game is paused.
    m_animations->SetUseUnscaledTime(true);
    m_animations->RegisterAnimationEvent("OnOpenAnimationFinished", *this, [this] { OnOpenAnimationFinished(); });
    m_animations->RegisterAnimationEvent("OnCloseAnimationFinished", *this, [this] { OnCloseAnimationFinished(); });
}

void BaseView::OpenAnimated(std::function<void()> onComplete) {
    m_onOpenCompleted = std::move(onComplete);
    // Without its clip the view still has to finish opening.
    if (!PlayClip(m_openAnimation, "open")) OnOpenAnimationFinished();
}

void BaseView::CloseAnimated(std::function<void()> onComplete) {
    m_onCloseCompleted = std::move(onComplete);
    if (!PlayClip(m_closeAnimation, "close")) OnCloseAnimationFinished();
}

void BaseView::OnOpenAnimationFinished() {
    // Taken out first: the completion may open the view animated again.
    if (std::function<void()> done = std::exchange(m_onOpenCompleted, nullptr)) done();
}

void BaseView::OnCloseAnimationFinished() { Close(); }

void BaseView::CloseComplete() {
    UIView::CloseComplete();
    if (std::function<void()> done = std::exchange(m_onCloseCompleted, nullptr)) done();
}

bool BaseView::PlayClip(const std::shared_ptr<const AnimationClip>& clip, const char* role) {
    if (!m_animations) return false;  // warned at creation
    if (!clip) {
        Log::Warning("View '" + m_viewId + "' has no " + role + " clip");
        return false;
    }
    if (!m_animations->HasClip(clip->Name())) m_animations->AddClip(clip);
    return m_animations->Play(clip->Name());
}

}  // namespace quodra
