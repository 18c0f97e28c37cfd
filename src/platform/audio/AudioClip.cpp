#include "platform/audio/AudioClip.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

namespace quodra {
namespace {

constexpr std::size_t kChannels = AudioEngine::Channels;

// Linear interpolation: plenty for short effects and music played slightly off pitch.
AudioClip::SampleBuffer Resample(const AudioClip::SampleBuffer& source, float pitch) {
    const std::size_t frames = source.size() / kChannels;
    if (frames == 0) return {};
    const double step = pitch;
    const std::size_t outFrames = static_cast<std::size_t>(std::floor(static_cast<double>(frames - 1) / step)) + 1;
    AudioClip::SampleBuffer out(outFrames * kChannels);
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double at = static_cast<double>(i) * step;
        const std::size_t a = std::min(static_cast<std::size_t>(at), frames - 1);
        const std::size_t b = std::min(a + 1, frames - 1);
        const float t = static_cast<float>(at - static_cast<double>(a));
        for (std::size_t c = 0; c < kChannels; ++c) {
            const float x = source[a * kChannels + c];
            const float y = source[b * kChannels + c];
            out[i * kChannels + c] = x + (y - x) * t;
        }
    }
    return out;
}

}  // namespace

AudioClip::AudioClip(std::string name, SampleBuffer samples) : m_name(std::move(name)) {
    samples.resize(samples.size() - samples.size() % kChannels);
    m_samples.emplace_back(1.0f, std::make_shared<const SampleBuffer>(std::move(samples)));
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, SampleBuffer interleavedStereo) {
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(interleavedStereo)));
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file) {
    auto fail = [&file](const std::string& reason) {
        Log::Error("[Audio] Cannot load the clip " + file.string() + ": " + reason);
        return nullptr;
    };
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return fail("no such file");
    if (!AudioDevice::IsOpen()) return fail("no audio device is open to decode it");
    SDL_RWops* stream = SDL_RWFromFile(file.string().c_str(), "rb");
    if (!stream) return fail(SDL_GetError());
    Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 1);
    if (!chunk) return fail(std::string("not a readable OGG Vorbis or WAV file (") + Mix_GetError() + ")");
    // The device was opened as 32-bit float stereo at 48 kHz, and SDL_mixer decodes to it.
    SampleBuffer samples(chunk->alen / sizeof(float));
    if (!samples.empty()) std::memcpy(samples.data(), chunk->abuf, samples.size() * sizeof(float));
    Mix_FreeChunk(chunk);
    return FromSamples(file.filename().string(), std::move(samples));
}

double AudioClip::Length() const { return static_cast<double>(Frames()) / AudioEngine::SampleRate; }

std::shared_ptr<const AudioClip::SampleBuffer> AudioClip::Samples(float pitch) {
    if (!(pitch > 0.0f) || std::isinf(pitch)) return m_samples[0].second;
    for (const auto& [held, samples] : m_samples)
        if (held == pitch) return samples;
    if (m_samples.size() > MaxPitchCopies) m_samples.erase(m_samples.begin() + 1);
    auto samples = std::make_shared<const SampleBuffer>(Resample(*m_samples[0].second, pitch));
    m_samples.emplace_back(pitch, samples);
    return samples;
}

}  // namespace quodra
