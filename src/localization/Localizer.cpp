/*
 * Holds one table of texts behind static calls and swaps it whole when the locale changes.
 * Lookups, selection and subscription go through Shared, which builds the instance and loads a
 * locale at first use. Load asks ReadStrings for the wanted locale, then for the fallback, and
 * hands the table it gets to Record, which installs it, stores its code and raises the event. The
 * settings live apart from the instance, so they can be in force before it exists.
 */
#include "localization/Localizer.h"

#include "platform/app/DeviceLocale.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/prefs/PreferenceStore.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace quodra {
namespace {

std::unique_ptr<Localizer>& Instance() {
    static std::unique_ptr<Localizer> instance;
    return instance;
}

LocalizerSettings& SettingsInForce() {
    static LocalizerSettings settings;
    return settings;
}

// The reason the text is not a string file, or nothing with the pairs in table.
template <class Table>
std::optional<std::string> ParseStrings(std::string_view text, Table& table) {
    // With exceptions off, bad JSON comes back as a discarded value, so the failure is returned as
    // a reason like the others.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return "not valid JSON";
    if (!json.is_object()) return "expected an object with a \"strings\" array";
    const auto strings = json.find("strings");
    if (strings == json.end() || !strings->is_array()) return "no \"strings\" array";
    for (std::size_t i = 0; i < strings->size(); ++i) {
        const nlohmann::json& entry = (*strings)[i];
        const auto key = entry.is_object() ? entry.find("key") : entry.end();
        const auto value = entry.is_object() ? entry.find("value") : entry.end();
        // The object test stands first, so key and value are dereferenced only after both were
        // found.
        if (!entry.is_object() || key == entry.end() || value == entry.end() || !key->is_string() ||
            !value->is_string())
            return "entry " + std::to_string(i) + " of \"strings\" is not a \"key\" and a \"value\" text";
        // emplace leaves an existing key alone and reports false, which is how a duplicate shows.
        // The table is then partly filled, and the caller has to discard it.
        if (!table.emplace(key->get<std::string>(), value->get<std::string>()).second)
            return "the key '" + key->get<std::string>() + "' is listed twice";
    }
    return std::nullopt;
}

}  // namespace

void Localizer::Setup(LocalizerSettings settings, bool reload) {
    // Must precede Shared: a first load already reads the folder, the fallback and the restore
    // flag from here.
    SettingsInForce() = std::move(settings);
    const bool made = !Instance();
    Localizer& shared = Shared();
    // An instance made just now has loaded under the new settings, so a reload would read the same
    // file twice. Without reload, an older instance keeps the table it has.
    if (reload && !made) shared.Load(shared.CurrentLocaleCode());
}

const LocalizerSettings& Localizer::Settings() { return SettingsInForce(); }

std::string Localizer::Localize(std::string_view key) {
    Localizer& shared = Shared();
    if (auto it = shared.m_loadedStrings.find(std::string(key)); it != shared.m_loadedStrings.end())
        return it->second;
    Log::Warning("[Localizer] String for key '" + std::string(key) + "' cannot be localized for '" +
                 shared.CurrentLocaleCode() + "' locale.");
    return std::string(key);
}

bool Localizer::Exists(std::string_view key) { return Shared().m_loadedStrings.contains(std::string(key)); }

void Localizer::SelectLocale(const std::string& locale) {
    Localizer& shared = Shared();
    // Shared may load the current locale first, so a first call with another locale reads two
    // files.
    if (locale != shared.CurrentLocaleCode()) shared.Load(locale);
}

std::string Localizer::CurrentLocale() { return Shared().CurrentLocaleCode(); }

std::optional<std::string> Localizer::CurrentCulture() {
    const std::optional<SystemLanguage> language = SystemLanguageFromName(CurrentLocale());
    return language ? CultureNameOf(*language) : std::nullopt;
}

EventToken Localizer::SubscribeLocaleDidChange(const Object* owner, LocaleHandler handler) {
    // Each listener is shielded on its own: one that fails must not keep the others from
    // hearing of the change, nor undo a locale that loaded.
    auto shielded = [handler = std::move(handler)](const std::string& locale) {
        try {
            handler(locale);
        } catch (const std::exception& e) {
            Log::Error("[Localizer] A listener of the change to '" + locale + "' failed: " + e.what());
        } catch (...) {
            Log::Error("[Localizer] A listener of the change to '" + locale + "' failed.");
        }
    };
    return Shared().m_onLocaleDidChange.Subscribe(owner, std::move(shielded));
}

void Localizer::UnsubscribeLocaleDidChange(EventToken token) {
    // Asks Instance rather than Shared, so that unsubscribing after Shutdown does not build a new
    // instance and load a file for it.
    if (Instance()) Instance()->m_onLocaleDidChange.Unsubscribe(token);
}

void Localizer::Shutdown() {
    Instance().reset();
    SettingsInForce() = LocalizerSettings{};
}

Localizer& Localizer::Shared() {
    if (!Instance()) {
        // Kept even when nothing loads: labels then show their keys, and the log says why
        // once rather than at every lookup.
        Instance().reset(new Localizer());
        Instance()->Load(Instance()->CurrentLocaleCode());
    }
    return *Instance();
}

std::string Localizer::CurrentLocaleCode() const {
    // With restoring on, the stored code wins even over the loaded table's; with it off, the
    // preference is written by Record but not read here. An empty result of either kind falls
    // through to the device language.
    std::string locale = Settings().restoreSelectedLocale ? PlayerPrefs::GetString(std::string(LocaleSettingKey))
                                                          : m_currentLocale;
    if (!locale.empty()) return locale;
    return std::string(ToString(DeviceLocale::Language()));
}

void Localizer::Load(const std::string& locale) {
    const std::string& fallback = Settings().fallbackLocale;
    // A device whose language has no name among ours (a "C" locale) has no file to miss.
    if (locale == ToString(SystemLanguage::Unknown))
        Log::Info("[Localizer] The device names no language of the game's; the texts are in '" + fallback + "'.");
    else if (std::optional<Table> table = ReadStrings(locale, locale == fallback))
        return Record(locale, std::move(*table));
    // Skipped when the wanted locale was the fallback itself, which has just failed. Otherwise,
    // with "French" wanted and "English" as fallback, a missing French file leads to
    // Record("English"), so the stored code names the table in use, not the one asked for.
    if (fallback != locale)
        if (std::optional<Table> table = ReadStrings(fallback, true)) return Record(fallback, std::move(*table));
    Log::Error("[Localizer] The fallback locale '" + fallback + "' did not load either; " +
               (m_currentLocale.empty() ? std::string("labels show their keys.")
                                        : "the texts of '" + m_currentLocale + "' stay."));
}

std::optional<Localizer::Table> Localizer::ReadStrings(const std::string& locale, bool fallback) const {
    const LogLevel level = fallback ? LogLevel::Error : LogLevel::Warning;
    // Folder and code are joined as they are, so the setting must bring its own separator.
    const std::optional<std::string> text = Resources::LoadText(Settings().localizationFolder + locale);
    if (!text) {
        Log::Write(level, "[Localizer] No string file for locale '" + locale + "'.");
        return std::nullopt;
    }
    Table table;
    if (const std::optional<std::string> problem = ParseStrings(*text, table)) {
        Log::Write(level, "[Localizer] The string file for locale '" + locale + "' is malformed: " + *problem);
        return std::nullopt;
    }
    return table;
}

void Localizer::Record(const std::string& locale, Table table) {
    m_loadedStrings = std::move(table);
    m_currentLocale = locale;
    PlayerPrefs::SetString(std::string(LocaleSettingKey), locale);
    PlayerPrefs::Save();
    // Raised last, so a listener that calls Localize or CurrentLocale already gets the new text
    // and code.
    m_onLocaleDidChange.Raise(locale);
}

}  // namespace quodra
