/*
 * Checks the three player switches through their static functions and compares them with the store
 * in use and the file. Music and sound have keys of their own, while haptics go through the save
 * manager, so the fixture provides one and the last test does without it.
 */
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
    // Members are built in the order declared and destroyed in reverse: the runtime and the store
    // have to stand before the save manager is created.
    testing::TestRuntime runtime;
    PrefsScope prefs{PrefsScope::Kind::File};
    SaveManager* save = GameObject::Create("Save")->AddComponent<SaveManager>();
};

TEST_F(SettingsTest, AFreshInstallHasMusicSoundAndHapticsOn) {
    EXPECT_TRUE(Settings::Music());
    EXPECT_TRUE(Settings::Sound());
    EXPECT_TRUE(Settings::Haptics());
    // Reading a default stores nothing here, unlike the save manager's getters.
    EXPECT_FALSE(PlayerPrefs::HasKey("settings.music"));
    EXPECT_FALSE(PlayerPrefs::HasKey("settings.sfx"));
}

// Each switch is stored apart from the others and is on disk at once, haptics (kept by the
// save manager) like music and sound, so that a kill after a toggle never loses it.
TEST_F(SettingsTest, EachSwitchIsStoredApartAndOnDiskAtOnce) {
    struct Switch {
        const char* key;
        void (*set)(bool);
        bool (*get)();
    };
    const Switch switches[] = {
        {"settings.music", Settings::SetMusic, Settings::Music},
        {"settings.sfx", Settings::SetSound, Settings::Sound},
        {"HapticsEnabled", Settings::SetHaptics, Settings::Haptics},
    };
    for (const Switch& turned : switches) {
        turned.set(false);
        EXPECT_EQ(prefs.OnDisk(turned.key), Value(0)) << turned.key;
        // Compares addresses within the array, which works because both loops take references:
        // only the switch just turned off may read false. Each round turns its switch on again, so
        // the next one starts with all of them on.
        for (const Switch& other : switches) EXPECT_EQ(other.get(), &other != &turned) << turned.key << " " << other.key;
        turned.set(true);
        EXPECT_EQ(prefs.OnDisk(turned.key), Value(1)) << turned.key;
    }
    EXPECT_TRUE(save->GetHapticsEnabled());
}

TEST_F(SettingsTest, InitializeWritesEachStoredValueBack) {
    PlayerPrefs::SetInt("settings.sfx", 0);
    PlayerPrefs::SetInt("HapticsEnabled", 0);
    Settings::Initialize();
    EXPECT_EQ(prefs.OnDisk("settings.music"), Value(1));  // the default, now stored
    // The 0 was set without a save, so finding it in the file shows that Initialize commits what
    // it writes back.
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
    // One warning for the read and one for the write, in the order of the calls; the second names
    // the value that was not kept.
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              (std::vector<std::string>{"[Settings] No SaveManager in the loaded scenes: haptics read as on",
                                        "[Settings] No SaveManager in the loaded scenes: haptics off not stored"}));
}

}  // namespace
}  // namespace quodra
