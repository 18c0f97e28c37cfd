// Turns string keys into the texts of the current language: one key -> text table for
// the current locale, read from a JSON string file among the built-in resources
// (LocalizationFolder + locale code), with a fixed fallback locale when the wanted one
// cannot be read. The locale of each load is remembered in the preference store, and
// listeners hear of every change.
//
// String file: {"strings": [{"key": "contact.subject", "value": "Hello"}, ...]}; other
// members are ignored, a key listed twice or an entry that is not a key/value pair of
// strings makes the file malformed, and so does a file without a "strings" array.
// Placeholders ("{0}") pass through untouched for the callers to format.
//
// Failures never stop the game. A file that is missing or malformed is logged and the
// fallback locale is loaded instead; when that fails too the table stays as it was
// (empty before any load worked, so every label shows its key) with one error line. A
// new table replaces the old one only once its whole file has been read. A listener
// that throws is logged and the others are still called; the locale stays.
//
// Locale codes are those of SystemLanguage ("French", "ChineseTraditional"). Main
// thread only. The shared instance is made on first use and lives for the process.
#pragma once

#include "localization/LocalizerSettings.h"
#include "platform/core/Event.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quodra {

class Localizer {
public:
    // The preference key (text) holding the locale code of the last load.
    static constexpr std::string_view LocaleSettingKey = "localizer.locale.selected";

    // Puts the settings in force, makes the shared instance if there is none (which loads
    // the current locale), and with reload loads the current locale again.
    static void Setup(LocalizerSettings settings, bool reload);
    static const LocalizerSettings& Settings();

    // The key's text; the key itself (and a warning) when the table lacks it.
    static std::string Localize(std::string_view key);
    static bool Exists(std::string_view key);
    // Loads the locale unless it is the current one already.
    static void SelectLocale(const std::string& locale);
    // The stored (restoreSelectedLocale) or loaded locale, or else the device language's.
    static std::string CurrentLocale();
    // The language tag of the current locale's specific culture ("fr-FR"); nothing when no
    // culture goes by its name (ChineseSimplified, Unknown...).
    static std::optional<std::string> CurrentCulture();

    // Called with the locale code after every successful load. A subscription with an
    // owner ends by itself when the owner is destroyed.
    using LocaleHandler = std::function<void(const std::string& locale)>;
    static EventToken SubscribeLocaleDidChange(const Object* owner, LocaleHandler handler);
    static void UnsubscribeLocaleDidChange(EventToken token);

    // Drops the shared instance and its listeners and restores the default settings: the
    // next use starts over (tests; the game never calls it).
    static void Shutdown();

private:
    using Table = std::unordered_map<std::string, std::string>;

    static Localizer& Shared();
    std::string CurrentLocaleCode() const;
    void Load(const std::string& locale);
    // The whole table of the locale's file, or nothing with the reason logged (an error for
    // the fallback, which should always load; a warning for others).
    std::optional<Table> ReadStrings(const std::string& locale, bool fallback) const;
    void Record(const std::string& locale, Table table);

    Event<const std::string&> m_onLocaleDidChange;
    std::string m_currentLocale;  // of the table; empty until a load succeeded
    Table m_loadedStrings;
};

}  // namespace quodra
