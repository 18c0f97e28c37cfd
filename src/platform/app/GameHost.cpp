#include "platform/app/GameHost.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

namespace quodra {
namespace {

// On Linux desktops a window needs X11 or Wayland, unless a video driver was chosen.
bool HasDisplay() {
#if defined(__linux__) && !defined(__ANDROID__)
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
#else
    return true;
#endif
}

}  // namespace

struct GameHost::Platform {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* offscreenTarget = nullptr;  // headless runs draw here, not to a window
    bool sdlStarted = false;
};

GameHost::GameHost(LaunchOptions options) : m_options(std::move(options)), m_platform(std::make_unique<Platform>()) {}

GameHost::~GameHost() {
    if (m_platform->renderer) SDL_DestroyRenderer(m_platform->renderer);
    if (m_platform->offscreenTarget) SDL_FreeSurface(m_platform->offscreenTarget);
    if (m_platform->window) SDL_DestroyWindow(m_platform->window);
    if (m_platform->sdlStarted) SDL_Quit();
}

bool GameHost::Open(const std::string& title) {
    if (m_options.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    // Touches arrive as touches; the mouse is read separately.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (!m_options.headless && !HasDisplay()) {
        m_error = "no display found (DISPLAY and WAYLAND_DISPLAY are not set). Without one, run with --headless.";
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        m_error = std::string("cannot open a window (") + SDL_GetError() +
                  "). Is there a display? Without one, run with --headless.";
        return false;
    }
    m_platform->sdlStarted = true;
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!m_options.headless && (driver == "offscreen" || driver == "dummy")) {
        m_error = "no display found (only the '" + driver + "' video driver works). Without one, run with --headless.";
        return false;
    }

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (m_options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (m_options.headless) flags |= SDL_WINDOW_HIDDEN;
    m_platform->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          m_options.windowWidth, m_options.windowHeight, flags);
    if (!m_platform->window) {
        m_error = std::string("cannot open a window (") + SDL_GetError() + "). Without a display, run with --headless.";
        return false;
    }
    if (m_options.headless) {
        // Presenting to an offscreen window copies every frame; a plain surface does not.
        m_platform->offscreenTarget = SDL_CreateRGBSurfaceWithFormat(0, m_options.windowWidth, m_options.windowHeight,
                                                                     32, SDL_PIXELFORMAT_ARGB8888);
        if (m_platform->offscreenTarget) m_platform->renderer = SDL_CreateSoftwareRenderer(m_platform->offscreenTarget);
    } else {
        m_platform->renderer = SDL_CreateRenderer(m_platform->window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!m_platform->renderer)
            m_platform->renderer = SDL_CreateRenderer(m_platform->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!m_platform->renderer) {
        m_error = std::string("cannot create a renderer (") + SDL_GetError() + ")";
        return false;
    }
    return true;
}

int GameHost::Run(Runtime& runtime, const std::string& firstScene) {
    if (!runtime.LoadScene(firstScene)) return 1;
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 previous = SDL_GetPerformanceCounter();
    long frames = 0;
    while (true) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        if (!PumpEvents()) break;
        double dt = 0.0;
        if (m_options.fixedDeltaTime) {
            dt = *m_options.fixedDeltaTime;
        } else {
            // A long stall (a debugger, a suspended laptop) must not leap game time.
            dt = std::min(static_cast<double>(frameStart - previous) / static_cast<double>(frequency), 0.25);
        }
        previous = frameStart;
        runtime.Tick(dt);
        Present();
        ++frames;
        if (runtime.QuitRequested()) break;
        if (m_options.frames && frames >= *m_options.frames) break;
        if (!m_options.fixedDeltaTime) WaitForNextFrame(runtime.TargetFrameRate(), frameStart);
    }
    return 0;
}

bool GameHost::PumpEvents() {
    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) open = false;
    }
    return open;
}

void GameHost::Present() {
    SDL_Renderer* renderer = m_platform->renderer;
    SDL_SetRenderDrawColor(renderer, 0xFF, 0xF4, 0xE0, 0xFF);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
}

void GameHost::WaitForNextFrame(int targetFrameRate, unsigned long long frameStartTicks) {
    if (targetFrameRate <= 0) return;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double budget = 1.0 / targetFrameRate;
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStartTicks) / frequency;
    if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
}

}  // namespace quodra
