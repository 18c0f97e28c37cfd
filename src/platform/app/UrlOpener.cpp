#include "platform/app/UrlOpener.h"

#include "platform/core/Log.h"

#include <SDL.h>

#include <utility>

namespace quodra {
namespace {

bool OpenWithSystem(std::string_view url, std::string& error) {
    const std::string text(url);
    if (SDL_OpenURL(text.c_str()) == 0) return true;
    error = SDL_GetError();
    if (error.empty()) error = "the system could not open it";
    return false;
}

UrlOpener::Handler& CurrentHandler() {
    static UrlOpener::Handler handler = OpenWithSystem;
    return handler;
}

}  // namespace

bool UrlOpener::Open(std::string_view url) {
    if (url.empty()) {
        Log::Error("[UrlOpener] Cannot open an empty address");
        return false;
    }
    std::string error;
    if (CurrentHandler()(url, error)) return true;
    Log::Error("[UrlOpener] Could not open '" + std::string(url) + "': " +
               (error.empty() ? std::string("no reason given") : error));
    return false;
}

UrlOpener::Handler UrlOpener::SetHandler(Handler handler) {
    Handler previous = std::move(CurrentHandler());
    CurrentHandler() = handler ? std::move(handler) : Handler(OpenWithSystem);
    return previous;
}

}  // namespace quodra
