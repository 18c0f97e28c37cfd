#include "platform/audio/AudioDevice.h"

#include "platform/audio/AudioEngine.h"
#include "platform/core/Log.h"

#include <SDL.h>

#include <cstring>
#include <string_view>

namespace quodra {
namespace {

static_assert(AudioDevice::SampleRate == AudioEngine::SampleRate && AudioDevice::Channels == AudioEngine::Channels);

struct DeviceState {
    SDL_AudioDeviceID device = 0;  // 0: closed
    std::string driver;
    bool suspended = false;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

// The device's audio thread: the engine mixes every voice into the block of silence.
void SDLCALL MixVoices(void*, Uint8* stream, int length) {
    std::memset(stream, 0, static_cast<std::size_t>(length));  // 0.0f is all zero bits
    AudioEngine& engine = AudioEngine::Get();
    if (!engine.RealTime()) return;
    engine.Render(reinterpret_cast<float*>(stream), length / static_cast<int>(sizeof(float) * AudioEngine::Channels));
}

#if defined(__linux__) && !defined(__ANDROID__)
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// ALSA's library prints its configuration problems straight to stderr (a machine without
// a sound card gets a screenful); SDL reports the failure that matters, so they go.
void SilenceAlsaLibrary() {
#if defined(__linux__) && !defined(__ANDROID__)
    const char* current = SDL_GetCurrentAudioDriver();
    if (!current || std::string_view(current) != "alsa") return;
    void* library = SDL_LoadObject("libasound.so.2");
    if (!library) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(SDL_LoadFunction(library, "snd_lib_error_set_handler"))) set(QuietAlsa);
    SDL_UnloadObject(library);  // SDL keeps its own handle
#endif
}

bool OpenWith(const char* driver, std::string* whyNot) {
    AudioDevice::Close();
    auto fail = [whyNot](std::string reason) {
        if (whyNot) *whyNot = std::move(reason);
        return false;
    };
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    const int initialised = SDL_InitSubSystem(SDL_INIT_AUDIO);
    // The choice was for this opening only.
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (initialised != 0) return fail(SDL_GetError());
    SilenceAlsaLibrary();
    SDL_AudioSpec wanted{};
    wanted.freq = AudioDevice::SampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = AudioDevice::Channels;
    wanted.samples = AudioDevice::BlockFrames;
    wanted.callback = MixVoices;
    SDL_AudioSpec obtained{};
    // No changes allowed: the engine mixes 48 kHz stereo floats and SDL converts for the hardware.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(reason);
    }
    if (obtained.freq != AudioDevice::SampleRate || obtained.channels != AudioDevice::Channels ||
        obtained.format != AUDIO_F32SYS) {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail("the device did not open at 48 kHz stereo floats");
    }
    DeviceState& state = State();
    state.device = device;
    state.driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    AudioEngine::Get().SetRealTime(state.driver != "dummy");
    SDL_PauseAudioDevice(device, state.suspended ? 1 : 0);
    return true;
}

}  // namespace

bool AudioDevice::Open(std::string* whyNot) { return OpenWith(nullptr, whyNot); }

bool AudioDevice::OpenSilent(std::string* whyNot) { return OpenWith("dummy", whyNot); }

void AudioDevice::Close() {
    DeviceState& state = State();
    if (state.device == 0) return;
    SDL_CloseAudioDevice(state.device);  // its audio thread has ended once this returns
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    AudioEngine::Get().SetRealTime(false);
    state.device = 0;
    state.driver.clear();
}

bool AudioDevice::IsOpen() { return State().device != 0; }

const std::string& AudioDevice::DriverName() { return State().driver; }

void AudioDevice::SetSuspended(bool suspended) {
    DeviceState& state = State();
    state.suspended = suspended;
    if (state.device != 0) SDL_PauseAudioDevice(state.device, suspended ? 1 : 0);
    AudioEngine::Get().SetSuspended(suspended);
}

bool AudioDevice::IsSuspended() { return State().suspended; }

}  // namespace quodra
