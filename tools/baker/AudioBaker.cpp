#include "AudioBaker.h"

#include "BakeError.h"
#include "BakeFiles.h"
#include "audio/AudioFormat.h"
#include "audio/AudioStamp.h"
#include "audio/FluidRenderer.h"
#include "audio/Loudness.h"
#include "audio/OggWriter.h"
#include "audio/Score.h"
#include "audio/ScoreRenderer.h"
#include "audio/SoundFigures.h"
#include "audio/SoundManifest.h"
#include "platform/assets/Sha256.h"
#include "platform/assets/WholeFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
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
constexpr const char* kAudioBakeVersion = "quodra-audio-1";

struct Job {
    SoundEntry entry;
    Score score;
    std::string key;
    std::filesystem::path output;
};

bool HasGeneralMidi(const Score& score) {
    return std::any_of(score.tracks.begin(), score.tracks.end(),
                       [](const ScoreTrack& track) { return !track.instrument.IsSynth(); });
}

std::string SoundListText(const std::vector<SoundEntry>& entries) {
    std::string text = "{\"sounds\": [\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SoundEntry& entry = entries[i];
        nlohmann::ordered_json sound;
        sound["id"] = entry.id;
        sound["clip"] = "audio/" + entry.id + ".ogg";
        sound["soundGroup"] = entry.group;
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
    std::string soundfontKey;
    std::vector<Job> jobs;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SoundEntry& entry = entries[i];
        const std::string element = "sounds[" + std::to_string(i) + "] (" + entry.id + ")";
        const std::optional<std::string> text = WholeFile::ReadText(entry.score);
        if (!text) throw BakeError(manifest, element + ".score", "no such file: " + entry.score.string());
        Job job{entry, Score::Parse(*text, entry.score), {}, settings.resources / "audio" / (entry.id + ".ogg")};
        if (entry.loop && !job.score.loopBeats)
            throw BakeError(manifest, element + ".loop", "the sound loops but its score has no \"loop\" length");
        if (!entry.loop && job.score.loopBeats)
            throw BakeError(manifest, element + ".loop", "the score loops but the sound does not");
        std::string key = std::string(kAudioBakeVersion) + '\n' + entry.source + '\n' + *text + '\n';
        if (HasGeneralMidi(job.score)) {
            if (soundfontKey.empty()) {
                std::error_code error;
                const auto size = std::filesystem::file_size(settings.soundfont, error);
                if (error) throw BakeError(settings.soundfont, "soundfont", "cannot be read (" + error.message() + ")");
                const auto time = std::filesystem::last_write_time(settings.soundfont, error);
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

class Renders {
public:
    Renders(const AudioBakeSettings& settings, const AudioStamp& stamp) : m_settings(settings), m_stamp(stamp) {}

    void Run(std::vector<Job*> jobs) {
        if (jobs.empty()) return;
        const unsigned threads =
            std::clamp<unsigned>(std::thread::hardware_concurrency(), 1u, std::min<unsigned>(8u, jobs.size()));
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < threads; ++t)
            workers.emplace_back([this, &jobs] {
                for (std::size_t at = m_next++; at < jobs.size() && !m_failed; at = m_next++) {
                    try {
                        Bake(*jobs[at]);
                    } catch (...) {
                        std::lock_guard lock(m_mutex);
                        if (!m_error) m_error = std::current_exception();
                        m_failed = true;
                    }
                }
            });
        for (std::thread& worker : workers) worker.join();
        if (m_error) std::rethrow_exception(m_error);
    }

private:
    FluidRenderer& Fluid() {
        std::lock_guard lock(m_mutex);
        if (!m_fluid) m_fluid = std::make_unique<FluidRenderer>(m_settings.soundfont);
        return *m_fluid;
    }

    void Bake(const Job& job) {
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
        const double room = loudness.ceiling + 0.5 - Loudness::ToDb(clip.Peak());
        const double correction = std::min(error, room);
        if (std::abs(correction) > 0.05) {
            const auto gain = static_cast<float>(Loudness::FromDb(correction));
            for (std::size_t i = 0; i < clip.Frames(); ++i) {
                clip.left[i] *= gain;
                clip.right[i] *= gain;
            }
            bytes = OggWriter::Encode(clip, job.entry.id);
            shipped = OggWriter::Decode(bytes, job.entry.id);
        }
        if (shipped.Frames() != clip.Frames())
            throw BakeError(job.entry.id, "vorbis",
                            "the encoded clip is " + std::to_string(shipped.Frames()) + " frames long, not " +
                                std::to_string(clip.Frames()));
        BakeFiles::WriteIfChanged(job.output, bytes, "output");
        m_stamp.Record(job.entry.id, job.key);

        const SoundFigures figures = SoundFigures::Of(shipped);
        std::ostringstream line;
        line << "[audio] " << job.entry.id << ": " << figures.Text() << ", gain " << std::showpos
             << std::round((level.gain + correction) * 10.0) / 10.0 << std::noshowpos << " dB";
        if (level.limiting > 0.05) line << ", limited " << std::round(level.limiting * 10.0) / 10.0 << " dB";
        if (job.entry.loop) line << ", seam step " << figures.seamJump << " (largest inside " << figures.largestStep << ")";
        line << ", " << bytes.size() / 1024 << " KiB\n";
        std::lock_guard lock(m_mutex);
        std::cout << line.str() << std::flush;
    }

    const AudioBakeSettings& m_settings;
    const AudioStamp& m_stamp;
    std::mutex m_mutex;
    std::unique_ptr<FluidRenderer> m_fluid;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_failed{false};
    std::exception_ptr m_error;
};

}  // namespace

void BakeAudio(const AudioBakeSettings& settings) {
    const std::filesystem::path manifest = settings.sources / "sounds.json";
    const std::vector<SoundEntry> entries = SoundManifest::Read(manifest);
    std::vector<Job> jobs = PlanJobs(settings, entries, manifest);

    const AudioStamp stamp(settings.stamps);
    std::vector<Job*> stale;
    for (Job& job : jobs)
        if (!stamp.Fresh(job.entry.id, job.key, job.output)) stale.push_back(&job);
    Renders(settings, stamp).Run(stale);

    // Clips of sounds no longer listed go, with their stamps.
    std::set<std::string> listed;
    for (const SoundEntry& entry : entries) listed.insert(entry.id + ".ogg");
    std::error_code error;
    const std::filesystem::path audio = settings.resources / "audio";
    if (std::filesystem::is_directory(audio, error)) {
        std::vector<std::filesystem::path> gone;
        for (const auto& file : std::filesystem::directory_iterator(audio, error))
            if (file.path().extension() == ".ogg" && !listed.count(file.path().filename().string()))
                gone.push_back(file.path());
        for (const auto& file : gone) {
            std::filesystem::remove(file, error);
            stamp.Forget(file.stem().string());
        }
    }

    const std::filesystem::path list = settings.resources / "SoundList.json";
    const std::string text = SoundListText(entries);
    BakeFiles::WriteIfChanged(list, text, "output");
    std::cout << "[audio] " << entries.size() << " sounds, " << stale.size() << " rendered\n" << std::flush;
}

}  // namespace quodra::bake
