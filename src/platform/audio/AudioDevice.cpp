#include "platform/audio/AudioDevice.h"

#include "platform/audio/AudioEngine.h"
#include "platform/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string_view>

namespace quodra {
namespace {

static_assert(AudioDevice::SampleRate == AudioEngine::SampleRate && AudioDevice::Channels == AudioEngine::Channels);

struct DeviceState {
    bool open = false;
    std::string driver;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

// SDL_mixer's music slot: the engine mixes every voice into the block. SDL_mixer has
// cleared it to silence already.
void SDLCALL MixVoices(void*, Uint8* stream, int length) {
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
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        Log::Warning(std::string("[Audio] OGG Vorbis clips cannot be decoded: ") + Mix_GetError());
    // No changes allowed: the engine mixes 48 kHz stereo floats and SDL converts for the hardware.
    if (Mix_OpenAudioDevice(AudioDevice::SampleRate, AUDIO_F32SYS, AudioDevice::Channels, AudioDevice::BlockFrames,
                            nullptr, 0) != 0) {
        std::string reason = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(reason);
    }
    int rate = 0;
    int channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0 || rate != AudioDevice::SampleRate ||
        channels != AudioDevice::Channels || format != AUDIO_F32SYS) {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail("the mixer did not open at 48 kHz stereo floats");
    }
    Mix_AllocateChannels(0);  // SDL_mixer's own channels stay unused
    DeviceState& state = State();
    state.open = true;
    state.driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    AudioEngine::Get().SetRealTime(state.driver != "dummy");
    Mix_HookMusic(MixVoices, nullptr);
    return true;
}

}  // namespace

bool AudioDevice::Open(std::string* whyNot) { return OpenWith(nullptr, whyNot); }

bool AudioDevice::OpenSilent(std::string* whyNot) { return OpenWith("dummy", whyNot); }

void AudioDevice::Close() {
    DeviceState& state = State();
    if (!state.open) return;
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    AudioEngine::Get().SetRealTime(false);
    state.open = false;
    state.driver.clear();
}

bool AudioDevice::IsOpen() { return State().open; }

const std::string& AudioDevice::DriverName() { return State().driver; }

}  // namespace quodra
