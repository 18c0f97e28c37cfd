#include "platform/app/DeviceLocale.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace quodra {
namespace {

using Variables = std::map<std::string, std::string>;

DeviceLocale::Environment EnvironmentOf(const Variables& variables) {
    return [variables](const char* name) -> std::optional<std::string> {
        if (auto it = variables.find(name); it != variables.end()) return it->second;
        return std::nullopt;
    };
}

struct EnvironmentCase {
    const char* name;
    Variables variables;
    std::optional<LocaleCodes> codes;  // nothing: the environment says nothing
    SystemLanguage language;
};

void PrintTo(const EnvironmentCase& c, std::ostream* out) { *out << c.name; }

class DeviceLocaleEnvironmentTest : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(DeviceLocaleEnvironmentTest, GivesTheCodesAndLanguageADesktopUserExpects) {
    const std::optional<LocaleCodes> codes = DeviceLocale::FromEnvironment(EnvironmentOf(GetParam().variables));
    EXPECT_EQ(codes, GetParam().codes);
    const LocaleCodes got = codes.value_or(LocaleCodes{});
    EXPECT_EQ(SystemLanguageFromCodes(got.language, got.country), GetParam().language);
}

using L = SystemLanguage;
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceLocaleEnvironmentTest,
    ::testing::Values(
        EnvironmentCase{"Lang", {{"LANG", "fr_FR.UTF-8"}}, LocaleCodes{"fr", "FR"}, L::French},
        EnvironmentCase{"LcAllBeforeMessagesBeforeLang",
                        {{"LC_ALL", "de_AT.UTF-8"}, {"LC_MESSAGES", "it_IT"}, {"LANG", "fr_FR"}},
                        LocaleCodes{"de", "AT"}, L::German},
        EnvironmentCase{"MessagesBeforeLang", {{"LC_MESSAGES", "it_IT"}, {"LANG", "fr_FR"}}, LocaleCodes{"it", "IT"},
                        L::Italian},
        EnvironmentCase{"EmptyIsUnset", {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "pl_PL"}},
                        LocaleCodes{"pl", "PL"}, L::Polish},
        EnvironmentCase{"LanguageListFirst", {{"LANGUAGE", "pt_BR:pt:en"}, {"LANG", "en_US.UTF-8"}},
                        LocaleCodes{"pt", "BR"}, L::Portuguese},
        EnvironmentCase{"LanguageListSkipsEmptyEntries", {{"LANGUAGE", ":nb"}, {"LANG", "en_US.UTF-8"}},
                        LocaleCodes{"nb", ""}, L::Norwegian},
        EnvironmentCase{"LanguageListIgnoredUnderC", {{"LANGUAGE", "fr"}, {"LANG", "C"}}, LocaleCodes{}, L::Unknown},
        EnvironmentCase{"CUtf8", {{"LC_ALL", "C.UTF-8"}, {"LANG", "fr_FR"}}, LocaleCodes{}, L::Unknown},
        EnvironmentCase{"Posix", {{"LANG", "POSIX"}}, LocaleCodes{}, L::Unknown},
        EnvironmentCase{"LanguageListIgnoredWithoutALocale", {{"LANGUAGE", "fr"}}, std::nullopt, L::Unknown},
        EnvironmentCase{"Unset", {}, std::nullopt, L::Unknown},
        EnvironmentCase{"AreaCode", {{"LANG", "es_419.UTF-8"}}, LocaleCodes{"es", "419"}, L::Spanish},
        EnvironmentCase{"NoCountry", {{"LANG", "ja"}}, LocaleCodes{"ja", ""}, L::Japanese},
        EnvironmentCase{"Modifier", {{"LANG", "sr_RS.UTF-8@latin"}}, LocaleCodes{"sr", "RS"}, L::SerboCroatian},
        EnvironmentCase{"HyphenAndCase", {{"LANG", "EN-gb"}}, LocaleCodes{"en", "GB"}, L::English},
        EnvironmentCase{"Garbage", {{"LANG", "not a locale"}}, LocaleCodes{}, L::Unknown},
        EnvironmentCase{"BadCountry", {{"LANG", "en_G1"}}, LocaleCodes{}, L::Unknown},
        EnvironmentCase{"UnknownLanguage", {{"LANG", "sw_KE"}}, LocaleCodes{"sw", "KE"}, L::Unknown}),
    [](const auto& info) { return std::string(info.param.name); });

struct CodesCase {
    const char* language;
    const char* country;
    SystemLanguage expected;
};

TEST(SystemLanguageTest, CodesMapOntoTheLocalizersLanguages) {
    const CodesCase cases[] = {
        {"zh", "TW", L::ChineseTraditional}, {"zh", "HK", L::ChineseTraditional}, {"zh", "MO", L::ChineseTraditional},
        {"zh", "CN", L::ChineseSimplified},  {"zh", "SG", L::ChineseSimplified},  {"zh", "", L::Chinese},
        {"nb", "NO", L::Norwegian},          {"nn", "", L::Norwegian},             {"no", "", L::Norwegian},
        {"sr", "RS", L::SerboCroatian},      {"hr", "HR", L::SerboCroatian},       {"bs", "BA", L::SerboCroatian},
        {"he", "IL", L::Hebrew},             {"iw", "", L::Hebrew},                {"id", "", L::Indonesian},
        {"in", "", L::Indonesian},           {"eu", "ES", L::Basque},              {"fo", "", L::Faroese},
        {"pt", "PT", L::Portuguese},         {"EN", "us", L::English},             {"", "", L::Unknown},
        {"xx", "", L::Unknown},
    };
    for (const CodesCase& c : cases)
        EXPECT_EQ(ToString(SystemLanguageFromCodes(c.language, c.country)), ToString(c.expected))
            << c.language << "_" << c.country;
}

TEST(SystemLanguageTest, EveryNameReadsBackAndNoOtherDoes) {
    for (SystemLanguage language : AllSystemLanguages())
        EXPECT_EQ(SystemLanguageFromName(ToString(language)), language) << ToString(language);
    EXPECT_EQ(ToString(AllSystemLanguages().back()), "Unknown");
    EXPECT_EQ(AllSystemLanguages().size(), 43u);
    for (const char* name : {"french", "FRENCH", "fr", "", "Serbo-Croatian"})
        EXPECT_EQ(SystemLanguageFromName(name), std::nullopt) << name;
}

TEST(DeviceLocaleTest, TheOverrideSpeaksForTheRunButNotForTheDevice) {
    const LocaleCodes device = DeviceLocale::Current();
    DeviceLocale::SetLanguageOverride(SystemLanguage::Icelandic);
    EXPECT_EQ(DeviceLocale::Language(), SystemLanguage::Icelandic);
    EXPECT_EQ(DeviceLocale::Current(), device);
    DeviceLocale::SetLanguageOverride(std::nullopt);
    EXPECT_EQ(DeviceLocale::Language(), SystemLanguageFromCodes(device.language, device.country));
}

}  // namespace
}  // namespace quodra
