// Put on a text label's object in a scene: fills the label with the text of its key, and
// again whenever the locale changes or the label becomes active.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"

#include <string>

namespace quodra {

class TextStaticLocalizer : public Component {
public:
    std::string m_stringKey;        // configuration
    bool m_autosync = true;         // refresh when the locale changes
    bool m_syncOnActivate = true;   // refresh whenever the label becomes active

    // Sets the Text on this object to the key's text of the current locale.
    void Refresh();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    EventToken m_subscription = 0;
};

}  // namespace quodra
