// What the bake holds every sound to beyond reaching its loudness, so that a score that
// would tire or drown the child fails the bake instead of shipping: music loops long
// (90-120 s) and changes in its second half, no high percussion ticks on every eighth note
// for long, a sound that ends stops ringing soon after its last note, and every music
// plays at least 6 dB under the quietest effect a child sets off (each weighed through
// its volume and the mixer's groups). Each check throws BakeError(manifest, element, reason).
#pragma once

#include "audio/MixerLevels.h"
#include "audio/Score.h"
#include "audio/SoundFigures.h"
#include "audio/SoundManifest.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quodra::bake {

// A sound as the game plays it, measured on its shipped clip.
struct PlayedSound {
    const SoundEntry* entry = nullptr;
    std::string element;   // the sound in messages: "sounds[2] (fx_click)"
    double loudness = 0.0; // LUFS of the clip
};

class SoundRules {
public:
    static constexpr double MinMusicSeconds = 90.0;
    static constexpr double MaxMusicSeconds = 120.0;
    // Share of the second half's notes that its first half does not play at the same place.
    static constexpr double MinSecondHalfChange = 0.25;
    // Eighth notes in a row that may each carry a high percussion stroke (half a 4/4 bar).
    static constexpr int MaxTicksInARow = 4;
    static constexpr double MusicUnderEffectsDb = 6.0;
    static constexpr double LoudnessTolerance = 0.5;  // LU around the target, once encoded
    static constexpr double MaxPeakDb = -0.5;         // dBFS, once encoded

    // The rules a score keeps before it is rendered.
    static void CheckScore(const SoundEntry& entry, const Score& score, const std::filesystem::path& manifest,
                           const std::string& element);
    // The rules its clip keeps as shipped.
    static void CheckClip(const SoundEntry& entry, const Score& score, const SoundFigures& shipped,
                          const std::filesystem::path& manifest, const std::string& element);
    // Every music against the quietest one-shot effect, as played.
    static void CheckMix(const std::vector<PlayedSound>& sounds, const MixerLevels& mixer,
                         const std::filesystem::path& manifest);

    // The measures behind the rules.
    // 0-1: how much of the second half of a loop is not a repeat of its first half.
    static double SecondHalfChange(const Score& score);
    // The longest run of eighth notes each struck by a hi-hat, shaker or the like (across
    // the seam of a loop; a whole loop of them counts its length).
    static int LongestTicking(const Score& score);
    // Seconds a clip of that length rings on after the score's last note ends.
    static double Tail(const Score& score, double clipSeconds);
    // LUFS a sound plays at: its clip, its volume and its mixer group.
    static double PlayedLoudness(const PlayedSound& sound, const MixerLevels& mixer);
};

}  // namespace quodra::bake
