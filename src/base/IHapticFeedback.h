// What the frame's views and the settings need of the haptics service. The service
// (HapticManager) builds on the frame, so the frame reaches it through this interface
// rather than linking it.
#pragma once

#include "platform/core/Runtime.h"

namespace quodra {

class IHapticFeedback {
public:
    virtual ~IHapticFeedback() = default;

    virtual void HapticSelection() = 0;
    virtual void HapticWarning() = 0;
    // The global switch: while off no haptic of any kind is felt.
    virtual void SetHapticsActive(bool active) = 0;

    // The active haptics service in the loaded scenes, or null.
    static IHapticFeedback* Find() { return FindObjectOfType<IHapticFeedback>(); }
};

}  // namespace quodra
