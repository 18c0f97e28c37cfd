/*
 * Puts one string on up to two stacked text copies and recolours the gradient copy with each call.
 */
#include "screens/GradientStrokeLabel.h"

#include "platform/core/Log.h"
#include "platform/ui/Text.h"

namespace quodra {

void GradientStrokeLabel::SetText(const std::string& text, Color colorTop, Color colorBottom) {
    // Kept even when no copy is configured, so GetText still returns the last string asked for.
    m_text = text;
    if (!m_strokeLabel && !m_gradientLabel)
        Log::Warning("GradientStrokeLabel on '" + Name() + "' has neither label; \"" + text + "\" is not shown");
    else if (!m_strokeLabel || !m_gradientLabel)
        Log::Warning("GradientStrokeLabel on '" + Name() + "' has no " + (m_strokeLabel ? "gradient" : "stroke") +
                     " label; \"" + text + "\" shows on one copy only");
    // A lone copy still gets the text after the warning.
    if (m_strokeLabel) m_strokeLabel->SetText(text);
    if (m_gradientLabel) {
        m_gradientLabel->SetText(text);
        m_gradientLabel->SetGradient(TextGradient::Vertical(colorTop, colorBottom));
    }
}

}  // namespace quodra
