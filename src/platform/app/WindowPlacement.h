// The desktop window's size and full-screen choice, as the player left them: kept in the
// preference store so that the next start opens the window the same way. The size is the
// windowed one, also while full screen, so leaving full screen gives it back.
#pragma once

namespace quodra {

class PreferenceStore;

struct WindowPlacement {
    static constexpr const char* kWidthKey = "desktop.window.width";
    static constexpr const char* kHeightKey = "desktop.window.height";
    static constexpr const char* kFullscreenKey = "desktop.window.fullscreen";
    // Smaller than this the screens' buttons overlap; larger is no window a display shows.
    static constexpr int kMinWidth = 480;
    static constexpr int kMinHeight = 320;
    static constexpr int kMaxSide = 16384;

    int width = 1280;
    int height = 720;
    bool fullscreen = false;

    // What the store remembers; each value that is absent or out of bounds is fallback's.
    static WindowPlacement Remembered(const PreferenceStore& store, const WindowPlacement& fallback);
    // Sets the values that changed, in memory: the store's next save keeps them.
    void Remember(PreferenceStore& store) const;

    bool operator==(const WindowPlacement&) const = default;
};

}  // namespace quodra
