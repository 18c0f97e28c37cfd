/*
 * Checks that a label takes its text from a string key when it becomes active, and takes it anew
 * when the locale changes if it is active and set to sync. The fixture writes two small string
 * files, forces English and resets the shared Localizer, so each test starts from the same state.
 * A test then builds a label, steps the runtime so that the component gets its start, switches to
 * French and reads the label back. The cases with no key, no text component or a destroyed object
 * are judged by the captured log.
 */
#include "localization/TextStaticLocalizer.h"

#include "localization/Localizer.h"
#include "platform/app/DeviceLocale.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

using testing::TempDir;
using testing::TestRuntime;

// Two string files and an English-speaking device.
class TextStaticLocalizerTest : public ::testing::Test {
protected:
    // The members already exist when this body runs, so the files are written into a folder the
    // runtime has been given. The Localizer is shut down after the files and the language are in
    // place, so its next use starts from them.
    TextStaticLocalizerTest() {
        m_dir.Write("Localizations/English.json", R"({"strings": [{"key": "title", "value": "Farm"}]})");
        m_dir.Write("Localizations/French.json", R"({"strings": [{"key": "title", "value": "Ferme"}]})");
        PlayerPrefs::Install(PreferenceStore::InMemory());
        DeviceLocale::SetLanguageOverride(SystemLanguage::English);
        Localizer::Shutdown();
        Log::SetEchoToStderr(false);
    }
    // Runs before the members are destroyed, so the Localizer is shut down while its folder and
    // runtime still exist.
    ~TextStaticLocalizerTest() override {
        Localizer::Shutdown();
        DeviceLocale::SetLanguageOverride(std::nullopt);
        Log::SetEchoToStderr(true);
    }

    // A label with the component, configured before it first becomes active.
    struct Label {
        GameObject* object;
        Text* text;
        TextStaticLocalizer* localizer;
    };
    static Label MakeLabel(const std::string& key, bool autosync = true) {
        GameObject* object = GameObject::Create("Title");
        // Components added to an active object are activated at once, which would be before the
        // key is set.
        object->SetActive(false);
        Text* text = object->AddComponent<Text>();
        TextStaticLocalizer* localizer = object->AddComponent<TextStaticLocalizer>();
        localizer->m_stringKey = key;
        localizer->m_autosync = autosync;
        object->SetActive(true);
        return {object, text, localizer};
    }

    // Must stay declared before m_runtime, which is built from its path and destroyed before it.
    TempDir m_dir;
    TestRuntime m_runtime{m_dir.Path()};
};

TEST_F(TextStaticLocalizerTest, FillsTheLabelAndFollowsTheLocale) {
    const Label label = MakeLabel("title");
    EXPECT_EQ(label.text->GetText(), "Farm") << "on activation";
    m_runtime.Step();

    Localizer::SelectLocale("French");
    EXPECT_EQ(label.text->GetText(), "Ferme");
}

TEST_F(TextStaticLocalizerTest, WithoutAutosyncTheLabelWaitsForItsNextActivation) {
    const Label label = MakeLabel("title", /*autosync=*/false);
    m_runtime.Step();
    Localizer::SelectLocale("French");
    EXPECT_EQ(label.text->GetText(), "Farm");

    // Only the change from inactive to active makes the component read the string again.
    label.object->SetActive(false);
    label.object->SetActive(true);
    EXPECT_EQ(label.text->GetText(), "Ferme");
}

TEST_F(TextStaticLocalizerTest, AnInactiveLabelIsNotRefreshed) {
    const Label label = MakeLabel("title");
    m_runtime.Step();
    label.object->SetActive(false);
    Localizer::SelectLocale("French");
    EXPECT_EQ(label.text->GetText(), "Farm");
}

TEST_F(TextStaticLocalizerTest, AnEmptyKeyIsNamedAtStart) {
    const Label label = MakeLabel("");
    // Starts after the label's activation, so the warning found below comes from the step.
    LogCapture log;
    m_runtime.Step();
    const std::vector<std::string> warnings = log.Messages(LogLevel::Warning);
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.front(), "[TextStaticLocalizer] No localization key for text in 'Title'.");
    EXPECT_EQ(label.text->GetText(), "");
}

TEST_F(TextStaticLocalizerTest, AnObjectWithoutTextOnlyWarns) {
    LogCapture log;
    GameObject* object = GameObject::Create("Bare");
    object->AddComponent<TextStaticLocalizer>()->m_stringKey = "title";
    m_runtime.Step();
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>(2, "[TextStaticLocalizer] No supported text component to localize."))
        << "once on activation, once at start";
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
}

TEST_F(TextStaticLocalizerTest, ADestroyedLabelNoLongerListens) {
    const Label label = MakeLabel("title");
    m_runtime.Step();
    // The capture begins only after the object is gone, so whatever it records comes from the
    // locale change itself.
    m_runtime->DestroyImmediate(*label.object);
    m_runtime.Step();
    LogCapture log;
    Localizer::SelectLocale("French");
    EXPECT_TRUE(log.Messages(LogLevel::Warning).empty());
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
}

}  // namespace
}  // namespace quodra
