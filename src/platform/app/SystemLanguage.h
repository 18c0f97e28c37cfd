// The device languages the game knows, named as the localizer's locale codes ("French",
// "ChineseTraditional"), and how a language and country code pair (ISO 639, ISO 3166 or
// UN M.49) maps onto them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quodra {

enum class SystemLanguage {
    Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch, English,
    Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic, Indonesian, Italian,
    Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese, Romanian, Russian, SerboCroatian,
    Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian, Vietnamese, ChineseSimplified,
    ChineseTraditional, Unknown,
};

inline constexpr std::size_t SystemLanguageCount = static_cast<std::size_t>(SystemLanguage::Unknown) + 1;

// Every language, in the order above (Unknown last).
const std::array<SystemLanguage, SystemLanguageCount>& AllSystemLanguages();

// The locale code: the language's English name in one word ("SerboCroatian").
std::string_view ToString(SystemLanguage language);
// The language of a locale code, compared exactly; nothing for a name that is none.
std::optional<SystemLanguage> SystemLanguageFromName(std::string_view name);

// The language of a language code ("pt", "zh", case-insensitive) and a country code ("TW",
// "419", may be empty). Chinese is split by its script's regions; nb, nn and no are
// Norwegian; sr, hr, bs and sh are SerboCroatian. Unknown for anything else.
SystemLanguage SystemLanguageFromCodes(std::string_view language, std::string_view country);

// The specific culture of the language as a language tag ("fr-FR"), nothing when no
// culture is called by the language's English name (SerboCroatian, the two scripts of
// Chinese, Unknown).
std::optional<std::string> CultureNameOf(SystemLanguage language);

// Whether the language's script runs from right to left (Arabic, Hebrew): its screens are
// laid out mirrored.
bool WritesRightToLeft(SystemLanguage language);

}  // namespace quodra
