// The drawable area the game runs in, kept up to date by the host as the window changes.
// Pixels; the safe area has its origin at the bottom-left like screen positions.
#pragma once

namespace quodra {

struct SafeArea {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const SafeArea&) const = default;
};

class Screen {
public:
    static int Width() { return s_width; }
    static int Height() { return s_height; }
    static float Dpi() { return s_dpi; }
    // The part not covered by notches and rounded corners; the whole screen on desktop.
    static SafeArea GetSafeArea() { return s_safeArea; }

    // Called by the host (and by tests). Sizes below 1 count as 1.
    static void Set(int width, int height, float dpi);
    static void SetSafeArea(SafeArea area) { s_safeArea = area; }

private:
    static inline int s_width = 1920;
    static inline int s_height = 1080;
    static inline float s_dpi = 96.0f;
    static inline SafeArea s_safeArea{0.0f, 0.0f, 1920.0f, 1080.0f};
};

}  // namespace quodra
