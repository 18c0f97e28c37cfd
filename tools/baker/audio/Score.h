// A sound's score: the notes the audio baker renders into one clip, read from
// content/sounds/scores/<name>.json.
//
// Format:
//   {"tempo": 112,              beats per minute, 20-400
//    "loop": 64,                optional: loop length in beats; the clip then repeats
//                               seamlessly every that many beats and is exactly that long
//    "instrument": 12,          optional: the tracks' default instrument
//    "tracks": [
//      {"name": "lead",         optional, for messages
//       "instrument": 12,       a General MIDI program 0-127 (FluidR3 GM soundfont),
//                               "percussion" (the GM drum kit: pitches are drum keys),
//                               "synth:noise-sweep" (a band of noise gliding in pitch: swooshes)
//                               or "synth:brush" (soft, wide, filtered noise strokes)
//       "volume": 0.8,          optional, 0-1 (default 0.8); for General MIDI tracks the
//                               channel volume, on its curve (0.5 is about -12 dB)
//       "pan": -0.2,            optional, -1 left to 1 right (default 0)
//       "reverb": 0.3,          optional, 0-1 send to the room (default 0.25; General MIDI
//                               tracks only, the synth ones are dry)
//       "release": 0.25,        optional, 0.01-1 (default 1): scales how long the instrument's
//                               notes take to die away once released (General MIDI tracks only)
//       "notes": [[pitch, start, length, velocity], ...]}]}
// A note: pitch a MIDI key 0-127 or a name ("C4" is 60, "F#5", "Bb3"); start and length
// in beats (start >= 0, length > 0); velocity 1-127. A synth note may carry a fifth
// element, the pitch it glides to over its length. With a loop, no note starts at or
// after the loop's end; notes that ring past it sound again over the loop's start.
// For synth tracks the pitch sets the centre of the noise band, the velocity its level.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quodra::bake {

struct ScoreNote {
    int pitch = 60;       // MIDI key
    double start = 0.0;   // beats
    double length = 1.0;  // beats
    int velocity = 80;    // 1-127
    std::optional<int> glideTo;  // synth tracks only: the key reached at the note's end
};

enum class InstrumentKind { Program, Percussion, NoiseSweep, Brush };

struct Instrument {
    InstrumentKind kind = InstrumentKind::Program;
    int program = 0;  // General MIDI program, for InstrumentKind::Program

    bool IsSynth() const { return kind == InstrumentKind::NoiseSweep || kind == InstrumentKind::Brush; }
};

struct ScoreTrack {
    std::string name;
    Instrument instrument;
    float volume = 0.8f;  // 0-1
    float pan = 0.0f;     // -1 to 1
    float reverb = 0.25f; // 0-1
    float release = 1.0f; // times the instrument's own release
    std::vector<ScoreNote> notes;
};

struct Score {
    double tempo = 120.0;               // beats per minute
    std::optional<double> loopBeats;    // loop length, when the clip loops
    std::vector<ScoreTrack> tracks;

    // Reads and checks a score file. Throws BakeError("<file>", "<element>", "<reason>").
    static Score Read(const std::filesystem::path& file);
    // The same for score text; file names it in messages.
    static Score Parse(const std::string& text, const std::filesystem::path& file);

    double SecondsPerBeat() const { return 60.0 / tempo; }
    // Where the last note ends, in beats.
    double EndBeat() const;
};

}  // namespace quodra::bake
