// Debug overlay: the smoothed frame time and frame rate in a line of text at the
// top-left corner of the screen, drawn over everything (the UI included) while the
// component is active.
#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"

#include <memory>
#include <string>

namespace quodra {

class DrawList;
class Texture;

class FPSDisplay : public Component {
public:
    explicit FPSDisplay(Color color = Color::White()) : m_color(color) {}

    // Configuration: the colour of the text.
    Color m_color;

    // Seconds: each frame moves it a tenth of the way to that frame's real duration.
    float SmoothedFrameTime() const { return m_smoothedFrameTime; }
    // What the overlay shows now, e.g. "16.7 ms (60 fps)".
    std::string Label() const { return LabelFor(m_smoothedFrameTime); }
    static std::string LabelFor(float frameSeconds);
    // Pixels: the label's line is 2/75 of the screen's height, rounded down.
    static int LabelHeight(int screenHeight) { return screenHeight * 2 / 75; }

    // How many times the text has been rendered into a texture (only when it changes).
    int RasterisationCount() const { return m_rasterisations; }

    // Above the UI canvases' overlay.
    static constexpr int OverlayOrder = 1000;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Draw(DrawList& list);

    float m_smoothedFrameTime = 0.0f;
    int m_overlay = 0;
    std::shared_ptr<Texture> m_texture;
    std::string m_renderedText;
    int m_renderedSize = 0;
    int m_rasterisations = 0;
};

}  // namespace quodra
