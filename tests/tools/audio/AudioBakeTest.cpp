#include "AudioBaker.h"

#include "AudioTestSupport.h"
#include "BakeError.h"
#include "audio/Score.h"
#include "audio/SoundRules.h"
#include "platform/core/WholeFile.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Log.h"
#include "services/SoundAsset.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace quodra {
namespace {

using bake::AudioBakeSettings;
using bake::BakeAudio;
using bake::BakeError;
using bake::SoundRules;
using testing::AudioTestSupport;
using testing::TempDir;

// A content/sounds folder of its own in a temporary folder; synth scores unless a test
// needs the SoundFont, so most bakes here never load it.
class AudioBakeTest : public ::testing::Test {
protected:
    AudioBakeSettings Settings() const {
        return {dir.Path() / "sounds", dir.Path() / "resources", QUODRA_TEST_SOUNDFONT, dir.Path() / "stamps", mixer};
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
    std::filesystem::path mixer;  // none unless a test writes one
};

// A looping brush score of that many seconds at 120 per minute, a stroke on every other
// beat; its second half plays other pitches unless it is to repeat the first. extraTracks
// (",{...}") are added as they are.
std::string BrushMusic(double seconds, bool varied, const std::string& extraTracks = "") {
    const int beats = static_cast<int>(seconds * 2.0);
    std::ostringstream score;
    score << R"({"tempo": 120, "loop": )" << beats << R"(, "tracks": [{"instrument": "synth:brush", "notes": [)";
    for (int beat = 0; beat < beats; beat += 2) {
        const bool later = beat >= beats / 2;
        const int pitch = 80 + (beat / 2) % 5 + (varied && later ? 7 : 0);
        score << (beat ? ", " : "") << "[" << pitch << ", " << beat << ", 2, 70]";
    }
    score << "]}" << extraTracks << "]}";
    return score.str();
}

// A percussion track striking key on each of the given eighth notes.
std::string Strokes(int key, std::initializer_list<double> eighths) {
    std::ostringstream track;
    track << R"(, {"instrument": "percussion", "notes": [)";
    bool first = true;
    for (double eighth : eighths) {
        track << (first ? "" : ", ") << "[" << key << ", " << eighth / 2.0 << ", 0.25, 50]";
        first = false;
    }
    return track.str() + "]}";
}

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
    {"a release on the drums",
     R"({"tempo": 120, "tracks": [{"instrument": "percussion", "release": 0.5, "notes": [[36, 0, 1, 80]]}]})",
     "tracks[0].release", "only a General MIDI instrument's release can be scaled"},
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
        {"a tail on a loop",
         R"({"sounds": [{"id": "fx_a", "group": "Effects", "loop": true, "tail": 1, "score": "scores/brush.json"}]})",
         "sounds[0] (fx_a).tail", "a looping sound has no tail"},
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

TEST_F(AudioBakeTest, AMusicOfTheWrongLengthARepeatedSecondHalfOrASteadyTickIsRefusedBeforeItIsRendered) {
    struct Case {
        const char* what;
        std::string score;
        const char* reason;  // after "<score>: tracks: " or "<score>: loop: "
    };
    const Case cases[] = {
        {"a loop of 60 s", BrushMusic(60.0, true), "loop: the music loops every 60.0 s, not within 90-120 s"},
        {"a loop of 130 s", BrushMusic(130.0, true), "loop: the music loops every 130.0 s, not within 90-120 s"},
        {"a second half that repeats the first", BrushMusic(100.0, false),
         "tracks: the second half repeats the first (0% of its notes changed, at least 25% wanted"},
        {"a hi-hat on eight eighths", BrushMusic(100.0, true, Strokes(42, {10, 11, 12, 13, 14, 15, 16, 17})),
         "tracks: a hi-hat or shaker ticks on 8 eighth notes in a row (at most 4)"},
        {"maracas running on across the seam", BrushMusic(100.0, true, Strokes(70, {397, 398, 399, 0, 1})),
         "tracks: a hi-hat or shaker ticks on 5 eighth notes in a row (at most 4)"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        WriteSounds(R"({"sounds": [{"id": "music_a", "group": "Music", "loop": true, "score": "scores/a.json"}]})");
        const std::filesystem::path file = WriteScore("a", test.score);
        const std::string expected = file.string() + ": " + test.reason;
        const std::string refusal = Refusal();
        EXPECT_EQ(refusal.substr(0, expected.size()), expected) << refusal;
    }
    EXPECT_FALSE(std::filesystem::exists(Settings().resources));
}

TEST_F(AudioBakeTest, TheMeasuresBehindTheRulesCountWhatAChildHears) {
    struct Case {
        const char* what;
        std::string score;
        int ticking;
    };
    const std::string oneShot = R"({"tempo": 120, "tracks": [{"instrument": 0, "notes": [["C4", 0, 1, 80]]})";
    const Case cases[] = {
        {"no percussion", oneShot + "]}", 0},
        {"a steady hi-hat in a score that ends", oneShot + Strokes(42, {0, 1, 2, 3, 4, 5}) + "]}", 6},
        {"a gap breaks the run", oneShot + Strokes(42, {0, 1, 2, 4, 5, 6}) + "]}", 3},
        {"half a bar of shaker, within the rule", oneShot + Strokes(70, {3, 7, 10, 11, 12, 13, 20}) + "]}", 4},
        {"strokes off the eighth-note grid", oneShot + Strokes(42, {0.5, 1.5, 2.5, 3.5, 4.5, 5.5}) + "]}", 0},
        {"a kick ticks no hi-hat", oneShot + Strokes(36, {0, 1, 2, 3, 4, 5, 6, 7}) + "]}", 0},
        {"a whole loop of shaker",
         R"({"tempo": 120, "loop": 2, "tracks": [{"instrument": 0, "notes": [["C4", 0, 1, 80]]})" +
                                       Strokes(70, {0, 1, 2, 3}) + "]}",
         4},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(SoundRules::LongestTicking(bake::Score::Parse(test.score, "a.json")), test.ticking);
    }
    // A second half in which a quarter of the notes moved or changed instrument.
    const bake::Score moved = bake::Score::Parse(
        R"({"tempo": 120, "loop": 8, "tracks": [
            {"instrument": 0, "notes": [["C4", 0, 1, 80], ["E4", 1, 1, 80], ["G4", 2, 1, 80], ["C5", 3, 1, 80],
                                        ["C4", 4, 1, 80], ["E4", 5.5, 1, 80], ["G4", 6, 1, 80]]},
            {"instrument": 40, "notes": [["C5", 7, 1, 80]]}]})",
        "a.json");
    EXPECT_DOUBLE_EQ(SoundRules::SecondHalfChange(moved), 0.5);
}

TEST_F(AudioBakeTest, ASoundThatRingsPastItsTailOrCannotReachItsLoudnessIsRefused) {
    // A tubular bell struck for an eighth of a beat rings for seconds.
    const std::filesystem::path bell =
        WriteScore("bell", R"({"tempo": 120, "tracks": [{"instrument": 14, "notes": [["C5", 0, 0.125, 90]]}]})");
    WriteSounds(R"({"sounds": [{"id": "fx_bell", "group": "Effects", "score": "scores/bell.json", "tail": 0.5}]})");
    std::string refusal = Refusal();
    const std::string rings = bell.string() + ": tracks: the sound rings ";
    EXPECT_EQ(refusal.substr(0, rings.size()), rings) << refusal;
    EXPECT_NE(refusal.find("longer than its tail of 0.5 s (sounds.json)"), std::string::npos) << refusal;
    // The same bell damped and dry keeps a tail of 0.5 s.
    WriteScore("bell", R"({"tempo": 120, "tracks": [{"instrument": 14, "reverb": 0, "release": 0.05,
                                                      "notes": [["C5", 0, 0.125, 90]]}]})");
    EXPECT_EQ(Refusal(), "");

    // Two ticks of noise a second apart: brought to -10 LUFS, each would peak far above what
    // the limiter may take off.
    WriteScore("tick", R"({"tempo": 120, "tracks": [{"instrument": "synth:noise-sweep",
                                                     "notes": [["C7", 0, 0.001, 127], ["C7", 2, 0.001, 127]]}]})");
    const std::filesystem::path sounds =
        WriteSounds(R"({"sounds": [{"id": "fx_tick", "group": "Effects", "score": "scores/tick.json",
                                    "loudness": -10}]})");
    refusal = Refusal();
    const std::string peaky = sounds.string() + ": sounds[0] (fx_tick).loudness: the clip measures ";
    EXPECT_EQ(refusal.substr(0, peaky.size()), peaky) << refusal;
    EXPECT_NE(refusal.find("not within 0.5 LU of -10"), std::string::npos) << refusal;
}

TEST_F(AudioBakeTest, MusicLessThanSixDecibelsUnderTheQuietestEffectAsPlayedIsRefused) {
    WriteScore("music", BrushMusic(92.0, true));
    WriteScore("swoosh", kSwoosh);
    WriteScore("brush", kBrushLoop);
    // Music 5 dB under the swoosh by their targets, 7 dB once the volume is in; the looping
    // brush (a bed under the colouring, not an event) does not count.
    const std::filesystem::path sounds = WriteSounds(R"({"sounds": [
        {"id": "music_a", "group": "Music", "loop": true, "volume": 0.8, "score": "scores/music.json", "loudness": -26},
        {"id": "fx_swoosh", "group": "Effects", "score": "scores/swoosh.json", "loudness": -21},
        {"id": "fx_brush", "group": "Effects", "loop": true, "score": "scores/brush.json", "loudness": -30}]})");
    const std::string refused = sounds.string() + ": sounds[0] (music_a).loudness: the music plays at ";
    struct Case {
        const char* what;
        const char* mixer;  // nullptr: none
        bool refused;
    };
    const Case cases[] = {
        {"no mixer", nullptr, false},
        {"the mixer as shipped", R"({"master": {"name": "Master", "volume": 0, "groups": [
             {"name": "Music", "volume": 0}, {"name": "Effects", "volume": 0}]}})", false},
        {"the effects turned down 2 dB", R"({"master": {"name": "Master", "volume": -6, "groups": [
             {"name": "Music", "volume": 0}, {"name": "Effects", "volume": -2}]}})", true},
        {"the music turned up under a nested group", R"({"master": {"name": "Master", "groups": [
             {"name": "Effects"},
             {"name": "Background", "volume": 0.5, "groups": [{"name": "Music", "volume": 1}]}]}})",
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        mixer = test.mixer ? dir.Write("Mixer.json", test.mixer) : std::filesystem::path();
        const std::string refusal = Refusal();
        if (test.refused) {
            EXPECT_EQ(refusal.substr(0, refused.size()), refused) << refusal;
            EXPECT_NE(refusal.find("under fx_swoosh"), std::string::npos) << refusal;
        } else {
            EXPECT_EQ(refusal, "");
        }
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
