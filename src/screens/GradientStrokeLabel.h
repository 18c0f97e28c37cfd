// A label drawn twice: an outline copy behind and a copy with a two-colour vertical
// gradient on top (the world names of the carousel). Both copies always show the same
// text.
#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

namespace quodra {

class Text;

class GradientStrokeLabel : public Component {
public:
    // Shows text on both copies, the gradient copy going from colorTop at its top corners
    // to colorBottom at its bottom corners.
    void SetText(const std::string& text, Color colorTop, Color colorBottom);

    const std::string& GetText() const { return m_text; }

    // Configuration.
    Ref<Text> m_strokeLabel;    // the outline copy
    Ref<Text> m_gradientLabel;  // the gradient copy

private:
    std::string m_text;
};

}  // namespace quodra
