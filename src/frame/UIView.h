// Base of every screen: a panel under the UI canvas, named by an id of the ViewIds list,
// that fades its canvas group in when opened and out when closed, on real time, and
// says when it has finished each.
//
// States: hidden (inactive) -> opening (active, fading in, IsOpened) -> open (alpha 1,
// interactive, OnViewOpened raised) -> closing (fading out, input blocked) -> hidden
// (not IsOpened, OnViewClosed raised, inactive).
//
// A view must be active in its scene when the scene loads: its creation step hides it.
// Configuration fields are read when that step runs, or at each open and close.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <any>
#include <string>

namespace quodra {

class CanvasGroup;

class UIView : public Component {
public:
    Event<> OnViewOpened;
    // Raised when the close has finished, before the object is deactivated.
    Event<> OnViewClosed;

    // Configuration.
    std::string m_viewId;                 // an id of the ViewIds list
    float m_fadingTime = 0.5f;            // real seconds of each fade; 0 switches at once
    float m_timeBeforeAppearance = 0.0f;  // real seconds between Open and the fade-in
    float m_timeAfterDisappearance = 0.0f;  // real seconds between the fade-out and closed

    // Activates the view, keeps the parameters and fades it in; OnViewOpened follows.
    virtual void Open(std::any parameters = {});
    // Fades the view out; OnViewClosed follows. Neither checks whether the view is open
    // nor stops a fade already running.
    virtual void Close();

    const std::string& Id() const { return m_viewId; }
    // From Open until the close has finished.
    bool IsOpened() const { return m_bOpened; }

protected:
    // Creation step: anchored position (0, 0), canvas group found, Initialize, input
    // off and invisible, object deactivated.
    void Awake() override;
    // For derived views; called once from the creation step.
    virtual void Initialize();
    virtual void OpenComplete();
    // Clears IsOpened, raises OnViewClosed, then deactivates the object.
    virtual void CloseComplete();
    // Alpha 1 or 0, interactable and blocking input or not.
    virtual void Enable(bool enable);
    // The fade of an open (appear) or a close, on real time.
    virtual Routine Appear(bool appear);

    std::any m_parameters;  // what the last Open received
    Ref<CanvasGroup> m_Group;
    bool m_bOpened = false;

private:
    void SetAlpha(float alpha);
};

}  // namespace quodra
