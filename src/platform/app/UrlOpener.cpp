/*
 * Open wraps the caller's callback so that failures are logged the same way for every handler,
 * then passes the address to the current one. The handler sits in a single replaceable slot that
 * starts as the system's. With xdg-open, a failed start is answered at once, while a started child
 * is awaited on a detached thread that posts the answer back; SDL's answer comes inside the call.
 */
#include "platform/app/UrlOpener.h"

#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Runtime.h"

#include <SDL.h>

#include <utility>

#if defined(__linux__) && !defined(__ANDROID__)
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

// POSIX leaves this declaration to the program; passing it on gives the child the game's own
// environment.
extern char** environ;
#define QUODRA_OPEN_WITH_XDG 1
#endif

namespace quodra {
namespace {

#if QUODRA_OPEN_WITH_XDG

// Reads a status from waitpid. The exit code is meaningful only after WIFEXITED and the signal
// number only after WIFSIGNALED, so each is tested first.
UrlOpenResult FromExitStatus(int status) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {true, {}};
    // A spawn that could not run the program reports it as status 127.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return {false, "xdg-open was not found"};
    if (WIFEXITED(status)) return {false, "xdg-open exited with status " + std::to_string(WEXITSTATUS(status))};
    if (WIFSIGNALED(status)) return {false, "xdg-open was ended by signal " + std::to_string(WTERMSIG(status))};
    return {false, "xdg-open ended abnormally"};
}

// Its status is awaited on a thread of its own: xdg-open may stay until the browser it
// started is closed, and the game must not wait that long.
void OpenWithXdgOpen(std::string_view url, UrlOpener::Done finish) {
    // An owned copy, since a string_view need not end in a null and argv needs writable,
    // terminated strings.
    std::string address(url);
    char program[] = "xdg-open";
    char* argv[] = {program, address.data(), nullptr};
    pid_t child = 0;
    // The error comes back as the return value, not through errno.
    const int failed = posix_spawnp(&child, program, nullptr, nullptr, argv, environ);
    if (failed != 0) {
        if (failed == ENOENT) finish({false, "xdg-open was not found"});
        else finish({false, "xdg-open could not be started (" + std::string(std::strerror(failed)) + ")"});
        return;
    }
    Runtime* runtime = Runtime::CurrentOrNull();
    // Fetched here, before the thread starts, so that the worker holds only the poster and never
    // touches the Runtime.
    const MainThreadQueue::Poster poster =
        runtime ? runtime->FindOrInstall<MainThreadQueue>().GetPoster() : MainThreadQueue::Poster();
    std::thread([child, poster, finish = std::move(finish)]() mutable {
        int status = 0;
        pid_t waited = 0;
        // A signal may interrupt the wait before the child has ended; EINTR means wait again.
        do {
            waited = waitpid(child, &status, 0);
        } while (waited < 0 && errno == EINTR);
        UrlOpenResult result = FromExitStatus(status);
        // Children reaped by someone else (SIGCHLD ignored): the outcome is unknown, and
        // nothing says it failed.
        if (waited < 0) result = {true, {}};
        poster.Post([finish = std::move(finish), result] { finish(result); });
    }).detach();
}

#else

void OpenWithSdl(std::string_view url, UrlOpener::Done finish) {
    const std::string text(url);
    if (SDL_OpenURL(text.c_str()) == 0) {
        finish({true, {}});
        return;
    }
    std::string error = SDL_GetError();
    finish({false, error.empty() ? std::string("the system could not open it") : error});
}

#endif

// A function-local static is built on first use, so the slot is ready whichever of Open and
// SetHandler comes first.
UrlOpener::Handler& CurrentHandler() {
    static UrlOpener::Handler handler = UrlOpener::SystemHandler();
    return handler;
}

}  // namespace

void UrlOpener::Open(std::string_view url, Done done) {
    if (url.empty()) {
        Log::Error("[UrlOpener] Cannot open an empty address");
        if (done) done({false, "the address is empty"});
        return;
    }
    // The callback below may run after Open has returned, when url's text may be gone, so it keeps
    // its own copy.
    std::string address(url);
    // A copy: a handler may replace the current one while it runs.
    const Handler handler = CurrentHandler();
    handler(address, [address, done = std::move(done)](const UrlOpenResult& result) {
        if (!result.opened)
            Log::Error("[UrlOpener] Could not open '" + address +
                       "': " + (result.error.empty() ? std::string("no reason given") : result.error));
        if (done) done(result);
    });
}

UrlOpener::Handler UrlOpener::SetHandler(Handler handler) {
    Handler previous = std::move(CurrentHandler());
    // The move above leaves the slot's content unspecified, so both branches must fill it again.
    CurrentHandler() = handler ? std::move(handler) : SystemHandler();
    return previous;
}

UrlOpener::Handler UrlOpener::SystemHandler() {
#if QUODRA_OPEN_WITH_XDG
    return OpenWithXdgOpen;
#else
    return OpenWithSdl;
#endif
}

UrlOpener::Handler UrlOpener::LoggingHandler() {
    return [](std::string_view url, Done finish) {
        Log::Info("[UrlOpener] Headless run, not opened: " + std::string(url));
        finish({true, {}});
    };
}

}  // namespace quodra
