/*
 * Renders a score's SoundFont tracks to stereo samples with fluidsynth, offline. Render sets up a
 * channel per track, flattens the notes into one list of on and off events, sorts it by frame, and
 * alternates between writing audio up to the next event and applying it. The length of the output
 * buffer is the clock. Afterwards it keeps writing until the sound has died away. Tracks whose
 * instrument is a synth are passed over.
 */
#include "audio/FluidRenderer.h"

#include "BakeError.h"
#include "audio/AudioFormat.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

namespace quodra::bake {
namespace {

// Channels count from 0, so this is General MIDI's percussion channel 10.
constexpr int kDrumChannel = 9;
constexpr int kBlockFrames = 4800;                // 0.1 s
constexpr float kSilence = 1.0e-5f;               // -100 dBFS: the ring-out has ended
// Eight seconds, or 80 blocks, in case the sound never falls below kSilence.
constexpr std::size_t kMaxRingOutFrames = 8 * BakeSampleRate;

// fluidsynth's own chatter (soundfont warnings) would flood the build output; errors stay.
void LogFluid(int level, const char* message, void*) {
    if (level <= FLUID_ERR) std::fprintf(stderr, "fluidsynth: %s\n", message);
}

// The log functions are global to the process, so they are set once, however many synths are made.
void QuietFluid() {
    static std::once_flag once;
    std::call_once(once, [] {
        fluid_set_log_function(FLUID_PANIC, LogFluid, nullptr);
        fluid_set_log_function(FLUID_ERR, LogFluid, nullptr);
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

// Loading and unloading a SoundFont touch fluidsynth's shared sample cache: one at a time.
std::mutex& LoadMutex() {
    static std::mutex mutex;
    return mutex;
}

// frame is absolute from the start of the score. velocity is 0 and unused for a release.
struct Event {
    std::size_t frame;
    bool on;
    int channel;
    int key;
    int velocity;
};

// Maps 0-1 onto a MIDI controller's 0-127: 0.5 gives 63.5, rounded to 64. Values outside the range
// are clamped.
int Controller(float value) { return std::clamp(static_cast<int>(std::lround(value * 127.0f)), 0, 127); }

}  // namespace

// Owns one fluidsynth instance with its font loaded. The settings must outlive the synth made from
// them, hence the order of deletion here and in the destructor.
struct FluidRenderer::Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;

    explicit Synth(const std::filesystem::path& soundfont) {
        QuietFluid();
        std::lock_guard lock(LoadMutex());
        settings = new_fluid_settings();
        if (!settings) throw BakeError(soundfont, "soundfont", "fluidsynth cannot be set up");
        fluid_settings_setnum(settings, "synth.sample-rate", BakeSampleRate);
        fluid_settings_setint(settings, "synth.audio-channels", 1);
        fluid_settings_setint(settings, "synth.polyphony", 256);
        fluid_settings_setint(settings, "synth.cpu-cores", 1);
        fluid_settings_setint(settings, "synth.lock-memory", 0);
        fluid_settings_setint(settings, "synth.chorus.active", 0);
        fluid_settings_setint(settings, "synth.reverb.active", 1);
        // A small, soft room: warmth without washing the notes out.
        fluid_settings_setnum(settings, "synth.reverb.room-size", 0.45);
        fluid_settings_setnum(settings, "synth.reverb.damp", 0.5);
        fluid_settings_setnum(settings, "synth.reverb.width", 0.9);
        fluid_settings_setnum(settings, "synth.reverb.level", 0.6);
        fluid_settings_setnum(settings, "synth.gain", 0.3);
        synth = new_fluid_synth(settings);
        // A constructor that throws never reaches its destructor, so each failure path frees what
        // exists so far.
        if (!synth) {
            delete_fluid_settings(settings);
            throw BakeError(soundfont, "soundfont", "fluidsynth cannot be set up");
        }
        if (fluid_synth_sfload(synth, soundfont.string().c_str(), 1) == FLUID_FAILED) {
            delete_fluid_synth(synth);
            delete_fluid_settings(settings);
            throw BakeError(soundfont, "soundfont", "not a SoundFont fluidsynth can load");
        }
    }
    ~Synth() {
        std::lock_guard lock(LoadMutex());
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
    }
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    // Appends frames to out, advancing the synth by the same amount. The left and right channels
    // are separate arrays, each written with a step of 1, in blocks of at most kBlockFrames.
    void Write(StereoBuffer& out, std::size_t frames) {
        const std::size_t at = out.Frames();
        out.Resize(at + frames);
        for (std::size_t done = 0; done < frames;) {
            const int count = static_cast<int>(std::min<std::size_t>(frames - done, kBlockFrames));
            fluid_synth_write_float(synth, count, out.left.data() + at + done, 0, 1, out.right.data() + at + done, 0,
                                    1);
            done += static_cast<std::size_t>(count);
        }
    }
};

// m_keeper holds the font loaded between renders, so that the synth made by each Render can share
// its cached samples.
FluidRenderer::FluidRenderer(const std::filesystem::path& soundfont)
    : m_soundfont(soundfont), m_keeper(std::make_unique<Synth>(soundfont)) {}

FluidRenderer::~FluidRenderer() = default;

StereoBuffer FluidRenderer::Render(const Score& score) {
    // A new synth for each score starts with clean channels and no reverb tail from the previous
    // one.
    Synth synth(m_soundfont);
    const double framesPerBeat = score.SecondsPerBeat() * BakeSampleRate;
    std::vector<Event> events;
    int nextChannel = 0;
    for (const ScoreTrack& track : score.tracks) {
        if (track.instrument.IsSynth()) continue;
        int channel = kDrumChannel;
        if (track.instrument.kind == InstrumentKind::Program) {
            // Melodic tracks take channels 0, 1, 2 and so on; the tenth moves from 9 to 10,
            // leaving the percussion channel to the drum tracks, which all share it.
            if (nextChannel == kDrumChannel) ++nextChannel;
            channel = nextChannel++;
        }
        fluid_synth_program_change(synth.synth, channel, track.instrument.program);
        fluid_synth_cc(synth.synth, channel, 7, Controller(track.volume));
        // Pan runs from -1 to 1: -1 gives 0, the centre gives 64 and 1 gives 127.
        fluid_synth_cc(synth.synth, channel, 10, Controller((track.pan + 1.0f) * 0.5f));
        fluid_synth_cc(synth.synth, channel, 91, Controller(track.reverb));
        fluid_synth_cc(synth.synth, channel, 93, 0);
        // Generators set on a channel add to the instrument's own: timecents, 1200 per octave of time.
        // A dry track is dry: some instruments carry a send of their own, which this cancels.
        if (track.reverb <= 0.0f) fluid_synth_set_gen(synth.synth, channel, GEN_REVERBSEND, -1000.0f);
        // A release of 0.5 gives 1200 x log2(0.5) = -1200 timecents, which halves the instrument's
        // own release time.
        if (track.release < 1.0f)
            fluid_synth_set_gen(synth.synth, channel, GEN_VOLENVRELEASE, 1200.0f * std::log2(track.release));
        for (const ScoreNote& note : track.notes) {
            // At 120 beats a minute a beat is 24000 frames, so a note at beat 1.5 starts at 36000.
            // Both ends are rounded from the score's start, so errors don't add up along the
            // track. The end is at least one frame later, or the sort would put a very short
            // note's release before its start.
            const auto start = static_cast<std::size_t>(std::llround(note.start * framesPerBeat));
            const auto end = std::max(start + 1, static_cast<std::size_t>(std::llround((note.start + note.length) *
                                                                                         framesPerBeat)));
            events.push_back({start, true, channel, note.pitch, note.velocity});
            events.push_back({end, false, channel, note.pitch, 0});
        }
    }
    StereoBuffer out;
    if (events.empty()) return out;
    // A note ending where the next one on its key begins is released first.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        // Releasing last would silence the new note on the same key. The stable sort keeps track
        // order among events that tie.
        return a.frame != b.frame ? a.frame < b.frame : (!a.on && b.on);
    });
    for (const Event& event : events) {
        // Events sharing a frame add no audio between them, so a chord starts together.
        if (event.frame > out.Frames()) synth.Write(out, event.frame - out.Frames());
        if (event.on)
            fluid_synth_noteon(synth.synth, event.channel, event.key, event.velocity);
        else
            fluid_synth_noteoff(synth.synth, event.channel, event.key);
    }
    // Ring out: the releases and the room, until a whole block is silent.
    for (std::size_t rang = 0; rang < kMaxRingOutFrames; rang += kBlockFrames) {
        const std::size_t at = out.Frames();
        synth.Write(out, kBlockFrames);
        float peak = 0.0f;
        for (std::size_t i = at; i < out.Frames(); ++i)
            peak = std::max({peak, std::abs(out.left[i]), std::abs(out.right[i])});
        // The test follows the write, so the silent block stays at the end of the clip.
        if (peak < kSilence) break;
    }
    return out;
}

}  // namespace quodra::bake
