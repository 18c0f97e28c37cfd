// The small popup the settings screen shows when nothing on the device could open an
// address (no browser, no mail program): it says so and shows the address, for a grown-up
// to read or copy. Put on a full-screen object, inactive until shown, that dims the
// screen; a tap on the dimmed part or on the close button hides it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tween.h"

#include <string>

namespace quodra {

class RectTransform;
class Text;

class AddressPopup : public Component {
public:
    static constexpr const char* kCopyKey = "settings.link.copy";
    static constexpr const char* kCopiedKey = "settings.link.copied";
    static constexpr float kPopSeconds = 0.25f;  // real time: the panel grows in

    // Configuration.
    Ref<RectTransform> m_panel;  // grows in when shown
    Ref<Text> m_addressLabel;
    Ref<Text> m_copyLabel;  // the copy button's word: "Copy", then "Copied" once it has

    void Show(const std::string& address);
    void Hide();
    bool Showing() const;
    const std::string& Address() const { return m_address; }

    // The buttons' handlers (the dimmed part's tap is the close button's).
    void OnCopyButtonClicked();
    void OnCloseButtonClicked();

private:
    std::string m_address;
    Tween m_pop;
};

}  // namespace quodra
