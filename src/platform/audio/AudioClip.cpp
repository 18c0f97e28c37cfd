/*
 * Turns a sound file or given samples into 16-bit stereo held in memory, and hands it out as
 * recorded or resampled. Load and LoadAsync both lead to Decode, which keeps either the whole clip
 * or only its head; its successes and FromPcm end in Finish, which fills the fields and then sets
 * the atomic status to Ready. The accessors for decoded data check that status first, so they can
 * be called while a decode thread is still at work. Pitch copies are made later, on demand, by
 * Samples.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/AudioDecodePool.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioFileReader.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace quodra {
namespace {

// Linear interpolation: plenty for short effects and music played slightly off pitch.
AudioClip::SampleBuffer Resample(const AudioClip::SampleBuffer& source, float pitch) {
    const std::size_t frames = source.size() / kAudioChannels;
    // With 4 frames at pitch 1.5 there are floor(3 / 1.5) + 1 = 3 output frames, read at 0, 1.5
    // and 3. An empty source gives 0, so the loop that uses frames - 1 does not run.
    const std::size_t outFrames = AudioClip::FramesAtPitch(frames, pitch);
    AudioClip::SampleBuffer out(outFrames * kAudioChannels);
    const double step = pitch;
    for (std::size_t i = 0; i < outFrames; ++i) {
        // Computed afresh from i rather than summed, so rounding errors do not build up over a
        // long clip.
        const double at = static_cast<double>(i) * step;
        const std::size_t a = std::min(static_cast<std::size_t>(at), frames - 1);
        // The last frame has no successor and is blended with itself.
        const std::size_t b = std::min(a + 1, frames - 1);
        const auto t = static_cast<float>(at - static_cast<double>(a));
        for (std::size_t c = 0; c < kAudioChannels; ++c)
            out[i * kAudioChannels + c] =
                AudioClip::Interpolate(source[a * kAudioChannels + c], source[b * kAudioChannels + c], t);
    }
    return out;
}

void Fail(const std::filesystem::path& file, const std::string& reason) {
    Log::Error("[Audio] Cannot load the clip " + file.string() + ": " + reason);
}

}  // namespace

AudioClip::AudioClip(std::string name, std::filesystem::path file) : m_name(std::move(name)), m_file(std::move(file)) {}

AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::string name, SampleBuffer interleavedStereo) {
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), {}));
    // Drops an incomplete last frame: 5 samples become 4.
    interleavedStereo.resize(interleavedStereo.size() - interleavedStereo.size() % kAudioChannels);
    const std::size_t frames = interleavedStereo.size() / kAudioChannels;
    clip->Finish(std::move(interleavedStereo), frames, false);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, const std::vector<float>& interleavedStereo) {
    SampleBuffer pcm(interleavedStereo.size());
    std::transform(interleavedStereo.begin(), interleavedStereo.end(), pcm.begin(), FromFloat);
    return FromPcm(std::move(name), std::move(pcm));
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file, LoadSettings settings) {
    std::shared_ptr<AudioClip> clip(new AudioClip(file.filename().string(), file));
    clip->Decode(settings, nullptr);
    return clip->IsReady() ? clip : nullptr;
}

std::shared_ptr<AudioClip> AudioClip::LoadAsync(const std::filesystem::path& file, LoadSettings settings) {
    // Only the cheap check happens here; the file is opened and read on a decode thread.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        Fail(file, "no such file");
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip(file.filename().string(), file));
    AudioDecodePool& pool = AudioDecodePool::Get();
    // The captured pointer keeps the clip alive until its decode ends, even if the caller lets go
    // of it. The pool outlives the task because its destructor joins the threads.
    pool.Post([clip, settings, &pool] { clip->Decode(settings, &pool.StopFlag()); });
    return clip;
}

void AudioClip::WaitUntilDecoded() { AudioDecodePool::Get().WaitUntilIdle(); }

void AudioClip::Decode(LoadSettings settings, const std::atomic<bool>* cancel) {
    std::string why;
    std::unique_ptr<AudioFileReader> reader = AudioFileReader::Open(m_file, why);
    // The limit itself does not stream: at 48 kHz, 10 s is 480000 frames, so a clip of 480000 is
    // decoded whole and one of 480001 can stream.
    if (reader && settings.streamIfLong && reader->Streamable() &&
        static_cast<double>(reader->Frames()) > StreamAfterSeconds * AudioEngine::SampleRate) {
        // Only the first moments stay in memory; each voice streams the rest.
        const std::size_t headFrames = std::min(HeadFrames, reader->Frames());
        SampleBuffer head(headFrames * kAudioChannels);
        std::size_t read = 0;
        // Fewer frames than the file announced count as a failure even when the reader gives no
        // reason; the text below then supplies one.
        if (reader->Read(head.data(), headFrames, read, why) && read == headFrames)
            return Finish(std::move(head), reader->Frames(), true);
        if (why.empty()) why = "truncated: the audio ends at frame " + std::to_string(read);
    } else if (reader) {
        SampleBuffer samples;
        if (reader->DecodeAll(samples, why, cancel)) {
            // Counted from the samples actually decoded, and before the move below empties the
            // buffer.
            const std::size_t frames = samples.size() / kAudioChannels;
            return Finish(std::move(samples), frames, false);
        }
        if (why.empty()) {  // stopped with the process: nothing to say
            m_status.store(Status::Failed, std::memory_order_release);
            return;
        }
    }
    Fail(m_file, why);
    m_status.store(Status::Failed, std::memory_order_release);
}

void AudioClip::Finish(SampleBuffer samples, std::size_t frames, bool streamed) {
    m_samples = std::make_shared<const SampleBuffer>(std::move(samples));
    m_frames = frames;
    m_streamed = streamed;
    // Must stay last: the release store pairs with the acquire load in GetStatus, so a thread that
    // sees Ready also sees the three fields above.
    m_status.store(Status::Ready, std::memory_order_release);
}

double AudioClip::Length() const { return static_cast<double>(Frames()) / AudioEngine::SampleRate; }

const AudioClip::SampleBuffer& AudioClip::Head() const {
    static const SampleBuffer kNone;
    return Streamed() ? *m_samples : kNone;
}

std::shared_ptr<const AudioClip::SampleBuffer> AudioClip::Samples(float pitch) {
    if (!IsReady() || m_streamed) return nullptr;
    // Written as a negation so that NaN, which fails every ordered comparison, also gets the
    // samples as recorded.
    if (!(pitch > 0.0f) || std::isinf(pitch) || pitch == 1.0f) return m_samples;
    for (const auto& [held, samples] : m_pitchCopies)
        if (held == pitch) return samples;
    // The copy made first goes, however recently it was used. Voices still holding it keep it
    // alive through their shared pointer.
    if (m_pitchCopies.size() >= MaxPitchCopies) m_pitchCopies.erase(m_pitchCopies.begin());
    auto samples = std::make_shared<const SampleBuffer>(Resample(*m_samples, pitch));
    m_pitchCopies.emplace_back(pitch, samples);
    return samples;
}

std::size_t AudioClip::HeldBytes() const {
    if (!IsReady()) return 0;
    std::size_t samples = m_samples->size();
    for (const auto& copy : m_pitchCopies) samples += copy.second->size();
    return samples * sizeof(std::int16_t);
}

std::size_t AudioClip::FramesAtPitch(std::size_t frames, float pitch) {
    if (frames == 0) return 0;
    if (!(pitch > 0.0f) || std::isinf(pitch) || pitch == 1.0f) return frames;
    // Counts the positions i * pitch that do not pass the last frame: 48000 frames at pitch 2 give
    // floor(47999 / 2) + 1 = 24000, and at 0.5 they give 95999.
    return static_cast<std::size_t>(std::floor(static_cast<double>(frames - 1) / pitch)) + 1;
}

std::int16_t AudioClip::Interpolate(std::int16_t a, std::int16_t b, float t) {
    const auto x = static_cast<float>(a);
    // With t from 0 to 1 the result lies between a and b, so the cast cannot overflow. From 100 to
    // -50 at 0.25 is 62.5, which lround takes away from zero to 63.
    return static_cast<std::int16_t>(std::lround(x + (static_cast<float>(b) - x) * t));
}

std::int16_t AudioClip::FromFloat(float sample) {
    if (std::isnan(sample)) return 0;
    // 1.0 scales to 32768, one past the largest 16-bit value, and is clamped to 32767; -1.0 fits
    // exactly as -32768.
    return static_cast<std::int16_t>(std::clamp(std::lround(sample * 32768.0f), -32768L, 32767L));
}

}  // namespace quodra
