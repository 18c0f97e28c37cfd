/*
 * Keeps a text label showing the current locale's text for its key: Refresh does the work, and
 * start, activation and locale changes lead to it.
 */
#include "localization/TextStaticLocalizer.h"

#include "localization/Localizer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"

namespace quodra {

void TextStaticLocalizer::Refresh() {
    Text* text = GetComponent<Text>();
    if (!text) {
        Log::Warning("[TextStaticLocalizer] No supported text component to localize.");
        return;
    }
    text->SetText(Localizer::Localize(m_stringKey));
}

void TextStaticLocalizer::OnEnable() {
    // Subscribes even when m_autosync is off, because the flag is read when the locale changes and
    // so can be switched while the label is enabled.
    m_subscription = Localizer::SubscribeLocaleDidChange(this, [this](const std::string&) {
        if (m_autosync) Refresh();
    });
    if (m_syncOnActivate) Refresh();
}

void TextStaticLocalizer::OnDisable() {
    Localizer::UnsubscribeLocaleDidChange(m_subscription);
    m_subscription = 0;
}

void TextStaticLocalizer::Start() {
    if (m_stringKey.empty())
        Log::Warning("[TextStaticLocalizer] No localization key for text in '" + GetGameObject().Name() + "'.");
    Refresh();
}

}  // namespace quodra
