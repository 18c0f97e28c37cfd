#include "AudioBaker.h"

#include "AudioTestSupport.h"
#include "BakeError.h"
#include "platform/core/WholeFile.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Log.h"
#include "services/SoundAsset.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quodra {
namespace {

using bake::AudioBakeSettings;
using bake::BakeAudio;
using bake::BakeError;
using testing::AudioTestSupport;
using testing::TempDir;

// A content/sounds folder of its own in a temporary folder; synth scores unless a test
// needs the SoundFont, so most bakes here never load it.
class AudioBakeTest : public ::testing::Test {
protected:
    AudioBakeSettings Settings() const {
        return {dir.Path() / "sounds", dir.Path() / "resources", QUODRA_TEST_SOUNDFONT, dir.Path() / "stamps"};
    }
    std::filesystem::path WriteSounds(const std::string& text) const { return dir.Write("sounds/sounds.json", text); }
    std::filesystem::path WriteScore(const std::string& name, const std::string& text) const {
        return dir.Write("sounds/scores/" + name + ".json", text);
    }
    // The message of the bake's refusal; empty if it went through.
    std::string Refusal() const {
        try {
            BakeAudio(Settings());
        } catch (const BakeError& error) {
            return error.what();
        }
        return {};
    }

    static constexpr const char* kSwoosh =
        R"({"tempo": 120, "tracks": [{"instrument": "synth:noise-sweep", "notes": [["C5", 0, 0.5, 90, "C7"]]}]})";
    static constexpr const char* kBrushLoop =
        R"({"tempo": 120, "loop": 2, "tracks": [{"instrument": "synth:brush",
            "notes": [["C6", 0, 1, 80], ["D6", 0.5, 1, 80], ["C6", 1, 1, 80], ["E6", 1.5, 1, 80]]}]})";

    TempDir dir;
};

// One sound with the given score; the refusal must name the score file.
struct ScoreCase {
    const char* what;
    const char* score;
    const char* element;
    const char* reason;  // the message's end starts with it
};

const ScoreCase kScoreCases[] = {
    {"a program above 127", R"({"tempo": 120, "tracks": [{"instrument": 128, "notes": [["C4", 0, 1, 80]]}]})",
     "tracks[0].instrument", "unknown instrument 128 (General MIDI programs are 0-127)"},
    {"a negative program", R"({"tempo": 120, "instrument": -1, "tracks": [{"notes": [["C4", 0, 1, 80]]}]})",
     "instrument", "unknown instrument -1 (General MIDI programs are 0-127)"},
    {"a program between two", R"({"tempo": 120, "tracks": [{"instrument": 12.5, "notes": [["C4", 0, 1, 80]]}]})",
     "tracks[0].instrument", "unknown instrument 12.5"},
    {"an unknown synth",
     R"({"tempo": 120, "tracks": [{"name": "zap", "instrument": "synth:laser", "notes": [["C4", 0, 1, 80]]}]})",
     "tracks[0] (zap).instrument", "unknown instrument \"synth:laser\""},
    {"malformed JSON", R"({"tempo": 120, "tracks": [)", "score", "malformed JSON ("},
    {"a pitch above 127", R"({"tempo": 120, "tracks": [{"instrument": 0, "notes": [[128, 0, 1, 80]]}]})",
     "tracks[0].notes[0] pitch", "128 is out of range (0 to 127)"},
    {"a pitch name that is none",
     R"({"tempo": 120, "tracks": [{"instrument": 0, "notes": [["C4", 0, 1, 80], ["H4", 1, 1, 80]]}]})",
     "tracks[0].notes[1] pitch", "\"H4\" is not a note name"},
    {"a silent velocity", R"({"tempo": 120, "tracks": [{"instrument": 0, "notes": [["C4", 0, 1, 0]]}]})",
     "tracks[0].notes[0] velocity", "0 is out of range (1 to 127)"},
    {"a velocity above 127", R"({"tempo": 120, "tracks": [{"instrument": 0, "notes": [["C4", 0, 1, 128]]}]})",
     "tracks[0].notes[0] velocity", "128 is out of range (1 to 127)"},
    {"a note of no length", R"({"tempo": 120, "tracks": [{"instrument": 0, "notes": [["C4", 0, 0, 80]]}]})",
     "tracks[0].notes[0] length", "a note lasts more than 0 beats"},
    {"a note before the start", R"({"tempo": 120, "tracks": [{"instrument": 0, "notes": [["C4", -1, 1, 80]]}]})",
     "tracks[0].notes[0] start", "-1 is out of range"},
    {"a note after the loop",
     R"({"tempo": 120, "loop": 4, "tracks": [{"instrument": 0, "notes": [["C4", 0, 1, 80], ["E4", 4, 1, 80]]}]})",
     "tracks[0].notes[1] start", "the note starts after the loop ends (at beat 4)"},
    {"a glide on an instrument", R"({"tempo": 120, "tracks": [{"instrument": 0, "notes": [["C4", 0, 1, 80, "C5"]]}]})",
     "tracks[0].notes[0]", "only a synth note glides to another pitch"},
    {"a note of three numbers", R"({"tempo": 120, "tracks": [{"instrument": 0, "notes": [[60, 0, 1]]}]})",
     "tracks[0].notes[0]", "a note is [pitch, start, length, velocity]"},
    {"no tempo", R"({"tracks": [{"instrument": 0, "notes": [["C4", 0, 1, 80]]}]})", "tempo", "missing"},
    {"an unknown field", R"({"tempo": 120, "speed": 2, "tracks": [{"instrument": 0, "notes": [["C4", 0, 1, 80]]}]})",
     "speed", "unknown field"},
};

TEST_F(AudioBakeTest, AScoreWithABadElementIsRefusedNamingItsFileTheElementAndTheReason) {
    for (const ScoreCase& test : kScoreCases) {
        SCOPED_TRACE(test.what);
        const std::string score(test.score);
        const bool loops = score.find("\"loop\"") != std::string::npos;
        WriteSounds(std::string(R"({"sounds": [{"id": "fx_a", "group": "Effects", "score": "scores/a.json")") +
                    (loops ? R"(, "loop": true)" : "") + "}]}");
        const std::filesystem::path file = WriteScore("a", score);
        std::string element(test.element);
        if (element == "tracks[0].notes[1] start") element = "tracks[0].notes[1] start";
        const std::string expected = file.string() + ": " + element + ": " + test.reason;
        const std::string refusal = Refusal();
        EXPECT_EQ(refusal.substr(0, expected.size()), expected) << refusal;
    }
    // Nothing is written when the sources are refused.
    EXPECT_FALSE(std::filesystem::exists(Settings().resources));
}

TEST_F(AudioBakeTest, ABadSoundListIsRefusedNamingSoundsJsonTheElementAndTheReason) {
    WriteScore("swoosh", kSwoosh);
    WriteScore("brush", kBrushLoop);
    struct Case {
        const char* what;
        const char* sounds;
        const char* element;
        const char* reason;
    };
    const Case cases[] = {
        {"malformed JSON", R"({"sounds": [{"id": "fx_a"})", "sounds", "malformed JSON ("},
        {"a missing score", R"({"sounds": [{"id": "fx_a", "group": "Effects", "score": "scores/none.json"}]})",
         "sounds[0] (fx_a).score", "no such file: "},
        {"an unknown group", R"({"sounds": [{"id": "fx_a", "group": "Sfx", "score": "scores/swoosh.json"}]})",
         "sounds[0] (fx_a).group", "\"Sfx\" is not Music, Effects or Voices"},
        {"an id twice",
         R"({"sounds": [{"id": "fx_a", "group": "Effects", "score": "scores/swoosh.json"},
                        {"id": "fx_a", "group": "Effects", "score": "scores/swoosh.json"}]})",
         "sounds[1].id", "\"fx_a\" is listed twice"},
        {"a looping sound of a score that ends",
         R"({"sounds": [{"id": "fx_a", "group": "Effects", "loop": true, "score": "scores/swoosh.json"}]})",
         "sounds[0] (fx_a).loop", "the sound loops but its score has no \"loop\" length"},
        {"a looping score for a sound that ends",
         R"({"sounds": [{"id": "fx_a", "group": "Effects", "score": "scores/brush.json"}]})", "sounds[0] (fx_a).loop",
         "the score loops but the sound does not"},
        {"too many voices", R"({"sounds": [{"id": "fx_a", "group": "Effects", "voices": 33, "score": "scores/swoosh.json"}]})",
         "sounds[0] (fx_a).voices", "33 is out of range (1 to 32)"},
        {"an id that is no name", R"({"sounds": [{"id": "fx a", "group": "Effects", "score": "scores/swoosh.json"}]})",
         "sounds[0].id", "\"fx a\" is not a plain name"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const std::filesystem::path file = WriteSounds(test.sounds);
        const std::string expected = file.string() + ": " + test.element + ": " + test.reason;
        const std::string refusal = Refusal();
        EXPECT_EQ(refusal.substr(0, expected.size()), expected) << refusal;
    }
}

TEST_F(AudioBakeTest, AMissingSoundFontIsRefusedWhenAScoreNeedsIt) {
    WriteScore("tap", R"({"tempo": 120, "tracks": [{"instrument": 12, "notes": [["C5", 0, 0.25, 80]]}]})");
    WriteSounds(R"({"sounds": [{"id": "fx_tap", "group": "Effects", "score": "scores/tap.json"}]})");
    AudioBakeSettings settings = Settings();
    settings.soundfont = dir.Path() / "none.sf2";
    try {
        BakeAudio(settings);
        ADD_FAILURE() << "the bake went through without its SoundFont";
    } catch (const BakeError& error) {
        EXPECT_EQ(std::string(error.what()).rfind(settings.soundfont.string() + ": soundfont: cannot be read", 0), 0u)
            << error.what();
    }
}

class AudioBakeOutputTest : public AudioBakeTest {
protected:
    void SetUp() override {
        std::string whyNot;
        ASSERT_TRUE(AudioDevice::OpenSilent(&whyNot)) << whyNot;
    }
    void TearDown() override { AudioDevice::Close(); }
};

TEST_F(AudioBakeOutputTest, TheSoundListIsTheOneTheSoundManagerReadsAndEveryClipDecodes) {
    WriteScore("swoosh", kSwoosh);
    WriteScore("brush", kBrushLoop);
    WriteSounds(R"({"sounds": [
        {"id": "fx_swoosh", "group": "Effects", "volume": 0.6, "voices": 3, "score": "scores/swoosh.json"},
        {"id": "fx_brush", "group": "Effects", "loop": true, "score": "scores/brush.json"}]})");
    BakeAudio(Settings());

    const std::filesystem::path resources = Settings().resources;
    LogCapture log;
    const std::vector<SoundAsset> list =
        SoundAsset::ParseList(WholeFile::ReadText(resources / "SoundList.json").value_or(""), resources, "SoundList.json");
    AudioClip::WaitUntilDecoded();
    EXPECT_TRUE(log.Entries().empty());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, "fx_swoosh");
    EXPECT_EQ(list[0].soundGroup, "Effects");
    EXPECT_FLOAT_EQ(list[0].volume, 0.6f);
    EXPECT_EQ(list[0].maxSources, 3);
    EXPECT_FALSE(list[0].loop);
    EXPECT_EQ(list[1].id, "fx_brush");
    EXPECT_FLOAT_EQ(list[1].volume, 1.0f);
    EXPECT_EQ(list[1].maxSources, 1);
    EXPECT_TRUE(list[1].loop);
    for (const SoundAsset& sound : list) {
        ASSERT_TRUE(sound.clip) << sound.id;
        EXPECT_GT(sound.clip->Frames(), 0u) << sound.id;
    }
    // The loop lasts exactly its two beats at 120 per minute, also once decoded.
    EXPECT_EQ(list[1].clip->Frames(), 48000u);
}

TEST_F(AudioBakeOutputTest, OnlyTheSoundsWhoseSourcesChangedAreRenderedAgain) {
    WriteScore("swoosh", kSwoosh);
    WriteScore("brush", kBrushLoop);
    WriteSounds(R"({"sounds": [
        {"id": "fx_swoosh", "group": "Effects", "score": "scores/swoosh.json"},
        {"id": "fx_brush", "group": "Effects", "loop": true, "score": "scores/brush.json"}]})");
    BakeAudio(Settings());
    const std::filesystem::path swoosh = Settings().resources / "audio" / "fx_swoosh.ogg";
    const std::filesystem::path brush = Settings().resources / "audio" / "fx_brush.ogg";
    // Marked so that a rewrite shows even within the file system's time resolution.
    const auto marked = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(swoosh, marked);
    std::filesystem::last_write_time(brush, marked);

    BakeAudio(Settings());
    EXPECT_EQ(std::filesystem::last_write_time(swoosh), marked);
    EXPECT_EQ(std::filesystem::last_write_time(brush), marked);

    WriteScore("swoosh", R"({"tempo": 120, "tracks": [{"instrument": "synth:noise-sweep",
                             "notes": [["C5", 0, 0.75, 90, "G6"]]}]})");
    BakeAudio(Settings());
    EXPECT_NE(std::filesystem::last_write_time(swoosh), marked);
    EXPECT_EQ(std::filesystem::last_write_time(brush), marked);
    const std::optional<bake::StereoBuffer> longer = AudioTestSupport::DecodeClip(swoosh);
    ASSERT_TRUE(longer);
    EXPECT_GT(longer->Frames(), 17000u);  // the new score: 0.375 s

    // The sound's own settings count too: a new loudness renders it again.
    WriteSounds(R"({"sounds": [
        {"id": "fx_swoosh", "group": "Effects", "score": "scores/swoosh.json"},
        {"id": "fx_brush", "group": "Effects", "loop": true, "score": "scores/brush.json", "loudness": -30}]})");
    std::filesystem::last_write_time(swoosh, marked);
    BakeAudio(Settings());
    EXPECT_EQ(std::filesystem::last_write_time(swoosh), marked);
    EXPECT_NE(std::filesystem::last_write_time(brush), marked);

    // A clip whose file went missing is made again; one no longer listed goes.
    std::filesystem::remove(swoosh);
    WriteSounds(R"({"sounds": [{"id": "fx_swoosh", "group": "Effects", "score": "scores/swoosh.json"}]})");
    BakeAudio(Settings());
    EXPECT_TRUE(std::filesystem::exists(swoosh));
    EXPECT_FALSE(std::filesystem::exists(brush));
}

}  // namespace
}  // namespace quodra
