/*
 * Exercises the static Localizer end to end: a test writes JSON string files, names the device's
 * language, and then lets a lookup, Setup or SelectLocale pick and load a table. The checks read
 * back the text found, the current locale, the stored choice and the exact log messages.
 * Localizer, the resource root, the preferences and the language override are all process-wide, so
 * the fixture sets them before each test. Files and device language have to be in place before the
 * first lookup, because that lookup does the loading.
 */
#include "localization/LocalizeExtensions.h"
#include "localization/Localizer.h"

#include "platform/app/DeviceLocale.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/prefs/PreferenceStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace quodra {
namespace {

using testing::TempDir;

// The three tables share "contact.subject" with a different value in each, so the text returned
// tells which file was loaded. Only the German one has "farm". In these raw strings \n reaches the
// JSON parser as an escape and becomes a line break there.
constexpr const char* kEnglish =
    R"({"strings": [{"key": "contact.subject", "value": "Hello"},
                    {"key": "contact.body.format", "value": "Dear team,\n{0}"}]})";
constexpr const char* kFrench = R"({"strings": [{"key": "contact.subject", "value": "Bonjour"}]})";
// The extra "version" member is there to be tolerated: the file still has to load.
constexpr const char* kGerman =
    R"({"version": 2, "strings": [{"key": "contact.subject", "value": "Hallo"}, {"key": "farm", "value": "Hof"}]})";

// String files in a resource folder of the test's own, an empty store, and a device that
// speaks the language the test names.
class LocalizerTest : public ::testing::Test {
protected:
    // Shutdown comes after the new root and store are in place, so whatever loads next reads this
    // test's folder and empty store. Echo is off because many tests provoke warnings; LogCapture
    // still receives them.
    void SetUp() override {
        m_previousRoot = Resources::Root();
        Resources::SetRoot(m_dir.Path());
        PlayerPrefs::Install(PreferenceStore::InMemory());
        Localizer::Shutdown();
        Log::SetEchoToStderr(false);
    }
    // Only the resource root goes back to a saved value. The language override is cleared and the
    // echo switched on, whatever they were before.
    void TearDown() override {
        Localizer::Shutdown();
        DeviceLocale::SetLanguageOverride(std::nullopt);
        Resources::SetRoot(m_previousRoot);
        Log::SetEchoToStderr(true);
    }

    // The locale's name is the file's name, and "Localizations/" is where Localizer looks unless
    // Setup is given another folder.
    void Write(const std::string& locale, const std::string& text) {
        m_dir.Write("Localizations/" + locale + ".json", text);
    }
    static void DeviceSpeaks(SystemLanguage language) { DeviceLocale::SetLanguageOverride(language); }

    TempDir m_dir;
    std::filesystem::path m_previousRoot;
};

// French is tried first and its absence costs one warning. Since English then loads, no error is
// logged, and the store receives the locale that loaded, not the one the device asked for.
TEST_F(LocalizerTest, ADeviceLanguageWithoutAFileFallsBackToEnglishAndStoresIt) {
    Write("English", kEnglish);
    DeviceSpeaks(SystemLanguage::French);
    LogCapture log;

    EXPECT_EQ(Localize("contact.subject"), "Hello");
    EXPECT_EQ(Localizer::CurrentLocale(), "English");
    EXPECT_EQ(PlayerPrefs::GetString("localizer.locale.selected"), "English");
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{"[Localizer] No string file for locale 'French'."});
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
}

// Unlike a language whose file is missing, an unknown one gives no file name to try, so not even a
// warning is due.
TEST_F(LocalizerTest, ADeviceWithoutANamedLanguageGetsTheFallbackQuietly) {
    Write("English", kEnglish);
    DeviceSpeaks(SystemLanguage::Unknown);
    LogCapture log;

    EXPECT_EQ(Localize("contact.subject"), "Hello");
    EXPECT_EQ(Localizer::CurrentLocale(), "English");
    EXPECT_TRUE(log.Messages(LogLevel::Warning).empty());
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
}

TEST_F(LocalizerTest, TheDeviceLanguagesFileIsUsedWithItsPlaceholdersUntouched) {
    Write("English", kEnglish);
    Write("German", kGerman);
    Write("French", R"({"strings": [{"key": "contact.body.format", "value": "Bonjour,\n{0}\u00a0{1}"}]})");
    DeviceSpeaks(SystemLanguage::French);

    // The no-break space is a JSON escape in the file and a C++ escape here; both must end up as
    // the same character.
    EXPECT_EQ(Localize("contact.body.format"), "Bonjour,\n{0}\u00a0{1}");
    EXPECT_EQ(Localizer::CurrentLocale(), "French");
    // The fallback works for whole files, not for single keys: English has this key, but it is not
    // consulted once French has loaded.
    EXPECT_FALSE(Localizer::Exists("contact.subject")) << "only French's keys are loaded";
    EXPECT_EQ(PlayerPrefs::GetString("localizer.locale.selected"), "French");
}

TEST_F(LocalizerTest, AnAbsentKeyShowsItselfAndNamesTheLocale) {
    Write("English", kEnglish);
    DeviceSpeaks(SystemLanguage::English);
    Localizer::Setup({}, false);
    LogCapture log;

    EXPECT_EQ(Localize("Contact.Subject"), "Contact.Subject") << "keys are case-sensitive";
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{
                  "[Localizer] String for key 'Contact.Subject' cannot be localized for 'English' locale."});
}

// An empty array is a valid file, so German stays current and English does not step in, even
// though every lookup will miss.
TEST_F(LocalizerTest, AnEmptyStringsArrayIsAnEmptyTableWithoutComplaint) {
    Write("English", kEnglish);
    Write("German", R"({"strings": []})");
    DeviceSpeaks(SystemLanguage::German);
    LogCapture log;

    EXPECT_EQ(Localizer::CurrentLocale(), "German");
    EXPECT_FALSE(Localizer::Exists("contact.subject"));
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
    EXPECT_TRUE(log.Messages(LogLevel::Warning).empty());
}

// One row for both parameterized suites below, which read its last two fields differently.
struct BrokenFile {
    const char* name;
    // Null means that no file is written at all; only the fallback suite uses that.
    const char* text;
    // For a broken German file this is just the end of the warning; for a broken fallback it is
    // the whole first error.
    const char* problem;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name instead of the
// struct's raw bytes.
void PrintTo(const BrokenFile& file, std::ostream* out) { *out << file.name; }

class MalformedStringFileTest : public LocalizerTest, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(MalformedStringFileTest, IsRejectedWholeAndTheFallbackLoads) {
    Write("English", kEnglish);
    Write("German", GetParam().text);
    DeviceSpeaks(SystemLanguage::German);
    LogCapture log;

    EXPECT_EQ(Localizer::CurrentLocale(), "English");
    EXPECT_EQ(Localize("contact.subject"), "Hello");
    // Each broken text contains "farm" and English does not, so finding it would mean that entries
    // were kept from before the fault was noticed.
    EXPECT_FALSE(Localizer::Exists("farm")) << "nothing of the broken file is kept";
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{"[Localizer] The string file for locale 'German' is malformed: " +
                                       std::string(GetParam().problem)});
}

// Entries are counted from 0, so "entry 1" is the second one, after a valid "farm". The names
// become part of the test names, which allow only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedStringFileTest,
    ::testing::Values(
        BrokenFile{"KeyTwice",
                   R"({"strings": [{"key": "farm", "value": "Hof"}, {"key": "contact.subject", "value": "a"},
                                   {"key": "contact.subject", "value": "b"}]})",
                   "the key 'contact.subject' is listed twice"},
        BrokenFile{"NoStringsArray", R"({"texts": [{"key": "farm", "value": "Hof"}]})", "no \"strings\" array"},
        BrokenFile{"StringsNotAnArray", R"({"strings": {"farm": "Hof"}})", "no \"strings\" array"},
        BrokenFile{"NotJson", R"({"strings": [{"key": "farm", "value": "Hof"})", "not valid JSON"},
        BrokenFile{"ValueNotText", R"({"strings": [{"key": "farm", "value": "Hof"}, {"key": "n", "value": 3}]})",
                   "entry 1 of \"strings\" is not a \"key\" and a \"value\" text"}),
    [](const auto& info) { return std::string(info.param.name); });

class BrokenFallbackTest : public LocalizerTest, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenFallbackTest, LogsAnErrorOnceAndLabelsShowTheirKeys) {
    // The check also keeps a null pointer from being turned into a std::string.
    if (GetParam().text) Write("English", GetParam().text);
    DeviceSpeaks(SystemLanguage::French);
    LogCapture log;

    EXPECT_EQ(Localize("contact.subject"), "contact.subject");
    EXPECT_EQ(Localize("farm"), "farm");
    const std::vector<std::string> errors = log.Messages(LogLevel::Error);
    // The missing French file is only a warning, so it is not counted. The two errors are the
    // fallback's own problem and the summary; the second lookup adds none.
    ASSERT_EQ(errors.size(), 2u) << "the file is read once, not at every lookup";
    EXPECT_EQ(errors[0], GetParam().problem);
    EXPECT_EQ(errors[1], "[Localizer] The fallback locale 'English' did not load either; labels show their keys.");
    EXPECT_FALSE(PlayerPrefs::HasKey("localizer.locale.selected"));
}

// Here the wanted locale and the fallback are the same. The file must not be tried a second time
// under its other role, and its absence counts as an error at once, not as a warning.
TEST_F(LocalizerTest, AnEnglishDeviceWithoutEnglishReadsTheFileOnceAndSaysSoAsAnError) {
    DeviceSpeaks(SystemLanguage::English);
    LogCapture log;
    EXPECT_EQ(Localize("farm"), "farm");
    EXPECT_EQ(log.Messages(LogLevel::Error),
              (std::vector<std::string>{
                  "[Localizer] No string file for locale 'English'.",
                  "[Localizer] The fallback locale 'English' did not load either; labels show their keys."}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenFallbackTest,
    ::testing::Values(BrokenFile{"Missing", nullptr, "[Localizer] No string file for locale 'English'."},
                      BrokenFile{"Malformed", R"({"strings": 3})",
                                 "[Localizer] The string file for locale 'English' is malformed: "
                                 "no \"strings\" array"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalizerTest, AFailedChangeKeepsTheTableThatWasLoaded) {
    Write("French", kFrench);
    Write("German", R"({"strings": [{"key": "farm", "value": "Hof"}, {"key": "farm", "value": "Bauernhof"}]})");
    DeviceSpeaks(SystemLanguage::French);
    // This lookup loads French before the listener subscribes, so the count covers only the failed
    // change.
    ASSERT_EQ(Localize("contact.subject"), "Bonjour");
    int changes = 0;
    Localizer::SubscribeLocaleDidChange(nullptr, [&changes](const std::string&) { ++changes; });
    LogCapture log;

    Localizer::SelectLocale("German");  // and no English to fall back on

    EXPECT_EQ(Localizer::CurrentLocale(), "French");
    EXPECT_EQ(Localize("contact.subject"), "Bonjour");
    EXPECT_FALSE(Localizer::Exists("farm"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(PlayerPrefs::GetString("localizer.locale.selected"), "French");
    // The missing English file is logged first, hence back(). The ending differs from a failed
    // first load, because a usable table is still there.
    EXPECT_EQ(log.Messages(LogLevel::Error).back(),
              "[Localizer] The fallback locale 'English' did not load either; the texts of 'French' stay.");
}

// The listener that throws subscribes first, and its exception must neither stop the second nor
// undo the change. The text of what() ends the logged message.
TEST_F(LocalizerTest, AFailingListenerIsLoggedAndTheOthersStillHearTheNewLocale) {
    Write("English", kEnglish);
    Write("German", kGerman);
    DeviceSpeaks(SystemLanguage::English);
    std::vector<std::string> heard;
    Localizer::SubscribeLocaleDidChange(nullptr, [](const std::string&) { throw std::runtime_error("no label"); });
    Localizer::SubscribeLocaleDidChange(nullptr, [&heard](const std::string& l) { heard.push_back(l); });
    LogCapture log;

    Localizer::SelectLocale("German");

    EXPECT_EQ(heard, std::vector<std::string>{"German"});
    EXPECT_EQ(Localizer::CurrentLocale(), "German");
    EXPECT_EQ(Localize("farm"), "Hof");
    EXPECT_EQ(log.Messages(LogLevel::Error),
              std::vector<std::string>{"[Localizer] A listener of the change to 'German' failed: no label"});
}

TEST_F(LocalizerTest, SelectingTheCurrentLocaleDoesNothing) {
    Write("English", kEnglish);
    DeviceSpeaks(SystemLanguage::English);
    Localizer::Setup({}, false);
    int changes = 0;
    const EventToken token = Localizer::SubscribeLocaleDidChange(nullptr, [&](const std::string&) { ++changes; });

    Localizer::SelectLocale("English");
    EXPECT_EQ(changes, 0);
    // With true as the second argument the table is loaded again and listeners are told, even
    // though the locale stays the same.
    Localizer::Setup({}, true);  // a reload is asked for
    EXPECT_EQ(changes, 1);
    Localizer::UnsubscribeLocaleDidChange(token);
    Localizer::Setup({}, true);
    EXPECT_EQ(changes, 1);
}

TEST_F(LocalizerTest, RestoringTheSelectedLocaleReadsTheStoreAndOtherwiseTheDevice) {
    Write("English", kEnglish);
    Write("German", kGerman);
    Write("French", kFrench);
    DeviceSpeaks(SystemLanguage::French);
    PlayerPrefs::SetString("localizer.locale.selected", "German");

    Localizer::Setup({.restoreSelectedLocale = true}, false);
    EXPECT_EQ(Localize("contact.subject"), "Hallo");
    PlayerPrefs::DeleteKey("localizer.locale.selected");
    // No Setup lies between the deletion and this call: while restoring is on, the current locale
    // is worked out from the store, then the device, at the time of asking.
    EXPECT_EQ(Localizer::CurrentLocale(), "French") << "nothing stored: the device's";
    // Restoring is off again here. The French file exists and the device speaks French, so "Hallo"
    // can come neither from the device's language nor from the fallback stepping in for a missing
    // file.
    Localizer::Setup({.fallbackLocale = "German", .localizationFolder = "Localizations/"}, true);
    EXPECT_EQ(Localize("contact.subject"), "Hallo") << "from memory again, which holds German";
}

TEST_F(LocalizerTest, TheFallbackAndFolderAreSettings) {
    m_dir.Write("Texts/French.json", kFrench);
    DeviceSpeaks(SystemLanguage::Japanese);
    Localizer::Setup({.fallbackLocale = "French", .localizationFolder = "Texts/"}, false);

    EXPECT_EQ(Localizer::CurrentLocale(), "French");
    EXPECT_EQ(Localize("contact.subject"), "Bonjour");
    // The culture follows the locale that loaded, not the device's Japanese.
    EXPECT_EQ(Localizer::CurrentCulture(), "fr-FR");
}

}  // namespace
}  // namespace quodra
