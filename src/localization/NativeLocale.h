// The device's default language and country codes, for the technical lines of the support
// mail ("fr-FR"; "fr-" when the locale names no country). They are the device's even when
// the run speaks another language (--locale).
#pragma once

#include "localization/NativeLocaleWrapper.h"

#include <string>

namespace quodra {

class NativeLocale {
public:
    static std::string GetLanguageCode() { return NativeLocaleWrapper::GetLanguageCode(); }
    static std::string GetDeviceLanguageCode() { return NativeLocaleWrapper::GetDeviceLanguageCode(); }
    static std::string GetCountryCode() { return NativeLocaleWrapper::GetCountryCode(); }
    static std::string GetDeviceCountryCode() { return NativeLocaleWrapper::GetDeviceCountryCode(); }
};

}  // namespace quodra
