/*
 * Looks up the Animator and the two labels once in Awake, and lets the setters, Open and Close
 * work on those references. Any of them may be absent: its step is then skipped, while the
 * completion events are raised regardless.
 */
#include "services/PopUp.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Text.h"

namespace quodra {
namespace {

Text* LabelOf(const Transform& root, const char* child) {
    Transform* found = root.Find(child);
    return found ? found->GetGameObject().GetComponent<Text>() : nullptr;
}

}  // namespace

void PopUp::Awake() {
    m_animator = GetComponent<Animator>();
    m_title = LabelOf(GetTransform(), "Title");
    m_content = LabelOf(GetTransform(), "Text");
}

void PopUp::SetTitle(const std::string& text) {
    if (m_title) m_title->SetText(text);
}

void PopUp::SetMessage(const std::string& text) {
    if (m_content) m_content->SetText(text);
}

void PopUp::Open() {
    // An inactive popup skips the animation but still reports that it opened.
    if (m_animator && GetGameObject().ActiveInHierarchy()) m_animator->Play(AppearState);
    OnOpenComplete.Raise();
}

void PopUp::Close() {
    if (m_animator) m_animator->Play(DisappearState);
    OnCloseComplete.Raise();
}

}  // namespace quodra
