/*
 * Shows or hides the spinner's object and runs an endless relative rotation on its turning part.
 * Toggle activates the object before starting the rotation, and stops the rotation before hiding
 * the object. No tween is stored: StopLoader reaches it through the part's transform.
 */
#include "screens/Spinner.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

namespace quodra {

void Spinner::Toggle(bool display) {
    if (display) {
        GetGameObject().SetActive(true);
        StartLoader();
    } else {
        StopLoader();
        GetGameObject().SetActive(false);
    }
}

void Spinner::StartLoader() {
    if (!m_rotatingPart) {
        Log::Warning("Spinner on '" + Name() + "' has no rotating part; nothing turns");
        return;
    }
    // Ends any earlier rotation, which would otherwise add to the new one. Coming before the
    // frequency check, it also leaves the part still when the frequency is rejected.
    StopLoader();
    // The negated comparison catches NaN as well as zero and below, before the division. At 2
    // turns per second a turn takes 0.5 seconds.
    if (!(m_frequency > 0.0f) || !std::isfinite(m_frequency)) {
        Log::Warning("Spinner on '" + Name() + "': frequency " + NumberText(m_frequency) +
                     " is not a positive number of turns per second; it does not turn");
        return;
    }
    // Negative degrees turn clockwise on screen; incremental loops keep adding a turn
    // rather than snapping back, so the motion never jumps.
    Tween::RotateLocal(m_rotatingPart->GetTransform(), -360.0f, 1.0f / m_frequency)
        .SetRelative()
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);
}

void Spinner::StopLoader() {
    if (m_rotatingPart) Tween::KillAll(m_rotatingPart->GetTransform());
}

}  // namespace quodra
