#include "platform/app/Clipboard.h"

#include <SDL.h>

namespace quodra {

bool Clipboard::SetText(std::string_view text, std::string* error) {
    // SDL would answer "Video subsystem must be initialized" itself; this says what to do.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (error) *error = "no video subsystem (the game host has not started)";
        return false;
    }
    const std::string copy(text);
    if (SDL_SetClipboardText(copy.c_str()) == 0) return true;
    if (error) *error = SDL_GetError();
    return false;
}

std::optional<std::string> Clipboard::GetText() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string copy(text);
    SDL_free(text);
    return copy;
}

}  // namespace quodra
