/*
 * Checks sounds against the bake's rules and throws a BakeError naming the file and element at
 * fault. CheckScore needs just the written score, CheckClip the measured figures of a clip as
 * well, and CheckMix the whole set of sounds with the mixer levels. The other public methods
 * compute the figures these checks compare with their limits, and change nothing.
 */
#include "audio/SoundRules.h"

#include "BakeError.h"
#include "JsonSource.h"
#include "audio/Loudness.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace quodra::bake {
namespace {

// General MIDI drum keys that tick high and bright: hi-hats, rides, tambourine, cabasa,
// maracas, claves, the high wood block, triangles.
const std::set<int> kTickingKeys = {42, 44, 46, 51, 53, 54, 59, 69, 70, 75, 76, 80, 81};

std::string Fixed(double value, int decimals = 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

bool OneShotEffect(const SoundEntry& entry) { return entry.group == "Effects" && !entry.loop; }

}  // namespace

// Gives the share, 0 to 1, of second-half notes with no match in the first half. In a loop of 64
// beats a note at 40.5 becomes place 8.5 * 96 = 816 and matches the same key at 8.5 on the same
// track. Length and velocity are ignored, while moving a part to another track counts as a change.
double SoundRules::SecondHalfChange(const Score& score) {
    if (!score.loopBeats) return 0.0;
    const double half = *score.loopBeats / 2.0;
    // A note is its track, its key and where in its half it starts (to a 1/96 beat).
    using Place = std::tuple<std::size_t, int, long long>;
    // The first half is only looked up, so a set will do. The second keeps duplicates, so that
    // each of its notes counts in the share.
    std::set<Place> first;
    std::vector<Place> second;
    for (std::size_t t = 0; t < score.tracks.size(); ++t)
        for (const ScoreNote& note : score.tracks[t].notes) {
            const bool later = note.start >= half;
            const Place place{t, note.pitch, std::llround((later ? note.start - half : note.start) * 96.0)};
            if (later) {
                second.push_back(place);
            } else {
                first.insert(place);
            }
        }
    // With no notes in the second half there is nothing to divide by, and the result is the same
    // as for an exact repeat.
    if (second.empty()) return 0.0;
    const auto changed =
        std::count_if(second.begin(), second.end(), [&first](const Place& p) { return !first.count(p); });
    return static_cast<double>(changed) / static_cast<double>(second.size());
}

// Gives the longest run of neighbouring eighth-note slots struck by a ticking key. All percussion
// tracks and ticking keys share one set, so a hi-hat and a shaker taking turns still form one run,
// and two strokes in one slot count once.
int SoundRules::LongestTicking(const Score& score) {
    std::set<long long> struck;  // eighth-note slots
    for (const ScoreTrack& track : score.tracks) {
        if (track.instrument.kind != InstrumentKind::Percussion) continue;
        for (const ScoreNote& note : track.notes) {
            if (!kTickingKeys.count(note.pitch)) continue;
            // A beat holds two eighths, and a stroke may be off the grid by less than 1/16 beat. A
            // start of 1.55 gives 3.1 and lands in slot 3; 1.25 gives 2.5 and is left out.
            const double eighths = note.start * 2.0;
            // Only strokes on the eighth-note grid make the even tick.
            if (std::abs(eighths - std::round(eighths)) < 0.125) struck.insert(std::llround(eighths));
        }
    }
    if (struck.empty()) return 0;
    long long slots = 0;
    if (score.loopBeats) {
        slots = std::max(1LL, std::llround(*score.loopBeats * 2.0));
        std::set<long long> folded;
        // A stroke just before the loop's end can round up to the slot after the last: in a loop
        // of 64 beats, 63.96 gives slot 128 of 128, which is slot 0 again.
        for (long long s : struck) folded.insert(((s % slots) + slots) % slots);
        struck = std::move(folded);
        // A full circle has no first slot. The search below would skip every slot and report 0, so
        // this case is answered here.
        if (static_cast<long long>(struck.size()) == slots) return static_cast<int>(slots);
    }
    int longest = 0;
    // In a loop, runs carry on over the seam: with 8 slots and 6, 7, 0 and 1 struck, counting
    // starts at 6 and gives 4.
    for (long long s : struck) {
        // Count from the start of each run only.
        const long long before = slots ? (s - 1 + slots) % slots : s - 1;
        if (struck.count(before)) continue;
        int run = 0;
        for (long long at = s; struck.count(at) && run <= static_cast<int>(struck.size());
             at = slots ? (at + 1) % slots : at + 1)
            ++run;
        longest = std::max(longest, run);
    }
    return longest;
}

// Measured from the written end of the last note. At 120 beats per minute, an end at beat 4 is 2
// s, so a clip of 2.6 s has a tail of 0.6 s. A clip that ends sooner gives 0.
double SoundRules::Tail(const Score& score, double clipSeconds) {
    return std::max(0.0, clipSeconds - score.EndBeat() * score.SecondsPerBeat());
}

// Gains in dB add up, so the linear volume is converted first; a volume of 0.5 lowers the sound by
// about 6 dB.
double SoundRules::PlayedLoudness(const PlayedSound& sound, const MixerLevels& mixer) {
    return sound.loudness + Loudness::ToDb(sound.entry->volume) + mixer.GroupDb(sound.entry->group);
}

void SoundRules::CheckScore(const SoundEntry& entry, const Score& score, const std::filesystem::path& manifest,
                            const std::string& element) {
    if (entry.group == "Music") {
        // Must come before loopBeats is dereferenced below. The manifest is named here, while the
        // later failures name the score file.
        if (!score.loopBeats) throw BakeError(manifest, element + ".loop", "music loops");
        const double seconds = *score.loopBeats * score.SecondsPerBeat();
        if (seconds < MinMusicSeconds || seconds > MaxMusicSeconds)
            throw BakeError(entry.score, "loop",
                            "the music loops every " + Fixed(seconds) + " s, not within " + Fixed(MinMusicSeconds, 0) +
                                "-" + Fixed(MaxMusicSeconds, 0) + " s");
        const double change = SecondHalfChange(score);
        if (change < MinSecondHalfChange)
            throw BakeError(entry.score, "tracks",
                            "the second half repeats the first (" + Fixed(change * 100.0, 0) +
                                "% of its notes changed, at least " + Fixed(MinSecondHalfChange * 100.0, 0) +
                                "% wanted: a B section, another instrument or melody)");
    }
    // Applies to every group, not just music.
    const int ticking = LongestTicking(score);
    if (ticking > MaxTicksInARow)
        throw BakeError(entry.score, "tracks",
                        "a hi-hat or shaker ticks on " + std::to_string(ticking) +
                            " eighth notes in a row (at most " + std::to_string(MaxTicksInARow) + ")");
}

void SoundRules::CheckClip(const SoundEntry& entry, const Score& score, const SoundFigures& shipped,
                           const std::filesystem::path& manifest, const std::string& element) {
    // The difference counts both ways: a clip that is too loud fails like one that is too quiet.
    if (std::abs(shipped.loudness - entry.loudness) > LoudnessTolerance)
        throw BakeError(manifest, element + ".loudness",
                        "the clip measures " + Fixed(shipped.loudness) + " LUFS, not within " +
                            Fixed(LoudnessTolerance) + " LU of " + JsonSource::Format(entry.loudness) +
                            " (too peaky to be brought there)");
    if (shipped.peakDb > MaxPeakDb)
        throw BakeError(manifest, element, "the clip peaks at " + Fixed(shipped.peakDb) + " dBFS, above " +
                                               Fixed(MaxPeakDb) + " dBFS");
    // Without a tail in the manifest there is no limit, and a tail of exactly the limit passes.
    if (entry.tail && !entry.loop) {
        const double tail = Tail(score, shipped.seconds);
        if (tail > *entry.tail)
            throw BakeError(entry.score, "tracks",
                            "the sound rings " + Fixed(tail, 2) + " s past its last note, longer than its tail of " +
                                JsonSource::Format(*entry.tail) + " s (" + manifest.filename().string() + ")");
    }
}

void SoundRules::CheckMix(const std::vector<PlayedSound>& sounds, const MixerLevels& mixer,
                          const std::filesystem::path& manifest) {
    const PlayedSound* quietest = nullptr;
    // Looping effects are left out of the comparison. Music that is far enough under the quietest
    // effect is far enough under the others too, so one reference is enough.
    for (const PlayedSound& sound : sounds)
        if (OneShotEffect(*sound.entry) &&
            (!quietest || PlayedLoudness(sound, mixer) < PlayedLoudness(*quietest, mixer)))
            quietest = &sound;
    // Without a one-shot effect there is nothing to hold the music against.
    if (!quietest) return;
    const double effect = PlayedLoudness(*quietest, mixer);
    for (const PlayedSound& sound : sounds) {
        if (sound.entry->group != "Music") continue;
        const double music = PlayedLoudness(sound, mixer);
        // The margin is positive when the music is quieter: an effect at -24 and music at -33 LUFS
        // give 9 dB. Louder music makes it negative.
        if (effect - music < MusicUnderEffectsDb)
            throw BakeError(manifest, sound.element + ".loudness",
                            "the music plays at " + Fixed(music) + " LUFS (volume and mixer included), " +
                                Fixed(effect - music) + " dB under " + quietest->entry->id + " (" + Fixed(effect) +
                                " LUFS); it must be at least " + Fixed(MusicUnderEffectsDb, 0) +
                                " dB under every effect");
    }
}

}  // namespace quodra::bake
