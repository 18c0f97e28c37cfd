/*
 * Plays haptic signals through SDL, on a haptic device or else on game controllers. Open fills the
 * Handles once, and the other methods work from what it found. Play and Stop make the same choice
 * between the two outputs, while RumbleControllers and StopControllers address the controllers
 * directly. Strengths and durations are clamped and converted to SDL's units on the way out. The
 * destructor gives back only the subsystems that Open managed to start.
 */
#include "platform/haptics/SdlHapticDevice.h"

#include "platform/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace quodra {

struct SdlHapticDevice::Handles {
    bool hapticStarted = false;
    bool controllersStarted = false;
    SDL_Haptic* haptic = nullptr;
    std::string hapticName;
    // The index callers pass is a position in this list, not SDL's joystick index: if joystick 0
    // has no rumble and joystick 1 has, joystick 1 is controller 0.
    std::vector<SDL_GameController*> controllers;  // each one with rumble
};

namespace {

Uint32 Milliseconds(double seconds) {
    // A request that rounds to nothing still lasts 1 ms: 0.0004 s gives 0.4, rounds to 0 and is
    // raised to 1. Anything over an hour is cut to an hour.
    const double ms = std::round(seconds * 1000.0);
    // SDL_HAPTIC_INFINITY is the largest value: a finite request stays below it.
    return static_cast<Uint32>(std::clamp(ms, 1.0, 3600.0 * 1000.0));
}

// A controller's two motors: the heavy one rumbles low, the light one buzzes high.
// Sharpness moves the weight between them; the stronger motor runs at the intensity.
void MotorStrengths(const HapticSignal& signal, Uint16& low, Uint16& high) {
    const float sharp = std::clamp(signal.sharpness, 0.0f, 1.0f);
    const float intensity = std::clamp(signal.intensity, 0.0f, 1.0f);
    // The two shares add up to 1, so the larger is at least 0.5 and the divisions below can't
    // divide by zero. Intensity 0.8 with sharpness 0.25 gives a peak of 0.75, low 0.8 * 65535 =
    // 52428 and high 0.8 * 0.25 / 0.75 * 65535 = 17476.
    const float peak = std::max(sharp, 1.0f - sharp);
    low = static_cast<Uint16>(std::lround(intensity * (1.0f - sharp) / peak * 65535.0f));
    high = static_cast<Uint16>(std::lround(intensity * sharp / peak * 65535.0f));
}

}  // namespace

SdlHapticDevice::SdlHapticDevice() : m_handles(std::make_unique<Handles>()) {}

std::shared_ptr<SdlHapticDevice> SdlHapticDevice::Open() {
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<SdlHapticDevice> device(new SdlHapticDevice());
    Handles& h = *device->m_handles;

    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0) {
        h.hapticStarted = true;
        for (int i = 0; i < SDL_NumHaptics() && !h.haptic; ++i) {
            SDL_Haptic* haptic = SDL_HapticOpen(i);
            if (!haptic) continue;
            // SDL needs the rumble initialised before SDL_HapticRumblePlay can use it; a device
            // that fails here is closed and the loop tries the next one.
            if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
                h.haptic = haptic;
                const char* name = SDL_HapticName(i);
                h.hapticName = name ? name : "haptic device";
            } else {
                SDL_HapticClose(haptic);
            }
        }
    } else {
        Log::Warning(std::string("Haptics: SDL's haptic support did not start (") + SDL_GetError() + ")");
    }

    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        h.controllersStarted = true;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_IsGameController(i) != SDL_TRUE) continue;
            SDL_GameController* controller = SDL_GameControllerOpen(i);
            if (!controller) continue;
            if (SDL_GameControllerHasRumble(controller) == SDL_TRUE)
                h.controllers.push_back(controller);
            else
                SDL_GameControllerClose(controller);
        }
    } else {
        Log::Warning(std::string("Haptics: SDL's game-controller support did not start (") + SDL_GetError() + ")");
    }
    return device;
}

SdlHapticDevice::~SdlHapticDevice() {
    Handles& h = *m_handles;
    // After SDL_Quit every handle is already closed and freed; touching one would read
    // freed memory.
    if (h.controllersStarted && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        for (SDL_GameController* controller : h.controllers) SDL_GameControllerClose(controller);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    if (h.hapticStarted && SDL_WasInit(SDL_INIT_HAPTIC)) {
        if (h.haptic) SDL_HapticClose(h.haptic);
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
}

bool SdlHapticDevice::CanVibrate() const { return m_handles->haptic || !m_handles->controllers.empty(); }

bool SdlHapticDevice::Play(const HapticSignal& signal) {
    Handles& h = *m_handles;
    if (h.haptic) {
        const float strength = std::clamp(signal.intensity, 0.0f, 1.0f);
        // SDL's simple rumble takes a single strength, so sharpness has no effect on this path.
        return SDL_HapticRumblePlay(h.haptic, strength, Milliseconds(signal.seconds)) == 0;
    }
    if (!h.controllers.empty()) return RumbleControllers(signal, 0);
    return false;
}

void SdlHapticDevice::Stop() {
    Handles& h = *m_handles;
    if (h.haptic)
        SDL_HapticRumbleStop(h.haptic);
    else if (!h.controllers.empty())
        StopControllers(0);
}

int SdlHapticDevice::ControllerCount() const { return static_cast<int>(m_handles->controllers.size()); }

bool SdlHapticDevice::RumbleControllers(const HapticSignal& signal, int controller) {
    const auto& controllers = m_handles->controllers;
    if (controller < -1 || controller >= ControllerCount()) return false;
    Uint16 low = 0;
    Uint16 high = 0;
    MotorStrengths(signal, low, high);
    const Uint32 ms = Milliseconds(signal.seconds);
    bool any = false;
    // The rumble call stands to the left of ||, so an earlier success can't short-circuit it and
    // skip a controller.
    for (int i = 0; i < ControllerCount(); ++i)
        if (controller == -1 || controller == i)
            any = SDL_GameControllerRumble(controllers[static_cast<std::size_t>(i)], low, high, ms) == 0 || any;
    return any;
}

void SdlHapticDevice::StopControllers(int controller) {
    const auto& controllers = m_handles->controllers;
    // An index outside the list matches nothing here, and zero strengths end a running rumble.
    for (int i = 0; i < ControllerCount(); ++i)
        if (controller == -1 || controller == i)
            SDL_GameControllerRumble(controllers[static_cast<std::size_t>(i)], 0, 0, 0);
}

std::string SdlHapticDevice::Name() const {
    const Handles& h = *m_handles;
    if (h.haptic) return h.hapticName;
    if (!h.controllers.empty()) {
        const char* name = SDL_GameControllerName(h.controllers.front());
        return name ? name : "game controller";
    }
    return "none";
}

}  // namespace quodra
