/*
 * Turns a score's JSON text into a checked Score, stopping at the first thing that breaks the
 * format. Read loads the text and hands it to Parse, which uses a ScoreReader to go through the
 * root fields, then the tracks, then their notes. That order matters: the loop length and the
 * default instrument must be known before a track is read, and a track's instrument before its
 * notes, because the later checks depend on them. Failures go through the reader's Fail with the
 * path of the element, and the code after each call relies on Fail not returning.
 */
#include "audio/Score.h"

#include "BakeError.h"
#include "BakeFiles.h"
#include "JsonSource.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace quodra::bake {
namespace {

using Json = JsonSource::Json;

// "C4" is 60; sharps with '#', flats with 'b'; octaves from -1 to 9.
std::optional<int> PitchFromName(const std::string& name) {
    // Semitones above C, indexed by letter from A. A and B are the high values because an octave
    // number changes at C: A4 lies above C4, not below it.
    static constexpr int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2) return std::nullopt;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int step = kSteps[letter - 'A'];
    std::size_t at = 1;
    // The step may leave 0-11 here, which carries the note into the neighbouring octave: "Cb4"
    // gives step -1 and key 59, "B#4" gives step 12 and key 72.
    if (name[at] == '#') {
        ++step;
        ++at;
    } else if (name[at] == 'b') {
        --step;
        ++at;
    }
    const std::string octaveText = name.substr(at);
    // Two characters are enough for "-1" and keep std::stoi far from overflow. Something like
    // "C10" still gets through and becomes 132, which the range check in Pitch refuses.
    if (octaveText.empty() || octaveText.size() > 2) return std::nullopt;
    for (std::size_t i = 0; i < octaveText.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(octaveText[i])) && !(i == 0 && octaveText[i] == '-'))
            return std::nullopt;
    // A lone minus passes the loop above, but std::stoi would throw on it.
    if (octaveText == "-") return std::nullopt;
    // Octave -1 starts at key 0, hence the + 1. "F#5" is (5 + 1) * 12 + 6 = 78.
    return (std::stoi(octaveText) + 1) * 12 + step;
}

// Adds pitches, instruments and notes to the field checks of JsonSource. It has no fields of its
// own and its methods are const, so one reader serves a whole score.
class ScoreReader : public JsonSource {
public:
    using JsonSource::JsonSource;

    // Takes a note name or a whole number. A well-formed name can still lie outside the MIDI keys,
    // so it gets its own range check: "G#9" comes to 128 and "Cb-1" to -1.
    int Pitch(const Json& value, const std::string& element) const {
        if (value.is_string()) {
            const std::optional<int> pitch = PitchFromName(value.get<std::string>());
            if (!pitch) Fail(element, Describe(value) + " is not a note name (such as \"C4\" or \"F#5\")");
            if (*pitch < 0 || *pitch > 127) Fail(element, Describe(value) + " is out of range (C-1 to G9)");
            return *pitch;
        }
        return Whole(value, element, 0, 127);
    }

    // A string selects the kind and leaves program at 0; a number keeps the default kind, Program,
    // and sets the program.
    Instrument ReadInstrument(const Json& value, const std::string& element) const {
        Instrument instrument;
        if (value.is_string()) {
            const std::string name = value.get<std::string>();
            if (name == "percussion") {
                instrument.kind = InstrumentKind::Percussion;
            } else if (name == "synth:noise-sweep") {
                instrument.kind = InstrumentKind::NoiseSweep;
            } else if (name == "synth:brush") {
                instrument.kind = InstrumentKind::Brush;
            } else {
                Fail(element, "unknown instrument " + Describe(value) +
                                  " (a General MIDI program 0-127, \"percussion\", \"synth:noise-sweep\" or "
                                  "\"synth:brush\")");
            }
            return instrument;
        }
        if (!value.is_number()) Fail(element, "unknown instrument " + Describe(value));
        const double number = value.get<double>();
        // The number is tested as a double before the cast, so 12.0 is accepted as program 12
        // while 12.5 is refused instead of being cut down to 12.
        if (number != std::floor(number) || number < 0 || number > 127)
            Fail(element, "unknown instrument " + Describe(value) + " (General MIDI programs are 0-127)");
        instrument.program = static_cast<int>(number);
        return instrument;
    }

    // The track's instrument decides whether a glide is allowed, and loopBeats, when set, limits
    // where the note may start.
    ScoreNote ReadNote(const Json& value, const std::string& element, const Instrument& instrument,
                       const std::optional<double>& loopBeats) const {
        // The size is settled first, so the indexing of elements 0 to 3 below stays inside the
        // array.
        if (!value.is_array() || value.size() < 4 || value.size() > 5)
            Fail(element, "a note is [pitch, start, length, velocity] (a synth note may add the pitch it glides to)");
        ScoreNote note;
        note.pitch = Pitch(value[0], element + " pitch");
        note.start = Number(value[1], element + " start", 0.0, 100000.0);
        note.length = Number(value[2], element + " length", 0.0, 10000.0);
        // The range above starts at 0 itself, so a note of no length needs a check of its own.
        if (note.length <= 0.0) Fail(element + " length", "a note lasts more than 0 beats");
        note.velocity = Whole(value[3], element + " velocity", 1, 127);
        if (value.size() == 5) {
            if (!instrument.IsSynth()) Fail(element, "only a synth note glides to another pitch");
            note.glideTo = Pitch(value[4], element + " glide");
        }
        // The start is limited but not the end: in a loop of 64 beats a note at 63.5 lasting 2
        // beats is accepted, one at 64 is not.
        if (loopBeats && note.start >= *loopBeats)
            Fail(element + " start", "the note starts after the loop ends (at beat " + Format(*loopBeats) + ")");
        return note;
    }
};

}  // namespace

Score Score::Read(const std::filesystem::path& file) {
    return Parse(BakeFiles::ReadText(file, "score"), file);
}

Score Score::Parse(const std::string& text, const std::filesystem::path& file) {
    const ScoreReader reader(file, text, "score");
    const Json& root = reader.Root();
    if (!root.is_object()) reader.Fail("score", "the score is not a JSON object");
    reader.OnlyKnown(root, {"tempo", "loop", "instrument", "tracks"}, "");

    Score score;
    if (!root.contains("tempo")) reader.Fail("tempo", "missing");
    score.tempo = reader.Number(root["tempo"], "tempo", 20.0, 400.0);
    if (root.contains("loop")) {
        score.loopBeats = reader.Number(root["loop"], "loop", 0.0, 10000.0);
        if (*score.loopBeats <= 0.0) reader.Fail("loop", "a loop lasts more than 0 beats");
    }
    // Kept optional because a default-made Instrument is already a valid choice, program 0, and
    // could not show that the score named none.
    std::optional<Instrument> defaultInstrument;
    if (root.contains("instrument")) defaultInstrument = reader.ReadInstrument(root["instrument"], "instrument");

    if (!root.contains("tracks")) reader.Fail("tracks", "missing");
    const Json& tracks = root["tracks"];
    if (!tracks.is_array() || tracks.empty()) reader.Fail("tracks", "not a list of at least one track");
    int percussionTracks = 0;
    int programTracks = 0;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const Json& source = tracks[t];
        std::string element = "tracks[" + std::to_string(t) + "]";
        if (!source.is_object()) reader.Fail(element, "a track is a JSON object");
        ScoreTrack track;
        if (source.contains("name")) {
            track.name = reader.Text(source["name"], element + ".name");
            // Later messages then read "tracks[0] (lead).notes[3]". The name is added before the
            // unknown-field check so that its message carries it too.
            element += " (" + track.name + ")";
        }
        reader.OnlyKnown(source, {"name", "instrument", "volume", "pan", "reverb", "release", "notes"}, element);
        if (source.contains("instrument")) {
            track.instrument = reader.ReadInstrument(source["instrument"], element + ".instrument");
        } else if (defaultInstrument) {
            track.instrument = *defaultInstrument;
        } else {
            reader.Fail(element + ".instrument", "missing (and the score names no default instrument)");
        }
        if (track.instrument.kind == InstrumentKind::Percussion) ++percussionTracks;
        if (track.instrument.kind == InstrumentKind::Program) ++programTracks;
        // Optional fields left out keep the defaults of ScoreTrack.
        if (source.contains("volume"))
            track.volume = static_cast<float>(reader.Number(source["volume"], element + ".volume", 0.0, 1.0));
        if (source.contains("pan"))
            track.pan = static_cast<float>(reader.Number(source["pan"], element + ".pan", -1.0, 1.0));
        if (source.contains("reverb"))
            track.reverb = static_cast<float>(reader.Number(source["reverb"], element + ".reverb", 0.0, 1.0));
        if (source.contains("release")) {
            // This check needs the track's instrument, whether its own or the default, so it must
            // stay after the instrument is settled.
            if (track.instrument.kind == InstrumentKind::Percussion || track.instrument.IsSynth())
                reader.Fail(element + ".release", "only a General MIDI instrument's release can be scaled");
            track.release = static_cast<float>(reader.Number(source["release"], element + ".release", 0.01, 1.0));
        }
        if (!source.contains("notes")) reader.Fail(element + ".notes", "missing");
        const Json& notes = source["notes"];
        if (!notes.is_array() || notes.empty()) reader.Fail(element + ".notes", "not a list of at least one note");
        for (std::size_t n = 0; n < notes.size(); ++n)
            track.notes.push_back(reader.ReadNote(notes[n], element + ".notes[" + std::to_string(n) + "]",
                                                  track.instrument, score.loopBeats));
        score.tracks.push_back(std::move(track));
    }
    // One General MIDI drum channel; the melodic tracks share the other fifteen.
    if (percussionTracks > 1) reader.Fail("tracks", "more than one percussion track");
    // Tracks are counted, not distinct programs: two tracks that both use program 12 take two of
    // the fifteen.
    if (programTracks > 15) reader.Fail("tracks", "more than 15 melodic tracks");
    return score;
}

// Takes the greatest start plus length, since a long early note can outlast the last one listed.
// In a looping score this may lie past loopBeats. Without notes it is 0.
double Score::EndBeat() const {
    double end = 0.0;
    for (const ScoreTrack& track : tracks)
        for (const ScoreNote& note : track.notes) end = std::max(end, note.start + note.length);
    return end;
}

}  // namespace quodra::bake
