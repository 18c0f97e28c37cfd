/*
 * Turns locale names into a language and a country and picks which source to believe: the
 * environment first, then SDL's list. An empty optional means a source had nothing to say and the
 * next may be asked, while empty codes are a final answer that stops the search. An override
 * bypasses both for the language alone, and Current still reports the device.
 */
#include "platform/app/DeviceLocale.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>

namespace quodra {
namespace {

std::optional<SystemLanguage>& Override() {
    static std::optional<SystemLanguage> language;
    return language;
}

bool AllOf(std::string_view text, int (*test)(int)) {
    // Bytes above 127 may be negative as plain char, which the ctype tests do not accept; hence
    // the cast. Empty text passes, so callers check the size themselves.
    for (char c : text)
        if (!test(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string Cased(std::string_view text, bool upper) {
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        out += char(upper ? std::toupper(u) : std::tolower(u));
    }
    return out;
}

bool NamesNoLanguage(std::string_view locale) {
    return locale == "C" || locale == "POSIX" || locale.starts_with("C.") || locale.starts_with("C@");
}

std::optional<std::string> Variable(const DeviceLocale::Environment& environment, const char* name) {
    std::optional<std::string> value = environment(name);
    if (value && value->empty()) return std::nullopt;
    return value;
}

std::optional<LocaleCodes> FromSdl() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return std::nullopt;
    std::optional<LocaleCodes> first;
    for (const SDL_Locale* l = locales; l->language; ++l) {
        std::string name = l->language;
        if (l->country) name += std::string("_") + l->country;
        // Each try overwrites first, so it ends up empty if no entry parses.
        if ((first = DeviceLocale::ParseLocaleName(name))) break;
    }
    SDL_free(locales);
    return first;
}

}  // namespace

std::optional<LocaleCodes> DeviceLocale::ParseLocaleName(std::string_view name) {
    // "de_CH.UTF-8@euro" is cut to "de_CH", then split into "de" and "CH". With no separator, npos
    // makes the whole name the language.
    name = name.substr(0, name.find_first_of(".@"));
    const std::size_t separator = name.find_first_of("_-");
    const std::string_view language = name.substr(0, separator);
    const std::string_view country = separator == std::string_view::npos ? "" : name.substr(separator + 1);
    if (language.size() < 2 || language.size() > 3 || !AllOf(language, std::isalpha)) return std::nullopt;
    const bool iso = country.size() == 2 && AllOf(country, std::isalpha);
    const bool area = country.size() == 3 && AllOf(country, std::isdigit);
    // "en" alone passes, but a separator must be followed by a valid country: "en_" and "en_GBR"
    // are refused.
    if (separator != std::string_view::npos && !iso && !area) return std::nullopt;
    return LocaleCodes{Cased(language, false), Cased(country, true)};
}

std::optional<LocaleCodes> DeviceLocale::FromEnvironment(const Environment& environment) {
    std::optional<std::string> locale = Variable(environment, "LC_ALL");
    if (!locale) locale = Variable(environment, "LC_MESSAGES");
    if (!locale) locale = Variable(environment, "LANG");
    if (!locale) return std::nullopt;
    // Must come before LANGUAGE is read: a C locale overrules that list, and the empty codes keep
    // SDL from being asked.
    if (NamesNoLanguage(*locale)) return LocaleCodes{};
    // LANGUAGE is a list of preferences, "de_CH:de:en"; the first one that reads wins.
    if (const std::optional<std::string> list = Variable(environment, "LANGUAGE")) {
        std::string_view rest = *list;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            if (const auto codes = ParseLocaleName(rest.substr(0, colon))) return codes;
            // An empty entry, as in ":de", fails to parse and is passed over; after the last colon
            // the rest is empty and the loop ends.
            rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
        }
    }
    // A locale that is set but does not parse gives empty codes rather than nothing, so SDL is not
    // consulted.
    return ParseLocaleName(*locale).value_or(LocaleCodes{});
}

LocaleCodes DeviceLocale::Current() {
    const auto fromProcess = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    };
    if (std::optional<LocaleCodes> codes = FromEnvironment(fromProcess)) return *codes;
    return FromSdl().value_or(LocaleCodes{});
}

SystemLanguage DeviceLocale::Language() {
    if (Override()) return *Override();
    const LocaleCodes codes = Current();
    return SystemLanguageFromCodes(codes.language, codes.country);
}

void DeviceLocale::SetLanguageOverride(std::optional<SystemLanguage> language) { Override() = language; }

}  // namespace quodra
