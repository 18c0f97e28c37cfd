// A popup with a title and a message that animates in and out through the Animator on
// its object (states "appearPopUp" and "disappearPopUp"). The labels are the children
// "Title" and "Text", when present. Opening and closing report completion at once, not
// at the end of the animation.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

#include <string>

namespace quodra {

class Animator;
class Text;

class PopUp : public Component {
public:
    Event<> OnOpenComplete;
    Event<> OnCloseComplete;

    virtual void SetTitle(const std::string& text);
    virtual void SetMessage(const std::string& text);
    // Plays the appear animation when the popup is active in the scene.
    virtual void Open();
    // Plays the disappear animation.
    virtual void Close();
    // Handler of the popup's close button.
    void OnCloseButtonCliked() { Close(); }

    static constexpr const char* AppearState = "appearPopUp";
    static constexpr const char* DisappearState = "disappearPopUp";

protected:
    void Awake() override;

private:
    Ref<Animator> m_animator;
    Ref<Text> m_title;
    Ref<Text> m_content;
};

}  // namespace quodra
