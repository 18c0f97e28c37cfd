// The full-screen loading spinner: a part that turns clockwise without end while content
// loads. The main scene shows and hides it on request.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace quodra {

class RectTransform;

class Spinner : public Component {
public:
    // true: shows the spinner's object and (re)starts the turning; false: stops the
    // turning and hides the object.
    void Toggle(bool display);
    // (Re)starts the turning from the part's current angle.
    void StartLoader();
    // Stops the turning where it is, without hiding anything.
    void StopLoader();

    // Configuration.
    Ref<RectTransform> m_rotatingPart;  // the rectangle that turns
    float m_frequency = 1.0f;           // turns per second
};

}  // namespace quodra
