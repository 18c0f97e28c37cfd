#include "platform/app/WindowPlacement.h"

#include "platform/prefs/PreferenceStore.h"

namespace quodra {
namespace {

// A value of another type reads as absent.
int Side(const PreferenceStore& store, const char* key, int minimum, int fallback) {
    const int value = store.GetInt(key, fallback);
    return value >= minimum && value <= WindowPlacement::kMaxSide ? value : fallback;
}

void SetIfChanged(PreferenceStore& store, const char* key, int value) {
    // An unchanged value is no change: a resize that ends where it began saves nothing.
    const auto held = store.Get(key);
    if (held && std::holds_alternative<int>(*held) && std::get<int>(*held) == value) return;
    store.SetInt(key, value);
}

}  // namespace

WindowPlacement WindowPlacement::Remembered(const PreferenceStore& store, const WindowPlacement& fallback) {
    WindowPlacement placement;
    placement.width = Side(store, kWidthKey, kMinWidth, fallback.width);
    placement.height = Side(store, kHeightKey, kMinHeight, fallback.height);
    const int fullscreen = store.GetInt(kFullscreenKey, -1);
    placement.fullscreen = fullscreen == 0 || fullscreen == 1 ? fullscreen == 1 : fallback.fullscreen;
    return placement;
}

void WindowPlacement::Remember(PreferenceStore& store) const {
    SetIfChanged(store, kWidthKey, width);
    SetIfChanged(store, kHeightKey, height);
    SetIfChanged(store, kFullscreenKey, fullscreen ? 1 : 0);
}

}  // namespace quodra
