// A view with an opening and a closing clip played on the Animation of its object.
// Derived views open with Open(parameters) and then OpenAnimated(nullptr), and close
// themselves with CloseAnimated(then), where `then` usually opens the next view.
//
// The clips reach this view through events named "OnOpenAnimationFinished" and
// "OnCloseAnimationFinished", placed at their ends by their authors.
#pragma once

#include "frame/UIView.h"
#include "platform/core/Ref.h"

#include <functional>
#include <memory>

namespace quodra {

class Animation;
class AnimationClip;

class BaseView : public UIView {
public:
    // Configuration: played by name on the object's Animation (added to it when it does
    // not hold a clip of that name).
    std::shared_ptr<const AnimationClip> m_openAnimation;
    std::shared_ptr<const AnimationClip> m_closeAnimation;

    // Plays the open clip, stopping any other; onComplete (may be null) is called at the
    // clip's end event.
    void OpenAnimated(std::function<void()> onComplete);
    // Plays the close clip; its end event starts the fade-out, and onComplete (may be
    // null) is called once the view has closed.
    void CloseAnimated(std::function<void()> onComplete);

    // The clips' end events.
    void OnOpenAnimationFinished();
    void OnCloseAnimationFinished();

protected:
    // The UIView step, then finds the Animation and registers the two end events on it.
    void Awake() override;
    // The UIView step (closed event, deactivation), then the pending close completion.
    void CloseComplete() override;

    Ref<Animation> m_animations;
    std::function<void()> m_onOpenCompleted;   // pending, cleared when called
    std::function<void()> m_onCloseCompleted;  // pending, cleared when called

private:
    // False (after a warning) when the clip cannot be played.
    bool PlayClip(const std::shared_ptr<const AnimationClip>& clip, const char* role);
};

}  // namespace quodra
