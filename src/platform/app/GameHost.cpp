#include "platform/app/GameHost.h"

#include "platform/core/FrameTag.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Runtime.h"
#include "platform/app/AppEvents.h"
#include "platform/app/DeviceLocale.h"
#include "platform/app/FrameTimes.h"
#include "platform/app/ObjectLookup.h"
#include "platform/app/UrlOpener.h"
#include "platform/app/WindowPlacement.h"
#include "platform/assets/AssetSystem.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Physics2DRaycaster.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/UiSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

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

// Going to the background (phones, tablets) or being minimised (desktops) pauses the app.
void HandleLifecycle(const SDL_Event& event) {
    const bool minimised = event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_MINIMIZED;
    const bool restored = event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_RESTORED;
    if (event.type == SDL_APP_WILLENTERBACKGROUND || minimised) {
        AppEvents::NotifyPaused();
        // A phone may end a backgrounded app without another word.
        PlayerPrefs::Save();
    } else if (event.type == SDL_APP_DIDENTERFOREGROUND || restored) {
        AppEvents::NotifyResumed();
    }
}

// After the first frame: opening a device can take a tenth of a second, and nothing
// sounds on that frame.
void OpenAudio() {
    std::string problem;
    if (AudioDevice::Open(&problem)) return;
    // The silent output still keeps the voices in time with the frames.
    Log::Warning("[Audio] No audio device (" + problem + "); the game runs silent");
    AudioDevice::OpenSilent();
}

// ---------------------------------------------------------------- the desktop window

// A remembered size from a larger display is cut down to this one's free area.
WindowPlacement FitToDisplay(WindowPlacement placement) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        placement.width = std::min(placement.width, std::max(usable.w, WindowPlacement::kMinWidth));
        placement.height = std::min(placement.height, std::max(usable.h, WindowPlacement::kMinHeight));
    }
    return placement;
}

// The size is the windowed one only: a full-screen, maximised or minimised window says
// nothing of it.
void NoteWindow(SDL_Window* window, WindowPlacement& placement) {
    const Uint32 flags = SDL_GetWindowFlags(window);
    if (!(flags & SDL_WINDOW_MINIMIZED)) placement.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    if (!(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)))
        SDL_GetWindowSize(window, &placement.width, &placement.height);
    placement.Remember(PlayerPrefs::Store());
}

void ToggleFullscreen(SDL_Window* window, WindowPlacement& placement) {
    const bool full = !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    if (SDL_SetWindowFullscreen(window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("[Window] Cannot ") + (full ? "enter" : "leave") + " full screen: " + SDL_GetError());
        return;
    }
    // Not every window manager (nor none) gives the window its size back by itself.
    if (!full) SDL_SetWindowSize(window, placement.width, placement.height);
    placement.fullscreen = full;
    placement.Remember(PlayerPrefs::Store());
}

}  // namespace

struct GameHost::Platform {
    SDL_Window* window = nullptr;
    std::unique_ptr<RenderBackend> backend;  // headless runs draw into a surface, not the window
    std::shared_ptr<Texture> lastFrame;      // kept for --screenshot when drawing to a window
    InputSystem* input = nullptr;            // of the runtime being run
    RenderSystem* render = nullptr;          // of the runtime being run
    bool minimised = false;                  // or hidden
    bool background = false;                 // the app is in the background (phones, tablets)
    bool sdlStarted = false;
    Uint32 wakeEvent = 0;                    // pushed by posts to the main thread; 0 until registered
    std::optional<UrlOpener::Handler> opener;  // the one a headless run replaced, put back after it
    std::optional<WindowPlacement> placement;  // a desktop window's, remembered; none headless
    FrameTimes frameTimes;                      // filled only for --frame-times
};

GameHost::GameHost(LaunchOptions options) : m_options(std::move(options)), m_platform(std::make_unique<Platform>()) {}

GameHost::~GameHost() {
    if (m_platform->opener) UrlOpener::SetHandler(std::move(*m_platform->opener));
    m_platform->lastFrame.reset();
    m_platform->backend.reset();
    if (m_platform->window) SDL_DestroyWindow(m_platform->window);
    AudioDevice::Close();
    if (m_platform->sdlStarted) SDL_Quit();
}

bool GameHost::Open(const std::string& title) {
    if (m_options.locale) DeviceLocale::SetLanguageOverride(m_options.locale);
    if (m_options.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        // No one to see a browser: the addresses are logged instead.
        if (!m_platform->opener) m_platform->opener = UrlOpener::SetHandler(UrlOpener::LoggingHandler());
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
    if (!m_options.headless) {
        // Headless runs (tests, the bot) keep their own size and leave the player's alone.
        const WindowPlacement asked{m_options.windowWidth, m_options.windowHeight, m_options.fullscreen};
        const WindowPlacement placement =
            m_options.windowGiven ? asked : FitToDisplay(WindowPlacement::Remembered(PlayerPrefs::Store(), asked));
        m_options.windowWidth = placement.width;
        m_options.windowHeight = placement.height;
        m_options.fullscreen = placement.fullscreen;
        m_platform->placement = placement;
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
    SDL_SetWindowMinimumSize(m_platform->window, WindowPlacement::kMinWidth, WindowPlacement::kMinHeight);
    std::string whyNot;
    // Presenting to an offscreen window copies every frame; a plain surface does not.
    m_platform->backend = m_options.headless
                              ? RenderBackend::Offscreen(m_options.windowWidth, m_options.windowHeight, &whyNot)
                              : RenderBackend::ForWindow(m_platform->window, &whyNot);
    if (!m_platform->backend) {
        m_error = "cannot create a renderer (" + whyNot + ")";
        return false;
    }
    UpdateScreen();
    return true;
}

void GameHost::UpdateScreen() {
    // The renderer's output size is in pixels, also on high-DPI screens where the window
    // size is not. A minimised window may report 0: Screen counts that as 1.
    float dpi = 0.0f;
    if (m_platform->window && !m_options.headless) {
        const int display = SDL_GetWindowDisplayIndex(m_platform->window);
        if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0) dpi = 0.0f;
    }
    Screen::Set(m_platform->backend->Width(), m_platform->backend->Height(), dpi);
    if (m_platform->input) {
        int windowWidth = m_platform->backend->Width();
        int windowHeight = m_platform->backend->Height();
        if (m_platform->window && !m_options.headless)
            SDL_GetWindowSize(m_platform->window, &windowWidth, &windowHeight);
        m_platform->input->SetWindowSize(m_platform->backend->Width(), m_platform->backend->Height(), windowWidth,
                                         windowHeight);
    }
}

int GameHost::Run(Runtime& runtime, const std::string& firstScene) {
    if (!m_platform->backend) return 1;
    RenderSystem& renderSystem = runtime.FindOrInstall<RenderSystem>();
    renderSystem.SetBackend(m_platform->backend.get());
    m_platform->input = &runtime.FindOrInstall<InputSystem>();
    m_platform->input->SetObjectLocator(
        [&runtime](const std::string& name) { return ObjectLookup::ScreenPosition(runtime, name); });
    UpdateScreen();
    // The UI draws over the world and takes the pointer after the input system has read it;
    // where no UI element is hit, the pointer goes on to the world's colliders.
    runtime.FindOrInstall<PhysicsWorld2D>();
    UiSystem& ui = runtime.Install<UiSystem>(PointerInput::Read);
    ui.Events().AddRaycaster(std::make_shared<Physics2DRaycaster>(runtime));
    const int uiOverlay = renderSystem.AddOverlay(100, [&ui](DrawList& list) { ui.Draw(list); });
    m_platform->render = &renderSystem;
    // Work finished on other threads ends an idle wait: its post pushes an event.
    if (!m_platform->wakeEvent) {
        const Uint32 registered = SDL_RegisterEvents(1);
        if (registered != static_cast<Uint32>(-1)) m_platform->wakeEvent = registered;
    }
    if (const Uint32 wakeType = m_platform->wakeEvent) {
        runtime.FindOrInstall<MainThreadQueue>().SetWaker([wakeType] {
            SDL_Event wake{};
            wake.type = wakeType;
            SDL_PushEvent(&wake);
        });
    }
    const int status = runtime.LoadScene(firstScene) ? RunFrames(runtime) : 1;
    // The runtime may outlive this run; its systems must not keep what this run owns.
    m_platform->render = nullptr;
    renderSystem.RemoveOverlay(uiOverlay);
    renderSystem.SetBackend(nullptr);
    m_platform->input->SetObjectLocator({});
    m_platform->input = nullptr;
    // SDL goes with the host; posts after this run must not push to it.
    if (auto* mainThread = runtime.Find<MainThreadQueue>()) mainThread->SetWaker({});
    if (m_platform->placement) NoteWindow(m_platform->window, *m_platform->placement);
    // Values set without a save of their own survive a normal quit.
    PlayerPrefs::Save();
    if (status == 0 && m_options.screenshot && !SaveScreenshot()) return 1;
    if (status == 0 && m_options.frameTimes && !m_platform->frameTimes.Write(*m_options.frameTimes)) return 1;
    return status;
}

int GameHost::RunFrames(Runtime& runtime) {
    FramePacer pacer;
    double previous = Now();
    long frames = 0;
    bool audioOpen = false;
    while (true) {
        const double frameStart = Now();
        if (!PumpEvents()) break;
        // Fixed-step runs (tests, the self-playing bot) tick every frame at once.
        const double dt = m_options.fixedDeltaTime ? *m_options.fixedDeltaTime : pacer.DeltaFor(frameStart - previous);
        previous = frameStart;
        runtime.Tick(dt);
        // The key comes through the input system, so scripts and tests press it as players do.
        if (m_platform->input->FullScreenPressed() && m_platform->placement)
            ToggleFullscreen(m_platform->window, *m_platform->placement);
        const bool drew = m_platform->render->FrameChanged();
        if (drew) Present();
        const double frameEnd = Now();
        if (m_options.frameTimes) m_platform->frameTimes.Add(frameEnd - frameStart, drew, FrameTag::Current());
        FrameTag::Clear();
        pacer.FrameDone(frameEnd, drew);
        ++frames;
        if (!audioOpen && !runtime.FirstScreenPending()) {
            OpenAudio();
            audioOpen = true;
        }
        if (runtime.QuitRequested()) break;
        if (m_options.frames && frames >= *m_options.frames) break;
        if (m_options.fixedDeltaTime) {
            // What a frame asked to decode or load is ready in the next, however fast the
            // machine.
            AudioClip::WaitUntilDecoded();
            if (AssetSystem* assets = AssetSystem::Current()) assets->WaitUntilIdle();
            continue;
        }
        const bool asleep = m_platform->minimised || m_platform->background;
        if (!Wait(pacer.Next(Now(), frameStart, runtime.SecondsUntilNeeded(), runtime.TargetFrameRate(), asleep)))
            break;
    }
    return 0;
}

bool GameHost::Wait(const FramePacer::Wait& wait) {
    switch (wait.kind) {
        case FramePacer::WaitKind::Pace:
            if (wait.seconds > 0.0) SDL_Delay(static_cast<Uint32>(wait.seconds * 1000.0));
            return true;
        case FramePacer::WaitKind::Idle:
            // Returns early on any event, which stays queued for the next frame.
            SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(wait.seconds * 1000.0)));
            return true;
        case FramePacer::WaitKind::UntilEvent: {
            // No frames and no mixing while nobody can see or hear them: only events,
            // until the window is back.
            AudioDevice::SetSuspended(true);
            bool open = true;
            while (open && (m_platform->minimised || m_platform->background)) {
                SDL_Event event;
                if (SDL_WaitEvent(&event)) open = HandleEvent(event);
            }
            AudioDevice::SetSuspended(false);
            return open;
        }
    }
    return true;
}

bool GameHost::PumpEvents() {
    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event)) open = HandleEvent(event) && open;
    return open;
}

bool GameHost::HandleEvent(const SDL_Event& event) {
    // It only ended a wait; the posted calls run in the frame.
    if (m_platform->wakeEvent && event.type == m_platform->wakeEvent) return true;
    if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                UpdateScreen();
                if (m_platform->placement) NoteWindow(m_platform->window, *m_platform->placement);
                [[fallthrough]];
            case SDL_WINDOWEVENT_EXPOSED:
                // What the window showed may be gone: draw the next frame whatever it holds.
                if (m_platform->render) m_platform->render->Invalidate();
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN: m_platform->minimised = true; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                m_platform->minimised = false;
                if (m_platform->render) m_platform->render->Invalidate();
                break;
            default: break;
        }
    }
    if (event.type == SDL_APP_WILLENTERBACKGROUND) m_platform->background = true;
    if (event.type == SDL_APP_DIDENTERFOREGROUND) m_platform->background = false;
    HandleLifecycle(event);
    if (m_platform->input) m_platform->input->HandleEvent(event);
    return event.type != SDL_QUIT;
}

double GameHost::Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void GameHost::Present() {
    // A window's back buffer is undefined once presented, so a screenshot of a window
    // keeps each frame before it goes; a surface keeps its pixels by itself.
    if (m_options.screenshot && !m_platform->backend->IsOffscreen())
        m_platform->lastFrame = m_platform->backend->ReadFrame();
    m_platform->backend->Present();
}

bool GameHost::SaveScreenshot() {
    std::shared_ptr<Texture> frame =
        m_platform->backend->IsOffscreen() ? m_platform->backend->ReadFrame() : m_platform->lastFrame;
    if (!frame) {
        Log::Error("No frame to save as " + m_options.screenshot->string());
        return false;
    }
    if (!frame->SavePng(*m_options.screenshot)) return false;
    Log::Info("Saved the last frame as " + m_options.screenshot->string());
    return true;
}

}  // namespace quodra
