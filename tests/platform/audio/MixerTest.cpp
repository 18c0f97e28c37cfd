/*
 * Checks the mixer from JSON text to the gain of a group. A fixed text is parsed into a tree of
 * groups, the groups are looked up by path, and exposed parameters are set and cleared while the
 * tests watch the volumes and gains that follow. Decibel conversion and the parser's refusals are
 * checked against tables of cases. The last two tests go through Mixer::Load instead, so they need
 * a TestRuntime alive around them.
 */
#include "platform/audio/Mixer.h"

#include "frame/IdList.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace quodra {
namespace {

// Two groups share the name Music at different depths, and BgMusic merely ends in those letters,
// so a search by raw characters would give itself away. Effects has a parameter but no volume,
// which makes it the case for the 0 dB default.
constexpr const char* kTree = R"({"master": {"name": "Master", "volume": -6, "groups": [
    {"name": "Music", "volume": -3, "exposedVolume": "VolumeMusic"},
    {"name": "Effects", "exposedVolume": "VolumeEffects", "groups": [
        {"name": "Ui", "volume": -12},
        {"name": "Music"}]},
    {"name": "BgMusic"}]}})";

// EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void. After a
// failed parse the null mixer is returned, and the callers dereference it.
std::shared_ptr<Mixer> Tree() {
    std::string problem;
    std::shared_ptr<Mixer> mixer = Mixer::Parse(kTree, "Test", &problem);
    EXPECT_TRUE(mixer) << problem;
    return mixer;
}

// Keeps the order of the groups, so comparing the result checks the order of the search as well as
// its matches.
std::vector<std::string> Paths(const std::vector<std::shared_ptr<MixerGroup>>& groups) {
    std::vector<std::string> paths;
    for (const auto& group : groups) paths.push_back(group->Path());
    return paths;
}

TEST(MixerTest, GroupsAreFoundByTheirPathOrItsLastSegments) {
    std::shared_ptr<Mixer> mixer = Tree();
    struct Case {
        const char* subPath;
        std::vector<std::string> paths;
    };
    // Whole segments must match at the end of the path, with the same case. "Music" therefore
    // finds two groups but not Master/BgMusic, and "Master/Ui" finds none because Effects lies
    // between the two segments. Empty text matches nothing.
    const Case cases[] = {
        {"Music", {"Master/Music", "Master/Effects/Music"}},
        {"Master/Music", {"Master/Music"}},
        {"Effects/Music", {"Master/Effects/Music"}},
        {"Ui", {"Master/Effects/Ui"}},
        {"Master", {"Master"}},
        {"usic", {}},
        {"music", {}},
        {"Master/Ui", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Paths(mixer->FindMatchingGroups(c.subPath)), c.paths) << c.subPath;
}

TEST(MixerTest, AFoundGroupKeepsItsMixerAlive) {
    // The mixer returned by Tree() is a temporary whose pointer is gone after this statement, so
    // from here on the group alone must keep the mixer and the parent chain alive.
    std::shared_ptr<MixerGroup> group = Tree()->FindMatchingGroups("Ui").at(0);
    EXPECT_EQ(group->GetMixer().Name(), "Test");
    EXPECT_EQ(group->Parent()->Path(), "Master/Effects");
    EXPECT_FLOAT_EQ(group->StoredVolume(), -12.0f);
}

TEST(MixerTest, ExposedParametersAreSetReadAndClearedBackToTheStoredValue) {
    std::shared_ptr<Mixer> mixer = Tree();
    // A value found nowhere in the tree, so a GetFloat that returned true without writing would be
    // noticed.
    float value = 99.0f;
    EXPECT_TRUE(mixer->GetFloat("VolumeMusic", value));
    EXPECT_FLOAT_EQ(value, -3.0f);
    EXPECT_TRUE(mixer->GetFloat("VolumeEffects", value));
    EXPECT_FLOAT_EQ(value, 0.0f);  // no stored volume: 0 dB

    EXPECT_TRUE(mixer->SetFloat("VolumeMusic", -40.0f));
    EXPECT_TRUE(mixer->GetFloat("VolumeMusic", value));
    EXPECT_FLOAT_EQ(value, -40.0f);
    // The parameter and the group's fader are one value: what SetFloat stored is read back here
    // through the group.
    EXPECT_FLOAT_EQ(mixer->FindMatchingGroups("Master/Music").at(0)->Volume(), -40.0f);

    EXPECT_TRUE(mixer->ClearFloat("VolumeMusic"));
    EXPECT_TRUE(mixer->GetFloat("VolumeMusic", value));
    EXPECT_FLOAT_EQ(value, -3.0f);
}

TEST(MixerTest, AParameterThatIsNotExposedChangesNothing) {
    std::shared_ptr<Mixer> mixer = Tree();
    LogCapture log;
    // GetFloat must leave its output untouched when it fails; the 7 has to survive the call.
    float value = 7.0f;
    EXPECT_FALSE(mixer->GetFloat("VolumeUi", value));
    EXPECT_FLOAT_EQ(value, 7.0f);
    EXPECT_FALSE(mixer->SetFloat("VolumeUi", -10.0f));
    // Parameter names are case-sensitive: VolumeMusic exists, this spelling does not.
    EXPECT_FALSE(mixer->ClearFloat("volumemusic"));
    EXPECT_FLOAT_EQ(mixer->FindMatchingGroups("Ui").at(0)->Volume(), -12.0f);
    EXPECT_TRUE(log.Entries().empty());

    // Unknown names fail without a log entry, but a NaN for a known parameter is refused with a
    // warning, and the stored -3 dB stays in force.
    EXPECT_FALSE(mixer->SetFloat("VolumeMusic", std::nanf("")));
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{
                  "[Audio] Test: parameter VolumeMusic cannot be set to a value that is not a number"});
    EXPECT_TRUE(mixer->GetFloat("VolumeMusic", value));
    EXPECT_FLOAT_EQ(value, -3.0f);
}

TEST(MixerTest, AGroupsGainIsItsFaderTimesItsParents) {
    std::shared_ptr<Mixer> mixer = Tree();
    // The vector of found groups ends with this statement; the reference relies on the local
    // mixer, which holds the tree to the end of the test.
    MixerGroup& ui = *mixer->FindMatchingGroups("Ui").at(0);
    MixerGroup& music = *mixer->FindMatchingGroups("Master/Music").at(0);
    // Faders multiply, so their decibels add up: -6 and -12 make -18 dB, a gain of about 0.126.
    // Master/Music comes to -9 dB, about 0.355.
    EXPECT_NEAR(ui.Gain(), std::pow(10.0, (-6.0 - 12.0) / 20.0), 1e-6);
    EXPECT_NEAR(music.Gain(), std::pow(10.0, (-6.0 - 3.0) / 20.0), 1e-6);
    // The effects fader scales its children at once.
    mixer->SetFloat("VolumeEffects", -20.0f);
    EXPECT_NEAR(ui.Gain(), std::pow(10.0, (-6.0 - 20.0 - 12.0) / 20.0), 1e-7);
    // At -80 dB a fader's gain is exactly 0, not merely small, and the product carries that down
    // to Ui. Master/Music is not below Effects and stays audible.
    mixer->SetFloat("VolumeEffects", -80.0f);
    EXPECT_EQ(ui.Gain(), 0.0f);
    EXPECT_GT(music.Gain(), 0.0f);
}

TEST(MixerTest, DecibelsMapToGainWithSilenceAtTheBottomAndAStopAtTheTop) {
    struct Case {
        float decibels;
        float gain;
    };
    // Gain is 10 to the power of decibels / 20: -40 gives 10^-2 = 0.01. At -80 and below it is 0,
    // and above 20 dB it stays at 10, so 80 dB gives 10 and not 10000. The -79 case shows that the
    // cut to silence comes only at the very bottom.
    const Case cases[] = {{0.0f, 1.0f}, {-6.0f, 0.501187f}, {-40.0f, 0.01f}, {-79.0f, 1.122018e-4f},
                          {-80.0f, 0.0f}, {-200.0f, 0.0f}, {20.0f, 10.0f}, {80.0f, 10.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(MixerGroup::DecibelsToGain(c.decibels), c.gain, c.gain * 1e-5f) << c.decibels;
    // A NaN compares false with both limits, so clamping by comparison alone could let it through
    // to the samples; silence is expected instead.
    EXPECT_EQ(MixerGroup::DecibelsToGain(std::nanf("")), 0.0f);
}

TEST(MixerTest, AValueOutsideTheFaderIsKeptAsSetButItsGainStops) {
    std::shared_ptr<Mixer> mixer = Tree();
    mixer->SetFloat("VolumeMusic", 80.0f);
    float value = 0.0f;
    mixer->GetFloat("VolumeMusic", value);
    EXPECT_FLOAT_EQ(value, 80.0f);
    // The limit applies to each fader before the multiplication: 80 dB counts as a gain of 10,
    // times the master's 0.501, about 5.01.
    EXPECT_NEAR(mixer->FindMatchingGroups("Master/Music").at(0)->Gain(), 10.0 * std::pow(10.0, -6.0 / 20.0), 1e-5);
}

TEST(MixerTest, MalformedTextIsRefusedWithItsReason) {
    struct Case {
        const char* text;
        const char* problem;
    };
    // Each text has one fault, and the reason must match word for word, including the group's name
    // or the entry's index. Changing a message in the parser means changing it here.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {"[]", "expected an object with a \"master\" group"},
        {R"({"groups": []})", "no \"master\" group"},
        {R"({"master": {"volume": 0}})", "\"master\" has no \"name\" text"},
        {R"({"master": {"name": "A/B"}})", "group name \"A/B\" contains '/'"},
        {R"({"master": {"name": "M", "volume": "loud"}})", "\"volume\" of group \"M\" is not a number"},
        {R"({"master": {"name": "M", "volume": 30}})",
         "\"volume\" of group \"M\" is 30 dB, outside -80 to 20"},
        {R"({"master": {"name": "M", "groups": {}}})", "\"groups\" of group \"M\" is not an array"},
        {R"({"master": {"name": "M", "groups": [3]}})", "entry 0 of the groups of group \"M\" is not an object"},
        {R"({"master": {"name": "M", "exposedVolume": "V", "groups": [{"name": "C", "exposedVolume": "V"}]}})",
         "parameter \"V\" is exposed twice"},
        {R"({"master": {"name": "M", "exposedVolume": 5}})",
         "\"exposedVolume\" of group \"M\" is not a parameter name"},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_EQ(Mixer::Parse(c.text, "Bad", &problem), nullptr) << c.text;
        EXPECT_EQ(problem, c.problem) << c.text;
    }
}

TEST(MixerTest, LoadingIsSilentWithoutTheResourceAndWarnsWhenItIsMalformed) {
    testing::TempDir dir;
    // An empty name is reported in the same way as a missing one.
    dir.Write("Broken.json", R"({"master": {"name": ""}})");
    testing::TestRuntime runtime(dir.Path());
    LogCapture log;
    // No Mixer.json was written to the directory. A missing resource gives null and no log entry,
    // unlike the broken one below.
    EXPECT_EQ(Mixer::Load("Mixer"), nullptr);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(Mixer::Load("Broken"), nullptr);
    EXPECT_EQ(log.Entries(),
              (std::vector<LogEntry>{
                  {LogLevel::Warning, "[Audio] Broken.json is malformed: \"master\" has no \"name\" text"}}));
}

// The game drives each group of its list through the parameter "Volume" + id.
TEST(MixerTest, TheShippedMixerExposesTheVolumeOfEveryShippedGroup) {
    testing::TestRuntime runtime;
    std::shared_ptr<Mixer> mixer = Mixer::Load("Mixer");
    ASSERT_TRUE(mixer);
    std::shared_ptr<SoundGroupIds> ids = IdList::Load<SoundGroupIds>();
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->Ids, (std::vector<std::string>{"Music", "Effects", "Voices"}));
    for (const std::string& id : ids->Ids) {
        const auto groups = mixer->FindMatchingGroups(id);
        ASSERT_FALSE(groups.empty()) << id;
        // Only the first match is checked, so a shipped group has to come before any deeper group
        // of the same name.
        EXPECT_EQ(groups[0]->ExposedVolume(), "Volume" + id);
        // Starts away from 0, so that the expected 0 dB must have been written by GetFloat.
        float value = -1.0f;
        EXPECT_TRUE(mixer->GetFloat("Volume" + id, value));
        EXPECT_FLOAT_EQ(value, 0.0f) << id;
    }
}

}  // namespace
}  // namespace quodra
