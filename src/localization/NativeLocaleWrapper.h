// The platform calls behind NativeLocale: the device's default language and country as
// the system reports them (DeviceLocale on desktops), asked afresh at every call.
#pragma once

#include <string>

namespace quodra {

class NativeLocaleWrapper {
public:
    static std::string GetLanguageCode();        // lower-case ISO 639 ("fr"), empty when none
    static std::string GetDeviceLanguageCode();  // the same
    static std::string GetCountryCode();         // upper-case ISO 3166 ("FR") or UN M.49 ("419"), or empty
    static std::string GetDeviceCountryCode();   // the same
};

}  // namespace quodra
