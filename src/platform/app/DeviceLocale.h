// The device's language and country: on desktops from the environment, read the way the
// C library picks the language of messages, and from SDL's preferred locales where the
// environment names none (the settings of Windows and macOS). The process locale is never
// changed. A run may override the language (the --locale flag) without it being taken
// for the device's.
#pragma once

#include "platform/app/SystemLanguage.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quodra {

struct LocaleCodes {
    std::string language;  // lower-case ISO 639 ("en"), empty when none
    std::string country;   // upper-case ISO 3166 ("GB") or a UN M.49 area ("419"), empty when none

    bool operator==(const LocaleCodes&) const = default;
};

class DeviceLocale {
public:
    // A variable's value, nothing when it is not set.
    using Environment = std::function<std::optional<std::string>(const char* name)>;

    // The codes the environment gives: the locale is the first non-empty of LC_ALL,
    // LC_MESSAGES and LANG, and LANGUAGE's first usable entry comes before it unless that
    // locale is C or POSIX (which names no language: empty codes). Nothing when none of
    // the three is set, so that the platform's own setting is asked.
    static std::optional<LocaleCodes> FromEnvironment(const Environment& environment);
    // A locale name, "language[_COUNTRY][.codeset][@modifier]" (a hyphen also separates);
    // nothing when it is not of that form.
    static std::optional<LocaleCodes> ParseLocaleName(std::string_view name);

    // The device's codes, asked afresh at every call (a change while the game runs is seen).
    static LocaleCodes Current();

    // The language the game is to speak: the override if one is set, otherwise the device's.
    static SystemLanguage Language();
    // For this run only; nothing returns to the device's language.
    static void SetLanguageOverride(std::optional<SystemLanguage> language);
};

}  // namespace quodra
