// The parental gate's ten-key pad: each key, bound in the scene, calls OnKeyClicked with
// the digit it shows, and whoever listens hears the digit through OnNumberTyped. The pad
// itself keeps nothing: what the digits mean is the listener's business.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace quodra {

class NumberKeypad : public Component {
public:
    // Raised with the digit (0-9) of every key clicked.
    Event<int> OnNumberTyped;

    // Bound to each key with the digit it shows.
    void OnKeyClicked(int number);
};

}  // namespace quodra
