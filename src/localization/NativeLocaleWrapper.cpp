#include "localization/NativeLocaleWrapper.h"

#include "platform/app/DeviceLocale.h"

namespace quodra {

// Not cached: a locale changed while the game runs shows at the next call.
std::string NativeLocaleWrapper::GetLanguageCode() { return DeviceLocale::Current().language; }
std::string NativeLocaleWrapper::GetDeviceLanguageCode() { return GetLanguageCode(); }
std::string NativeLocaleWrapper::GetCountryCode() { return DeviceLocale::Current().country; }
std::string NativeLocaleWrapper::GetDeviceCountryCode() { return GetCountryCode(); }

}  // namespace quodra
