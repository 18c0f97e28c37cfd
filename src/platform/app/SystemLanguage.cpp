/*
 * Translates between the language enumeration, its names, culture tags and the device's language
 * codes, using two constant tables. One table has a row per language and is indexed by the
 * enumeration's value, or searched when a name comes in. The other lists codes, several of which
 * may lead to the same language, and is searched from the front. Chinese is the exception: its
 * codes are decided in SystemLanguageFromCodes, because the country matters there.
 */
#include "platform/app/SystemLanguage.h"

#include <algorithm>

namespace quodra {
namespace {

// The row's position must equal the enumeration's numeric value, because ToString and
// CultureNameOf index the table without comparing the language field. A language added to the
// enumeration needs its row at the same place. The array's size comes from SystemLanguageCount, so
// a forgotten row still compiles and leaves an empty last entry, with the rows after the gap
// shifted by one.
struct LanguageInfo {
    SystemLanguage language;
    std::string_view name;
    std::string_view culture;  // empty: no culture goes by that name
};

// In the order of the enumeration.
constexpr std::array<LanguageInfo, SystemLanguageCount> kLanguages = {{
    {SystemLanguage::Afrikaans, "Afrikaans", "af-ZA"},
    {SystemLanguage::Arabic, "Arabic", "ar-SA"},
    {SystemLanguage::Basque, "Basque", "eu-ES"},
    {SystemLanguage::Belarusian, "Belarusian", "be-BY"},
    {SystemLanguage::Bulgarian, "Bulgarian", "bg-BG"},
    {SystemLanguage::Catalan, "Catalan", "ca-ES"},
    {SystemLanguage::Chinese, "Chinese", "zh-CN"},
    {SystemLanguage::Czech, "Czech", "cs-CZ"},
    {SystemLanguage::Danish, "Danish", "da-DK"},
    {SystemLanguage::Dutch, "Dutch", "nl-NL"},
    {SystemLanguage::English, "English", "en-US"},
    {SystemLanguage::Estonian, "Estonian", "et-EE"},
    {SystemLanguage::Faroese, "Faroese", "fo-FO"},
    {SystemLanguage::Finnish, "Finnish", "fi-FI"},
    {SystemLanguage::French, "French", "fr-FR"},
    {SystemLanguage::German, "German", "de-DE"},
    {SystemLanguage::Greek, "Greek", "el-GR"},
    {SystemLanguage::Hebrew, "Hebrew", "he-IL"},
    {SystemLanguage::Hungarian, "Hungarian", "hu-HU"},
    {SystemLanguage::Icelandic, "Icelandic", "is-IS"},
    {SystemLanguage::Indonesian, "Indonesian", "id-ID"},
    {SystemLanguage::Italian, "Italian", "it-IT"},
    {SystemLanguage::Japanese, "Japanese", "ja-JP"},
    {SystemLanguage::Korean, "Korean", "ko-KR"},
    {SystemLanguage::Latvian, "Latvian", "lv-LV"},
    {SystemLanguage::Lithuanian, "Lithuanian", "lt-LT"},
    {SystemLanguage::Norwegian, "Norwegian", "nb-NO"},
    {SystemLanguage::Polish, "Polish", "pl-PL"},
    {SystemLanguage::Portuguese, "Portuguese", "pt-BR"},
    {SystemLanguage::Romanian, "Romanian", "ro-RO"},
    {SystemLanguage::Russian, "Russian", "ru-RU"},
    {SystemLanguage::SerboCroatian, "SerboCroatian", ""},
    {SystemLanguage::Slovak, "Slovak", "sk-SK"},
    {SystemLanguage::Slovenian, "Slovenian", "sl-SI"},
    {SystemLanguage::Spanish, "Spanish", "es-ES"},
    {SystemLanguage::Swedish, "Swedish", "sv-SE"},
    {SystemLanguage::Thai, "Thai", "th-TH"},
    {SystemLanguage::Turkish, "Turkish", "tr-TR"},
    {SystemLanguage::Ukrainian, "Ukrainian", "uk-UA"},
    {SystemLanguage::Vietnamese, "Vietnamese", "vi-VN"},
    {SystemLanguage::ChineseSimplified, "ChineseSimplified", ""},
    {SystemLanguage::ChineseTraditional, "ChineseTraditional", ""},
    {SystemLanguage::Unknown, "Unknown", ""},
}};

// ISO 639 codes, the old ones the C library still accepts included (iw, in, mo, sh).
struct CodeLanguage {
    // Stored in lower case, since the lookup lowers only the code it is given.
    std::string_view code;
    SystemLanguage language;
};
// There is no entry for "zh", which is handled before this table is searched. The "mo" here is a
// language code and leads to Romanian; the "mo" compared in SystemLanguageFromCodes is a country
// code and leads to traditional Chinese.
constexpr CodeLanguage kCodes[] = {
    {"af", SystemLanguage::Afrikaans},  {"ar", SystemLanguage::Arabic},        {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian}, {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},      {"da", SystemLanguage::Danish},        {"nl", SystemLanguage::Dutch},
    {"en", SystemLanguage::English},    {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},    {"fr", SystemLanguage::French},        {"de", SystemLanguage::German},
    {"el", SystemLanguage::Greek},      {"he", SystemLanguage::Hebrew},        {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian},  {"is", SystemLanguage::Icelandic},     {"id", SystemLanguage::Indonesian},
    {"in", SystemLanguage::Indonesian}, {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},     {"lv", SystemLanguage::Latvian},       {"lt", SystemLanguage::Lithuanian},
    {"nb", SystemLanguage::Norwegian},  {"nn", SystemLanguage::Norwegian},     {"no", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},     {"pt", SystemLanguage::Portuguese},    {"ro", SystemLanguage::Romanian},
    {"mo", SystemLanguage::Romanian},   {"ru", SystemLanguage::Russian},       {"sr", SystemLanguage::SerboCroatian},
    {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian},
    {"sh", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},     {"sl", SystemLanguage::Slovenian},
    {"es", SystemLanguage::Spanish},    {"sv", SystemLanguage::Swedish},       {"th", SystemLanguage::Thai},
    {"tr", SystemLanguage::Turkish},    {"uk", SystemLanguage::Ukrainian},     {"vi", SystemLanguage::Vietnamese},
};

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which a byte above 127 would be where char is signed.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

}  // namespace

const std::array<SystemLanguage, SystemLanguageCount>& AllSystemLanguages() {
    // Built once, on the first call, from the table's rows; later calls return a reference to the
    // same array, which lives until the program ends.
    static const std::array<SystemLanguage, SystemLanguageCount> all = [] {
        std::array<SystemLanguage, SystemLanguageCount> list{};
        for (std::size_t i = 0; i < list.size(); ++i) list[i] = kLanguages[i].language;
        return list;
    }();
    return all;
}

// The value must be one of the enumerators, as the index is not checked. The view points at a
// string literal, so it stays valid.
std::string_view ToString(SystemLanguage language) { return kLanguages[static_cast<std::size_t>(language)].name; }

std::optional<SystemLanguage> SystemLanguageFromName(std::string_view name) {
    for (const LanguageInfo& info : kLanguages)
        if (info.name == name) return info.language;
    return std::nullopt;
}

// The country counts only for Chinese: "PT" with "BR" or with "PT" both give Portuguese. The code
// is compared whole, so a combined tag such as "en-US" matches no entry and gives Unknown.
SystemLanguage SystemLanguageFromCodes(std::string_view language, std::string_view country) {
    const std::string code = Lower(language);
    if (code == "zh") {
        const std::string region = Lower(country);
        if (region == "tw" || region == "hk" || region == "mo") return SystemLanguage::ChineseTraditional;
        if (region == "cn" || region == "sg") return SystemLanguage::ChineseSimplified;
        // With an empty or other region the script stays open: "zh" with "TW" gives
        // ChineseTraditional, but "zh" with "US" gives plain Chinese.
        return SystemLanguage::Chinese;
    }
    for (const CodeLanguage& entry : kCodes)
        if (entry.code == code) return entry.language;
    return SystemLanguage::Unknown;
}

// The culture depends on the language alone, so the device's country is lost on the way: "pt" with
// "PT" becomes Portuguese and then "pt-BR", and "nn" becomes Norwegian and then "nb-NO".
std::optional<std::string> CultureNameOf(SystemLanguage language) {
    const std::string_view culture = kLanguages[static_cast<std::size_t>(language)].culture;
    if (culture.empty()) return std::nullopt;
    return std::string(culture);
}

bool WritesRightToLeft(SystemLanguage language) {
    return language == SystemLanguage::Arabic || language == SystemLanguage::Hebrew;
}

}  // namespace quodra
