/*
 * Checks the save service against a preference store: defaults written on first read, level and
 * counter steps, and the version check that may wipe everything. The usual course is to create a
 * runtime and a store, fill PlayerPrefs as an earlier run would have left it, add the component
 * and step the runtime, since the version is compared in that step and not at creation. The wipe
 * tests compare whole snapshots of the store in use, the file and the copies beside it. One group
 * runs its body through MountNamespace, where the disk can be filled or made read-only.
 */
#include "storage/SaveManager.h"

#include "frame/GameManager.h"
#include "platform/core/GameObject.h"
#include "storage/PrefsScope.h"
#include "platform/core/Log.h"
#include "support/MountNamespace.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::PrefsScope;
using Value = PreferenceStore::Value;

namespace fs = std::filesystem;

// Copies the wipe left beside the store, oldest first, and anything else it left there.
std::vector<fs::path> CopiesBeside(const fs::path& file) {
    std::vector<fs::path> copies;
    for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename().string();
        // A name counts if it starts with the store's file name and a dot, which leaves out the
        // store itself. SQLite names its side files with a dash, as in prefs.sqlite-wal, so the
        // store's own never match; the two other conditions drop side files that belong to a copy.
        if (name.rfind(file.filename().string() + ".", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            copies.push_back(entry.path());
    }
    // A directory is listed in no fixed order, so the paths are sorted to give callers a stable
    // list.
    std::sort(copies.begin(), copies.end());
    return copies;
}

std::map<std::string, PreferenceStore::Value> AllValues(const PreferenceStore& store) {
    std::map<std::string, PreferenceStore::Value> values;
    // Dereferencing Get's result relies on each listed key having a value. The map keeps the
    // values apart from the store, so a snapshot can still be compared after a wipe.
    for (const std::string& key : store.Keys()) values.emplace(key, *store.Get(key));
    return values;
}

// What a child's store holds before a build with another save version starts.
void StoreAChildsProgress(const std::string& version) {
    // The entries cover text, integers and a float, so comparing a copy with the original checks
    // all three. Nothing is saved here: a caller that needs the entries on disk calls Save itself.
    PlayerPrefs::SetString("v", version);
    PlayerPrefs::SetString("player.game.progress",
                           R"({"m_worldProgressions":[{"m_worldID":"w1","m_levelIDs":["l1"]}]})");
    PlayerPrefs::SetInt("player.game.onboarding", 1);
    PlayerPrefs::SetInt("settings.music", 0);
    PlayerPrefs::SetFloat("volume", 0.5f);
}

// The version can be set after AddComponent because it is first compared when the runtime steps. A
// caller that wants another version has to pass it here, before that step.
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
    // The read has put 1 into the running store, but the file has no entry until ForceSave commits
    // it.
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
    // The store starts empty, so each getter has to fall back to its default. Booleans are mapped
    // to 1 or 0, the form in which they are stored.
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
        // Looks past the service into the store: a getter that merely returned its default would
        // pass the line above and fail here.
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
    // A step back from 5 gives 4, and from 1 it stays at 1. The row with 0 shows that ForceLevel
    // takes a level below the floor as it is, and that the step back then lifts it to 1 instead of
    // giving -1.
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{5, 4}, Case{0, 1}}) {
        save->ForceLevel(c.from);
        save->GoToPrevLevel();
        EXPECT_EQ(save->GetLevel(), c.afterPrev) << c.from;
    }
    save->ForceLevel(-3);
    EXPECT_EQ(save->GetLevel(), -3);
    save->GoToNextLevel();
    // The floor belongs to the step back alone: going forward from -3 adds one and gives -2.
    EXPECT_EQ(save->GetLevel(), -2);
}

TEST(SaveManagerTest, CountersAndScoresAreCountedInTheStore) {
    testing::TestRuntime runtime;
    PrefsScope prefs;
    SaveManager* save = AddSaveManager();
    // No counter exists yet, so counting starts from 0: two games give 2 and three tries give 3.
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
    // A reset writes 0 and keeps the key, where removing it would leave no entry to find.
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
    // A stored 2 reads false even with true as the default, because the default is for a key
    // without a usable number.
    EXPECT_FALSE(save->GetBool("HapticsEnabled", true));
    save->SetSoundEnabled(false);
    EXPECT_EQ(PlayerPrefs::Store().Get("SoundEnabled"), Value(0));
    save->SetBool("custom", true);
    EXPECT_EQ(PlayerPrefs::Store().Get("custom"), Value(1));
    EXPECT_EQ(save->GetFloat("volume", 0.5f), 0.5f);
    // The general getters store the caller's default on first read, just as the named ones do.
    EXPECT_EQ(PlayerPrefs::Store().Get("volume"), Value(0.5f));
}

TEST(SaveManagerTest, TextWhereANumberBelongsReadsAsTheDefaultWithAWarningAndStays) {
    testing::TestRuntime runtime;
    PrefsScope prefs;
    SaveManager* save = AddSaveManager();
    struct Case {
        const char* key;
        std::function<Value()> read;
        Value expected;
        const char* wanted;
    };
    // In the first three rows the text "1" would give the expected 1 even if it were converted, so
    // there the warning is what tells a default from a conversion. In the volume row the values
    // differ as well: 0.5 against 1.
    const Case cases[] = {
        {"HapticsEnabled", [&] { return Value(save->GetHapticsEnabled() ? 1 : 0); }, Value(1), "an integer"},
        {"SoundEnabled", [&] { return Value(save->GetBool("SoundEnabled", true) ? 1 : 0); }, Value(1), "an integer"},
        {"Level", [&] { return Value(save->GetLevel()); }, Value(1), "an integer"},
        {"volume", [&] { return Value(save->GetFloat("volume", 0.5f)); }, Value(0.5f), "a float"},
    };
    for (const Case& c : cases) {
        PlayerPrefs::SetString(c.key, "1");
        LogCapture log;
        EXPECT_EQ(c.read(), c.expected) << c.key;
        EXPECT_EQ(log.Messages(LogLevel::Warning),
                  std::vector<std::string>{"[SaveManager] Key '" + std::string(c.key) + "' holds text, not " +
                                           c.wanted + ": read as its default"})
            << c.key;
        // A getter stores its default when the key is missing. Here the key exists, and storing
        // the default would overwrite the text.
        EXPECT_EQ(PlayerPrefs::Store().Get(c.key), Value(std::string("1"))) << c.key;
    }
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
    // Commits the entries first, so that their absence from the file later shows that the wipe
    // reached the disk, not that they were never written.
    PlayerPrefs::Save();

    AddSaveManager("1.0");
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 7);  // creation alone checks nothing
    // The first step starts the component, which finds "0.9" stored where it expects "1.0".
    runtime.Step();
    // The wipe takes keys of other parts of the game along with the service's own. Only the
    // version remains, now the current one, so the next start finds it equal and wipes nothing.
    EXPECT_EQ(PlayerPrefs::Store().Keys(), std::vector<std::string>{"v"});
    EXPECT_EQ(PlayerPrefs::GetString("v"), "1.0");
    EXPECT_EQ(prefs.OnDisk("app.launch.days"), std::nullopt);
    EXPECT_EQ(prefs.OnDisk("v"), Value(std::string("1.0")));
}

// Whatever the stored version (an older build's, a newer one's after a downgrade, text
// damaged into nothing), the whole store is first copied aside as it was.
class SaveManagerWipeTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SaveManagerWipeTest, CopiesTheWholeStoreAsideBeforeWipingAndNamesTheCopy) {
    testing::TestRuntime runtime;
    PrefsScope prefs(PrefsScope::Kind::File);
    StoreAChildsProgress(GetParam());
    PlayerPrefs::SetInt("Level", 7);  // not yet saved: the copy holds it too
    // Taken before the service starts and with the unsaved level in it. The copy has to equal this
    // snapshot entry for entry.
    const std::map<std::string, Value> before = AllValues(PlayerPrefs::Store());

    // Has to exist before the step, since the line naming the copy is logged during the wipe.
    LogCapture log;
    AddSaveManager("1.0");
    runtime.Step();
    EXPECT_EQ(PlayerPrefs::Store().Keys(), std::vector<std::string>{"v"});
    EXPECT_EQ(prefs.OnDisk("player.game.progress"), std::nullopt);

    const std::vector<fs::path> copies = CopiesBeside(prefs.File());
    // Stops the test on another count, because copies[0] is used from here on.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(std::regex_match(copies[0].filename().string(),
                                 std::regex(R"(prefs\.sqlite\.before-wipe-\d{8}-\d{6})")))
        << copies[0];
    EXPECT_EQ(AllValues(*PreferenceStore::Open(copies[0])), before);
    const std::vector<LogEntry> entries = log.Entries();
    // The line naming the copy may have any level, but no error may be logged: a wipe whose copy
    // was made is a normal course.
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const LogEntry& entry) {
        return entry.message.find("'" + copies[0].string() + "'") != std::string::npos;
    })) << "no line names the copy";
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
}

// "0.9" and "2.0" lie on either side of the running "1.0", so the wipe depends on the versions
// being different and not on which is greater.
INSTANTIATE_TEST_SUITE_P(StoredVersions, SaveManagerWipeTest, ::testing::Values("0.9", "2.0", ""));

TEST(SaveManagerTest, ASecondWipeKeepsTheFirstCopy) {
    // Stands outside the loop so that both rounds use the same folder and store, while each round
    // has a runtime of its own, as a new launch would.
    PrefsScope prefs(PrefsScope::Kind::File);
    for (const char* version : {"0.8", "0.9"}) {
        testing::TestRuntime runtime;
        // Replaces the "1.0" that the first round left, so the second start meets a differing
        // version again.
        StoreAChildsProgress(version);
        AddSaveManager("1.0");
        runtime.Step();
    }
    const std::vector<fs::path> copies = CopiesBeside(prefs.File());
    ASSERT_EQ(copies.size(), 2u);
    std::vector<std::string> versions;
    for (const fs::path& copy : copies) versions.push_back(PreferenceStore::Open(copy)->GetString("v"));
    // Sorted by the version read from each copy, so the check does not depend on how the copies'
    // file names sort.
    std::sort(versions.begin(), versions.end());
    EXPECT_EQ(versions, (std::vector<std::string>{"0.8", "0.9"}));
}

// Where no copy can be made, nothing is wiped: the next start tries again.
struct UncopiableStore {
    const char* name;
    bool whileOpen;  // the fault comes after the store was opened
    bool unsaved;    // a change made this run waits to be saved when the service starts
    void (*make)(const fs::path& folder);
};

// Googletest finds this through the argument's type. Without it, a failure would print the
// struct's bytes instead of the row's name.
void PrintTo(const UncopiableStore& store, std::ostream* out) { *out << store.name; }

// Asks for no free space at all, taken up by a file beside the store. Its name lacks the store's
// prefix, so CopiesBeside does not count it.
void FillTheDisk(const fs::path& folder) { testing::MountNamespace::LeaveFree(folder / "filler", 0); }
void MakeTheFolderReadOnly(const fs::path& folder) { testing::MountNamespace::RemountReadOnly(folder, true); }

class SaveManagerUncopiableTest : public ::testing::TestWithParam<UncopiableStore> {};

TEST_P(SaveManagerUncopiableTest, LeavesTheStoreUnwipedAndSaysWhy) {
    testing::TempDir dir;
    const fs::path folder = dir.Path() / "device";
    const testing::MountNamespace::Outcome outcome = testing::MountNamespace::Run(folder, 512 * 1024, [&] {
        const fs::path file = folder / "prefs.sqlite";
        PlayerPrefs::Install(PreferenceStore::Open(file));
        StoreAChildsProgress("0.9");
        ASSERT_TRUE(PlayerPrefs::Save());
        const std::map<std::string, Value> saved = AllValues(PlayerPrefs::Store());
        // Lets go of the first store so that the file is opened again below, as in a new launch.
        // The rows with whileOpen false bring the fault about between the two openings.
        PlayerPrefs::Install(nullptr);
        if (!GetParam().whileOpen) GetParam().make(folder);
        PlayerPrefs::Install(PreferenceStore::Open(file));
        if (GetParam().whileOpen) GetParam().make(folder);
        // Two expectations part here: the store in use must equal this map, with the unsaved
        // change where there is one, while the file must still equal saved.
        std::map<std::string, Value> inMemory = saved;
        if (GetParam().unsaved) {
            const std::string big(64 * 1024, 'b');  // more than the disk has left
            PlayerPrefs::SetString("big", big);
            inMemory.emplace("big", big);
        }

        testing::TestRuntime runtime;
        LogCapture log;
        AddSaveManager("1.0");
        runtime.Step();
        // Nothing is gone and the stored version is still "0.9", which is what makes the next
        // start try again.
        EXPECT_EQ(AllValues(PlayerPrefs::Store()), inMemory);
        // The result is not checked, because the rows differ in whether there is something to
        // save. What counts is that the file still equals saved afterwards.
        PlayerPrefs::Save();
        // The live store is released first, so that the comparison below reads what the file
        // holds.
        PlayerPrefs::Install(nullptr);
        EXPECT_EQ(AllValues(*PreferenceStore::Open(file)), saved);
        EXPECT_EQ(CopiesBeside(file), std::vector<fs::path>{});
        const std::vector<std::string> errors = log.Messages(LogLevel::Error);
        // Other errors may stand beside it, but one line has to carry the service's tag and say
        // that the store was not wiped.
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& line) {
            return line.rfind("[SaveManager] ", 0) == 0 && line.find("not wiped") != std::string::npos;
        })) << (errors.empty() ? "no error" : errors.back());
    });
    // GTEST_SKIP returns from the test, so a skipped run is reported with its reason and never
    // reaches the check of passed.
    if (outcome.skipped) GTEST_SKIP() << outcome.reason;
    EXPECT_TRUE(outcome.passed);
}

// Three rows fill the disk: before the store is opened, after it, and after it with a change
// waiting. The fourth makes the folder read-only before the opening.
INSTANTIATE_TEST_SUITE_P(Faults, SaveManagerUncopiableTest,
                         ::testing::Values(UncopiableStore{"DiskFullAtStart", false, false, FillTheDisk},
                                           UncopiableStore{"DiskFillsWhileOpen", true, false, FillTheDisk},
                                           UncopiableStore{"DiskFillsWithAChangeToSave", true, true, FillTheDisk},
                                           UncopiableStore{"ReadOnlyFolder", false, false, MakeTheFolderReadOnly}),
                         [](const ::testing::TestParamInfo<UncopiableStore>& info) {
                             // Becomes part of the test's name, so it may hold only letters,
                             // digits and underscores and has to be unique in the suite.
                             return std::string(info.param.name);
                         });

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
        // The key is there afterwards exactly if it was before: this start does not fill in a
        // missing version.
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
    // The game manager was created before the save manager and still reaches it, so it cannot have
    // settled the lookup at its own creation. The unset level counts as 1, and the win makes it 2.
    game->CompleteLevel(true);
    EXPECT_EQ(save->GetLevel(), 2);
    game->CompleteLevel(false);
    EXPECT_EQ(save->GetLevel(), 2);
    game->CompleteLevel(true);
    EXPECT_EQ(save->GetLevel(), 3);
}

}  // namespace
}  // namespace quodra
