/*
 * Bakes the listed sounds from their scores into Ogg clips and writes them with a JSON sound list.
 * PlanJobs first reads and checks each score and gives it a content key; the cache then gets units
 * that call ClipRenderer on several threads when a clip has to be made. Clips are next decoded and
 * measured in parallel and checked singly and as a mix, and only after that are the outputs
 * written and old clips removed. Entries, jobs, units and measurements share one index throughout,
 * so their order must not change between steps.
 */
#include "AudioBaker.h"

#include "BakeCache.h"
#include "BakeError.h"
#include "BakeFiles.h"
#include "audio/AudioFormat.h"
#include "audio/FluidRenderer.h"
#include "audio/Loudness.h"
#include "audio/MixerLevels.h"
#include "audio/OggWriter.h"
#include "audio/Score.h"
#include "audio/ScoreRenderer.h"
#include "audio/SoundFigures.h"
#include "audio/SoundManifest.h"
#include "audio/SoundRules.h"
#include "platform/assets/Sha256.h"
#include "platform/core/WholeFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <iostream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

namespace quodra::bake {
namespace {

// Part of every clip's key: raise it when a change here alters what a score sounds like.
constexpr const char* kAudioBakeVersion = "quodra-audio-2";
// Caps both the cache's threads and the measuring threads.
constexpr unsigned kMaxThreads = 8;

// Used for the output file, the cached asset and the sound list alike. RemoveUnlisted builds the
// file name by itself, so a change to the folder or ending has to be made there too.
std::string ClipPath(const std::string& id) { return "audio/" + id + ".ogg"; }

// Units and played sounds refer to jobs by reference or pointer, so the vector of jobs must not
// grow or move once they are built.
struct Job {
    SoundEntry entry;
    std::string element;  // the sound in messages
    Score score;
    std::string key;
    std::filesystem::path output;
};

// A single track that is not a synth is enough; the answer decides whether the SoundFont is part
// of the clip's key.
bool HasGeneralMidi(const Score& score) {
    return std::any_of(score.tracks.begin(), score.tracks.end(),
                       [](const ScoreTrack& track) { return !track.instrument.IsSynth(); });
}

// The outer list is put together by hand to keep one sound on each line. The comma is left off
// after the last entry, and an empty list still gives valid JSON.
std::string SoundListText(const std::vector<SoundEntry>& entries) {
    std::string text = "{\"sounds\": [\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SoundEntry& entry = entries[i];
        nlohmann::ordered_json sound;
        sound["id"] = entry.id;
        sound["clip"] = ClipPath(entry.id);
        sound["soundGroup"] = entry.group;
        // Rounded to three places in double: a float 0.7 would otherwise be written as
        // 0.699999988.
        sound["volume"] = std::round(entry.volume * 1000.0f) / 1000.0;
        sound["maxSources"] = entry.voices;
        sound["loop"] = entry.loop;
        text += "  " + sound.dump() + (i + 1 < entries.size() ? ",\n" : "\n");
    }
    return text + "]}\n";
}

// Reads every source and checks it before anything is rendered, so that bad input fails
// the bake at once.
std::vector<Job> PlanJobs(const AudioBakeSettings& settings, const std::vector<SoundEntry>& entries,
                          const std::filesystem::path& manifest) {
    // Filled by the first score that needs the SoundFont and reused for the rest, so a bake of
    // synth scores alone does not touch that file here.
    std::string soundfontKey;
    std::vector<Job> jobs;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SoundEntry& entry = entries[i];
        const std::string element = "sounds[" + std::to_string(i) + "] (" + entry.id + ")";
        const std::optional<std::string> text = WholeFile::ReadText(entry.score);
        if (!text) throw BakeError(manifest, element + ".score", "no such file: " + entry.score.string());
        Job job{entry, element, Score::Parse(*text, entry.score), {}, settings.resources / ClipPath(entry.id)};
        // The manifest and the score must agree on looping; this check and the next refuse a
        // mismatch in either direction.
        if (entry.loop && !job.score.loopBeats)
            throw BakeError(manifest, element + ".loop", "the sound loops but its score has no \"loop\" length");
        if (!entry.loop && job.score.loopBeats)
            throw BakeError(manifest, element + ".loop", "the score loops but the sound does not");
        SoundRules::CheckScore(entry, job.score, manifest, element);
        // Whatever changes the sound has to be in this key, or a stale clip would be kept: the
        // version, the entry's source text and the score's full text.
        std::string key = std::string(kAudioBakeVersion) + '\n' + entry.source + '\n' + *text + '\n';
        if (HasGeneralMidi(job.score)) {
            if (soundfontKey.empty()) {
                std::error_code error;
                const auto size = std::filesystem::file_size(settings.soundfont, error);
                if (error) throw BakeError(settings.soundfont, "soundfont", "cannot be read (" + error.message() + ")");
                const auto time = std::filesystem::last_write_time(settings.soundfont, error);
                // The SoundFont is known by path, size and modification time, which spares reading
                // it whole. Moving or touching it therefore renders the scores that use it again.
                soundfontKey = settings.soundfont.string() + ' ' + std::to_string(size) + ' ' +
                               std::to_string(time.time_since_epoch().count());
            }
            key += soundfontKey;
        }
        job.key = Sha256::Of(key);
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// Makes the clips, on the stamp cache's threads: the SoundFont is loaded once, by the
// first score that needs it, and each clip's figures are printed as it is made.
class ClipRenderer {
public:
    // Keeps a reference, so the settings must outlive the renderer.
    explicit ClipRenderer(const AudioBakeSettings& settings) : m_settings(settings) {}

    // The unit the cache keeps for one sound: its clip as the one file of one asset.
    BakedUnit Bake(const Job& job) {
        // Passes a way to get the FluidRenderer rather than the object itself, so the SoundFont is
        // not loaded until it is asked for.
        ScoreRenderer renderer([this]() -> FluidRenderer& { return Fluid(); });
        StereoBuffer clip = renderer.Render(job.score);
        if (clip.Frames() == 0) throw BakeError(job.entry.score, "score", "renders to nothing");
        LoudnessSettings loudness;
        loudness.target = job.entry.loudness;
        loudness.loop = job.entry.loop;
        const LoudnessResult level = Loudness::Normalise(clip, loudness);
        std::vector<std::uint8_t> bytes = OggWriter::Encode(clip, job.entry.id);
        StereoBuffer shipped = OggWriter::Decode(bytes, job.entry.id);
        // The encoder shifts the level a little (most for noise): measured on what ships and
        // corrected once, within the headroom left above the ceiling.
        const double error = job.entry.loudness - Loudness::Measure(shipped);
        // Half a decibel above the ceiling is allowed for this correction. With a ceiling of -1
        // and a peak at -1.2 dB the room is 0.7, so an error of 1.0 is corrected by 0.7, while an
        // error of -0.4 is applied in full.
        const double room = loudness.ceiling + 0.5 - Loudness::ToDb(clip.Peak());
        const double correction = std::min(error, room);
        // A smaller difference is not worth a second encoding.
        if (std::abs(correction) > 0.05) {
            const auto gain = static_cast<float>(Loudness::FromDb(correction));
            for (std::size_t i = 0; i < clip.Frames(); ++i) {
                clip.left[i] *= gain;
                clip.right[i] *= gain;
            }
            // Encodes the corrected samples again, not the decoded clip, so the losses of two
            // encodings do not add up. The decoded copy is renewed too, since the figures below
            // are taken from it.
            bytes = OggWriter::Encode(clip, job.entry.id);
            shipped = OggWriter::Decode(bytes, job.entry.id);
        }
        // A change in length would move the point where a looping clip joins its start.
        if (shipped.Frames() != clip.Frames())
            throw BakeError(job.entry.id, "vorbis",
                            "the encoded clip is " + std::to_string(shipped.Frames()) + " frames long, not " +
                                std::to_string(clip.Frames()));

        const SoundFigures figures = SoundFigures::Of(shipped);
        std::ostringstream line;
        line << "[audio] " << job.entry.id << ": " << figures.Text() << ", gain " << std::showpos
             << std::round((level.gain + correction) * 10.0) / 10.0 << std::noshowpos << " dB";
        if (level.limiting > 0.05) line << ", limited " << std::round(level.limiting * 10.0) / 10.0 << " dB";
        if (job.entry.loop) line << ", seam step " << figures.seamJump << " (largest inside " << figures.largestStep << ")";
        line << ", " << bytes.size() / 1024 << " KiB\n";
        {
            // The line is built in full before the lock is taken, so lines from several threads do
            // not mix and the lock is held only for printing.
            std::lock_guard lock(m_mutex);
            std::cout << line.str() << std::flush;
        }
        // The GUID and labels stay blank. BakeAudio reads the clip back as the first file of the
        // first asset, so this shape must be kept.
        BakedAsset asset{{}, "AudioClip", job.entry.id, {}, {{ClipPath(job.entry.id), std::move(bytes)}}};
        return {{std::move(asset)}, {}};
    }

private:
    // The lock covers both the test and the creation, so threads arriving together get the same
    // object. The reference stays valid after the lock is released because m_fluid is not replaced
    // once set. The mutex is not recursive and also guards printing, so this must not be called
    // while it is held.
    FluidRenderer& Fluid() {
        std::lock_guard lock(m_mutex);
        if (!m_fluid) m_fluid = std::make_unique<FluidRenderer>(m_settings.soundfont);
        return *m_fluid;
    }

    const AudioBakeSettings& m_settings;
    std::mutex m_mutex;
    std::unique_ptr<FluidRenderer> m_fluid;
};

// Clips of sounds no longer listed go.
void RemoveUnlisted(const std::filesystem::path& audio, const std::vector<SoundEntry>& entries) {
    std::set<std::string> listed;
    for (const SoundEntry& entry : entries) listed.insert(entry.id + ".ogg");
    std::error_code error;
    if (!std::filesystem::is_directory(audio, error)) return;
    // Collected first and removed afterwards, because it is unspecified whether a directory
    // iterator notices files removed during the walk.
    std::vector<std::filesystem::path> gone;
    for (const auto& file : std::filesystem::directory_iterator(audio, error))
        if (file.path().extension() == ".ogg" && !listed.count(file.path().filename().string()))
            gone.push_back(file.path());
    for (const auto& file : gone) std::filesystem::remove(file, error);
}

}  // namespace

void BakeAudio(const AudioBakeSettings& settings) {
    const std::filesystem::path manifest = settings.sources / "sounds.json";
    const std::vector<SoundEntry> entries = SoundManifest::Read(manifest);
    const std::vector<Job> jobs = PlanJobs(settings, entries, manifest);

    ClipRenderer renderer(settings);
    std::vector<BakeUnit> units;
    // Both lambdas refer to the job in the vector, not to a copy; jobs and renderer are declared
    // earlier and so outlive the units.
    for (const Job& job : jobs)
        units.emplace_back(job.entry.id, [&job] { return job.key; }, [&renderer, &job] { return renderer.Bake(job); });
    const BakeCache cache(settings.stamps);
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1 and
    // holds larger machines to 8.
    cache.Bake(units, static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads)));
    std::size_t rendered = 0;
    for (const BakeUnit& unit : units) {
        // Rethrows the failure that comes first in list order, before any output file is written.
        if (unit.failure) std::rethrow_exception(unit.failure);
        rendered += unit.baked ? 1 : 0;
    }

    // The rules are checked on every clip as it ships, kept or rendered anew, before any is written.
    const MixerLevels mixer = settings.mixer.empty() ? MixerLevels() : MixerLevels::Read(settings.mixer);
    // Decoding the long music is most of it: the clips are measured side by side.
    std::vector<SoundFigures> measured(jobs.size());
    // An exception that left a thread's function would end the program, so each is kept under its
    // job's index and rethrown on the main thread.
    std::vector<std::exception_ptr> failures(jobs.size());
    {
        // The counter hands each index to exactly one thread, so the presized vectors are written
        // without a lock. It is declared before the threads because they are joined at the end of
        // this block, in reverse order of declaration, while it still exists.
        std::atomic<std::size_t> next{0};
        std::vector<std::jthread> threads;
        // No more threads than jobs: three sounds start three, twenty start eight.
        const std::size_t count = std::min<std::size_t>(jobs.size(), kMaxThreads);
        for (std::size_t t = 0; t < count; ++t)
            threads.emplace_back([&] {
                for (std::size_t i = next++; i < jobs.size(); i = next++) {
                    try {
                        const auto& bytes = units[i].result.assets.at(0).files.at(0).bytes;
                        measured[i] = SoundFigures::Of(OggWriter::Decode(bytes, jobs[i].entry.id));
                    } catch (...) {
                        failures[i] = std::current_exception();
                    }
                }
            });
    }
    std::vector<PlayedSound> played;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (failures[i]) std::rethrow_exception(failures[i]);
        SoundRules::CheckClip(jobs[i].entry, jobs[i].score, measured[i], manifest, jobs[i].element);
        // Keeps a pointer to the job's entry, so played must not outlive jobs.
        played.push_back({&jobs[i].entry, jobs[i].element, measured[i].loudness});
    }
    SoundRules::CheckMix(played, mixer, manifest);
    std::ostringstream mix;
    mix << "[audio] as played (volume and mixer):";
    // Looping sounds outside the "Music" group are left out of this printed line only; CheckMix
    // above has received them all.
    for (const PlayedSound& sound : played)
        if (sound.entry->group == "Music" || !sound.entry->loop)
            mix << ' ' << sound.entry->id << ' ' << std::round(SoundRules::PlayedLoudness(sound, mixer) * 10.0) / 10.0;
    std::cout << mix.str() << " LUFS\n";

    // Reached only when each clip and the mix have passed, so a refused bake leaves the earlier
    // output as it was.
    for (std::size_t i = 0; i < jobs.size(); ++i)
        BakeFiles::WriteIfChanged(jobs[i].output, units[i].result.assets.at(0).files.at(0).bytes, "output");
    RemoveUnlisted(settings.resources / "audio", entries);
    // Hands the cache the ids still in the manifest, as the ones to keep.
    std::set<std::string> ids;
    for (const SoundEntry& entry : entries) ids.insert(entry.id);
    cache.Prune(ids);

    // Written after the clips, so the list does not name a new clip before its file is in place.
    BakeFiles::WriteIfChanged(settings.resources / "SoundList.json", SoundListText(entries), "output");
    std::cout << "[audio] " << entries.size() << " sounds, " << rendered << " rendered\n" << std::flush;
}

}  // namespace quodra::bake
