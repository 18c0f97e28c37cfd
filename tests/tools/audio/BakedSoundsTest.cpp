// The sounds this build baked (build/<preset>/assets/resources), read back the way the
// game reads them, and measured: what cannot be listened to here must at least measure
// as gentle, of the right length and loudness, and loop without a click.
#include "AudioTestSupport.h"
#include "audio/Loudness.h"
#include "audio/Score.h"
#include "audio/ScoreRenderer.h"
#include "audio/SoundFigures.h"
#include "audio/SoundManifest.h"
#include "audio/SoundRules.h"
#include "platform/core/WholeFile.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Log.h"
#include "services/SoundAsset.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::AudioTestSupport;

const std::filesystem::path kResources = std::filesystem::path(QUODRA_TEST_ASSETS_DIR) / "resources";
const std::filesystem::path kSources = QUODRA_TEST_SOUND_SOURCES;

// Malformed JSON gives an empty list, not an exception: the last argument of parse turns errors
// into a discarded value, which is no object. Entries that are not strings are skipped.
std::vector<std::string> Ids(const std::string& resource) {
    const auto json = nlohmann::json::parse(WholeFile::ReadText(kResources / resource).value_or(""), nullptr, false);
    std::vector<std::string> ids;
    if (json.is_object() && json.contains("Ids") && json["Ids"].is_array())
        for (const auto& id : json["Ids"])
            if (id.is_string()) ids.push_back(id.get<std::string>());
    return ids;
}

// Opens a silent device before each test, as the clips go through the game's own audio code. If
// that fails, the assertion in SetUp keeps the test body from running.
class BakedSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        ASSERT_TRUE(AudioDevice::OpenSilent(&whyNot)) << whyNot;
    }
    void TearDown() override { AudioDevice::Close(); }
};

// Checks the id list and the sound list against each other in both directions, so an id without a
// sound and a sound without an id both fail.
TEST_F(BakedSoundsTest, EverySoundIdHasAnEntryInTheSoundListWhoseClipExistsAndDecodes) {
    const std::vector<std::string> ids = Ids("SoundIds.json");
    const std::vector<std::string> groups = Ids("SoundGroupIds.json");
    ASSERT_FALSE(ids.empty());
    LogCapture log;
    const std::vector<SoundAsset> list = SoundAsset::ParseList(WholeFile::ReadText(kResources / "SoundList.json").value_or(""),
                                                               kResources, "SoundList.json");
    // Clips may still be decoding once the list is parsed; without this wait, IsReady and the log
    // could be read too early.
    AudioClip::WaitUntilDecoded();
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().message;
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        const auto sound = std::find_if(list.begin(), list.end(), [&id](const SoundAsset& s) { return s.id == id; });
        // Fatal, because the lines below dereference the iterator; the first id without an entry
        // ends the test.
        ASSERT_NE(sound, list.end()) << "no entry in SoundList.json";
        EXPECT_TRUE(std::filesystem::is_regular_file(kResources / "audio" / (id + ".ogg")));
        ASSERT_TRUE(sound->clip && sound->clip->IsReady()) << "the clip does not decode";
        EXPECT_GT(sound->clip->Length(), 0.05);
        EXPECT_NE(std::find(groups.begin(), groups.end(), sound->soundGroup), groups.end()) << sound->soundGroup;
    }
    for (const SoundAsset& sound : list)
        EXPECT_NE(std::find(ids.begin(), ids.end(), sound.id), ids.end()) << sound.id << " is no sound id";
}

// Walks the manifest the sounds were baked from and measures each decoded clip against its own
// entry, so loudness target, group and loop flag come from the source and the figures from the
// finished file.
TEST_F(BakedSoundsTest, EveryClipMeasuresAsGentleAsItsKindAndLoopsWithoutAClick) {
    const std::vector<bake::SoundEntry> entries = bake::SoundManifest::Read(kSources / "sounds.json");
    ASSERT_FALSE(entries.empty());
    for (const bake::SoundEntry& entry : entries) {
        SCOPED_TRACE(entry.id);
        const std::optional<bake::StereoBuffer> clip =
            AudioTestSupport::DecodeClip(kResources / "audio" / (entry.id + ".ogg"));
        ASSERT_TRUE(clip);
        const bake::SoundFigures figures = bake::SoundFigures::Of(*clip);
        // Loudness within its target once encoded, with headroom left.
        EXPECT_NEAR(figures.loudness, entry.loudness, 0.5);
        EXPECT_LE(figures.peakDb, -0.5);
        // Soft rather than shrill: the spectrum's balance point stays low.
        EXPECT_LT(figures.centroidHz, 2500.0);
        // Music must loop and keep within the rules' lengths, while a clip that does not loop may
        // last up to 4 seconds. A loop of another group has no length limit here, only the exact
        // length checked below.
        if (entry.group == "Music") {
            EXPECT_TRUE(entry.loop);
            EXPECT_GE(figures.seconds, bake::SoundRules::MinMusicSeconds);
            EXPECT_LE(figures.seconds, bake::SoundRules::MaxMusicSeconds);
        } else if (!entry.loop) {
            EXPECT_LE(figures.seconds, 4.0);
            // It ends on silence, not cut off mid-sound.
            EXPECT_LT(std::max(std::abs(clip->left.back()), std::abs(clip->right.back())), 1e-3f);
        }
        if (entry.loop) {
            // The score, not the clip, says how long the loop is. The count must match to the
            // frame, since padding left at either end by the encoding would be heard as a gap on
            // every turn.
            const bake::Score score = bake::Score::Read(entry.score);
            EXPECT_EQ(clip->Frames(), bake::ScoreRenderer::LoopFrames(score)) << "the loop's length is not exact";
            const testing::Seam seam = AudioTestSupport::MeasureSeam(*clip);
            // With neighbours of 0.02 the limit is 0.03: a step of 0.025 passes, one of 0.04
            // fails.
            EXPECT_LE(seam.step, 1.5 * seam.neighbours) << "a jump at the seam";
        EXPECT_LE(seam.click, seam.clickElsewhere) << "the seam clicks louder than anything else in the loop";
        }
    }
}

}  // namespace
}  // namespace quodra
