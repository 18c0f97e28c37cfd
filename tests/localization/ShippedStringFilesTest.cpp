// The string files the game ships: one for every language the device can name, each
// loading as it is, with English's keys and English's placeholders.
#include "localization/Localizer.h"

#include "platform/app/DeviceLocale.h"
#include "platform/app/SystemLanguage.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/WholeFile.h"
#include "platform/prefs/PreferenceStore.h"
#include "support/TestPaths.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <regex>
#include <set>

namespace quodra {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> StringsOf(const std::string& locale) {
    const fs::path file = testing::TestRuntime::BuiltResources() / "Localizations" / (locale + ".json");
    const auto text = WholeFile::ReadText(file);
    std::map<std::string, std::string> strings;
    if (!text) return strings;
    const nlohmann::json json = nlohmann::json::parse(*text);
    for (const auto& entry : json.at("strings"))
        strings.emplace(entry.at("key").get<std::string>(), entry.at("value").get<std::string>());
    return strings;
}

std::multiset<std::string> PlaceholdersOf(const std::string& text) {
    static const std::regex placeholder(R"(\{[0-9]\})");
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

std::set<std::string> KeysOf(const std::map<std::string, std::string>& strings) {
    std::set<std::string> keys;
    for (const auto& [key, value] : strings) keys.insert(key);
    return keys;
}

TEST(ShippedStringFilesTest, EnglishHasEveryTextTheGameAsksFor) {
    std::set<std::string> wanted = {"age_gate.input.placeholder", "contact.subject",
                                    "contact.body.format",        "data.preload.finished",
                                    "data.preload.default.error", "data.preload.offline.error"};
    for (const auto& world : fs::directory_iterator(fs::path(QUODRA_CONTENT_SOURCE_DIR) / "worlds")) {
        const auto text = WholeFile::ReadText(world.path() / "world.json");
        if (text) wanted.insert(nlohmann::json::parse(*text).at("id").get<std::string>());
    }
    const std::set<std::string> english = KeysOf(StringsOf("English"));
    for (const std::string& key : wanted) EXPECT_TRUE(english.contains(key)) << key;
    EXPECT_EQ(PlaceholdersOf(StringsOf("English").at("contact.body.format")), std::multiset<std::string>{"{0}"});
}

class ShippedStringFileTest : public ::testing::TestWithParam<SystemLanguage> {};

TEST_P(ShippedStringFileTest, LoadsWithEnglishsKeysAndPlaceholders) {
    const std::string locale(ToString(GetParam()));
    testing::TestRuntime runtime;  // the baked resources
    PlayerPrefs::Install(PreferenceStore::InMemory());
    DeviceLocale::SetLanguageOverride(GetParam());
    Localizer::Shutdown();
    LogCapture log;
    EXPECT_EQ(Localizer::CurrentLocale(), locale);
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().message;
    Localizer::Shutdown();
    DeviceLocale::SetLanguageOverride(std::nullopt);

    const auto english = StringsOf("English");
    const auto strings = StringsOf(locale);
    ASSERT_FALSE(english.empty());
    EXPECT_EQ(KeysOf(strings), KeysOf(english));
    for (const auto& [key, text] : english) {
        if (!strings.contains(key)) continue;
        EXPECT_EQ(PlaceholdersOf(strings.at(key)), PlaceholdersOf(text)) << key;
        EXPECT_FALSE(strings.at(key).empty()) << key;
    }
}

std::vector<SystemLanguage> RealLanguages() {
    std::vector<SystemLanguage> languages;
    for (SystemLanguage language : AllSystemLanguages())
        if (language != SystemLanguage::Unknown) languages.push_back(language);
    return languages;
}

INSTANTIATE_TEST_SUITE_P(Every, ShippedStringFileTest, ::testing::ValuesIn(RealLanguages()),
                         [](const auto& info) { return std::string(ToString(info.param)); });

}  // namespace
}  // namespace quodra
