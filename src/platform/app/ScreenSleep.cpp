/*
 * Keeps the last requested time-out and passes it on to SDL's screen saver switch. Reads come from
 * the stored request, and SDL is asked only while there is none.
 */
#include "platform/app/ScreenSleep.h"

#include "platform/core/Log.h"

#include <SDL.h>

#include <optional>
#include <string>

namespace quodra {
namespace {

std::optional<int> g_requested;

}  // namespace

void ScreenSleep::SetSleepTimeout(int timeout) {
    if (timeout != SystemSetting && timeout != NeverSleep) {
        Log::Warning("ScreenSleep: a time-out of " + std::to_string(timeout) +
                     " is not supported; the system's own setting is used");
        // Replaced before it is stored: a request of 30 reads back as -2.
        timeout = SystemSetting;
    }
    g_requested = timeout;
    if (timeout == NeverSleep)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

int ScreenSleep::SleepTimeout() {
    if (g_requested) return *g_requested;
    return SDL_IsScreenSaverEnabled() ? SystemSetting : NeverSleep;
}

}  // namespace quodra
