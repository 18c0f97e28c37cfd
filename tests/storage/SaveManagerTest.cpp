#include "storage/SaveManager.h"

#include "frame/GameManager.h"
#include "platform/core/GameObject.h"
#include "storage/PrefsScope.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::PrefsScope;
using Value = PreferenceStore::Value;

SaveManager* AddSaveManager(const std::string& version = "1.0") {
    SaveManager* save = GameObject::Create("Save")->AddComponent<SaveManager>();
    save->m_saveVersion = version;
    return save;
}

TEST(SaveManagerTest, GetLevelOnAnEmptyStoreStoresOneWithoutCommittingIt) {
    testing::TestRuntime runtime;
    PrefsScope prefs(PrefsScope::Kind::File);
    SaveManager* save = AddSaveManager();
    EXPECT_EQ(save->GetLevel(), 1);
    EXPECT_EQ(PlayerPrefs::Store().Get("Level"), Value(1));
    EXPECT_EQ(prefs.OnDisk("Level"), std::nullopt);
    save->ForceSave();
    EXPECT_EQ(prefs.OnDisk("Level"), Value(1));
}

TEST(SaveManagerTest, EachNamedValueStoresItsDefaultWhenFirstRead) {
    testing::TestRuntime runtime;
    PrefsScope prefs;
    SaveManager* save = AddSaveManager();
    struct Case {
        const char* key;
        std::function<Value()> read;
        Value expected;
    };
    const Case cases[] = {
        {"GameCount", [&] { return Value(save->GetGameCount()); }, Value(0)},
        {"LastScore", [&] { return Value(save->GetLastScore()); }, Value(0)},
        {"HighScore", [&] { return Value(save->GetHighScore()); }, Value(0)},
        {"PlayerName", [&] { return Value(save->GetPlayerName()); }, Value(std::string("Player"))},
        {"LevelTries", [&] { return Value(save->GetLevelTries()); }, Value(0)},
        {"SoundEnabled", [&] { return Value(save->GetSoundEnabled() ? 1 : 0); }, Value(1)},
        {"HapticsEnabled", [&] { return Value(save->GetHapticsEnabled() ? 1 : 0); }, Value(1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.read(), c.expected) << c.key;
        EXPECT_EQ(PlayerPrefs::Store().Get(c.key), c.expected) << c.key;
    }
}

TEST(SaveManagerTest, LevelStepsNeverGoBelowOneButForcedLevelsAreTakenAsGiven) {
    testing::TestRuntime runtime;
    PrefsScope prefs;
    SaveManager* save = AddSaveManager();
    struct Case {
        int from;
        int afterPrev;
    };
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{5, 4}, Case{0, 1}}) {
        save->ForceLevel(c.from);
        save->GoToPrevLevel();
        EXPECT_EQ(save->GetLevel(), c.afterPrev) << c.from;
    }
    save->ForceLevel(-3);
    EXPECT_EQ(save->GetLevel(), -3);
    save->GoToNextLevel();
    EXPECT_EQ(save->GetLevel(), -2);
}

TEST(SaveManagerTest, CountersAndScoresAreCountedInTheStore) {
    testing::TestRuntime runtime;
    PrefsScope prefs;
    SaveManager* save = AddSaveManager();
    save->CountNewGame();
    save->CountNewGame();
    save->AddLevelTry();
    save->AddLevelTry();
    save->AddLevelTry();
    save->SetLastScore(40);
    save->SetHighScore(30);  // no comparison with the last score
    EXPECT_EQ(PlayerPrefs::GetInt("GameCount"), 2);
    EXPECT_EQ(save->GetLevelTries(), 3);
    save->ResetLevelTries();
    EXPECT_EQ(PlayerPrefs::Store().Get("LevelTries"), Value(0));
    EXPECT_EQ(save->GetLastScore(), 40);
    EXPECT_EQ(save->GetHighScore(), 30);
    save->SetPlayerName("Mia");
    EXPECT_EQ(save->GetPlayerName(), "Mia");
}

TEST(SaveManagerTest, BoolsAreOneOrZeroAndOnlyOneReadsTrue) {
    testing::TestRuntime runtime;
    PrefsScope prefs;
    SaveManager* save = AddSaveManager();
    PlayerPrefs::SetInt("HapticsEnabled", 2);
    EXPECT_FALSE(save->GetHapticsEnabled());
    EXPECT_FALSE(save->GetBool("HapticsEnabled", true));
    save->SetSoundEnabled(false);
    EXPECT_EQ(PlayerPrefs::Store().Get("SoundEnabled"), Value(0));
    save->SetBool("custom", true);
    EXPECT_EQ(PlayerPrefs::Store().Get("custom"), Value(1));
    EXPECT_EQ(save->GetFloat("volume", 0.5f), 0.5f);
    EXPECT_EQ(PlayerPrefs::Store().Get("volume"), Value(0.5f));
}

TEST(SaveManagerTest, AnotherStoredVersionWipesEverythingWhenTheSceneStartsTheService) {
    testing::TestRuntime runtime;
    PrefsScope prefs(PrefsScope::Kind::File);
    PlayerPrefs::SetString("v", "0.9");
    PlayerPrefs::SetString("player.game.progress", R"({"m_worldProgressions":[]})");
    PlayerPrefs::SetInt("settings.music", 0);
    PlayerPrefs::SetInt("app.launch.days", 12);
    PlayerPrefs::SetString("localizer.locale.selected", "fr");
    PlayerPrefs::SetInt("Level", 7);
    PlayerPrefs::Save();

    AddSaveManager("1.0");
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 7);  // creation alone checks nothing
    runtime.Step();
    EXPECT_EQ(PlayerPrefs::Store().Keys(), std::vector<std::string>{"v"});
    EXPECT_EQ(PlayerPrefs::GetString("v"), "1.0");
    EXPECT_EQ(prefs.OnDisk("app.launch.days"), std::nullopt);
    EXPECT_EQ(prefs.OnDisk("v"), Value(std::string("1.0")));
}

TEST(SaveManagerTest, WithoutAStoredVersionOrWithTheSameOneNothingChanges) {
    for (const char* stored : {"", "2.0"}) {
        testing::TestRuntime runtime;
        PrefsScope prefs;
        if (*stored) PlayerPrefs::SetString("v", stored);
        PlayerPrefs::SetInt("Level", 7);
        PlayerPrefs::SetString("player.global.uid", "id");
        const std::vector<std::string> before = PlayerPrefs::Store().Keys();
        AddSaveManager("2.0");
        runtime.Step();
        EXPECT_EQ(PlayerPrefs::Store().Keys(), before) << stored;
        EXPECT_EQ(PlayerPrefs::GetInt("Level"), 7) << stored;
        EXPECT_EQ(PlayerPrefs::HasKey("v"), *stored != '\0') << stored;
    }
}

TEST(SaveManagerTest, AWonLevelOfTheGameManagerRaisesTheSavedLevel) {
    testing::TestRuntime runtime;
    PrefsScope prefs;
    GameManager* game = GameObject::Create("Game")->AddComponent<GameManager>();
    game->CompleteLevel(true);  // no save manager: nothing to raise
    EXPECT_FALSE(PlayerPrefs::HasKey("Level"));

    SaveManager* save = AddSaveManager();
    game->CompleteLevel(true);
    EXPECT_EQ(save->GetLevel(), 2);
    game->CompleteLevel(false);
    EXPECT_EQ(save->GetLevel(), 2);
    game->CompleteLevel(true);
    EXPECT_EQ(save->GetLevel(), 3);
}

}  // namespace
}  // namespace quodra
