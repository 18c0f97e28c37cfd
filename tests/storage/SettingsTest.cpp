#include "storage/Settings.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "storage/PrefsScope.h"
#include "storage/SaveManager.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

using testing::PrefsScope;
using Value = PreferenceStore::Value;

class SettingsTest : public ::testing::Test {
protected:
    testing::TestRuntime runtime;
    PrefsScope prefs{PrefsScope::Kind::File};
    SaveManager* save = GameObject::Create("Save")->AddComponent<SaveManager>();
};

TEST_F(SettingsTest, AFreshInstallHasMusicSoundAndHapticsOn) {
    EXPECT_TRUE(Settings::Music());
    EXPECT_TRUE(Settings::Sound());
    EXPECT_TRUE(Settings::Haptics());
    EXPECT_FALSE(PlayerPrefs::HasKey("settings.music"));
    EXPECT_FALSE(PlayerPrefs::HasKey("settings.sfx"));
}

TEST_F(SettingsTest, MusicAndSoundAreStoredApartAndOnDiskAtOnce) {
    Settings::SetMusic(false);
    EXPECT_FALSE(Settings::Music());
    EXPECT_TRUE(Settings::Sound());
    EXPECT_EQ(prefs.OnDisk("settings.music"), Value(0));
    Settings::SetSound(false);
    Settings::SetMusic(true);
    EXPECT_EQ(prefs.OnDisk("settings.music"), Value(1));
    EXPECT_EQ(prefs.OnDisk("settings.sfx"), Value(0));
}

TEST_F(SettingsTest, HapticsAreKeptByTheSaveManagerWithoutCommitting) {
    Settings::SetHaptics(false);
    EXPECT_FALSE(Settings::Haptics());
    EXPECT_FALSE(save->GetHapticsEnabled());
    EXPECT_EQ(PlayerPrefs::Store().Get("HapticsEnabled"), Value(0));
    EXPECT_EQ(prefs.OnDisk("HapticsEnabled"), std::nullopt);
}

TEST_F(SettingsTest, InitializeWritesEachStoredValueBack) {
    PlayerPrefs::SetInt("settings.sfx", 0);
    PlayerPrefs::SetInt("HapticsEnabled", 0);
    Settings::Initialize();
    EXPECT_EQ(prefs.OnDisk("settings.music"), Value(1));  // the default, now stored
    EXPECT_EQ(prefs.OnDisk("settings.sfx"), Value(0));
    EXPECT_EQ(PlayerPrefs::Store().Get("HapticsEnabled"), Value(0));
    EXPECT_TRUE(Settings::Music());
    EXPECT_FALSE(Settings::Sound());
    EXPECT_FALSE(Settings::Haptics());
}

TEST(SettingsWithoutSaveManagerTest, HapticsReadAsOnAndAreNotStoredWithAWarning) {
    testing::TestRuntime runtime;
    PrefsScope prefs;
    LogCapture log;
    EXPECT_TRUE(Settings::Haptics());
    Settings::SetHaptics(false);
    EXPECT_FALSE(PlayerPrefs::HasKey("HapticsEnabled"));
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              (std::vector<std::string>{"[Settings] No SaveManager in the loaded scenes: haptics read as on",
                                        "[Settings] No SaveManager in the loaded scenes: haptics off not stored"}));
}

}  // namespace
}  // namespace quodra
