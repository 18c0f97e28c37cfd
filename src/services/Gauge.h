// A fill gauge: a background image, a progress image whose fill follows the value, and
// optional labels for the level it starts from and the one it leads to. The fill eases
// towards the value set, a fixed share of the remaining gap each frame.
//
// Expects the children "frontGauge" (background Image) and "contentGauge" (progress
// Image, set up as a Filled image), and may have "startText" and "goalText" (Text).
#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

namespace quodra {

class Image;
class Text;

class Gauge : public Component {
public:
    explicit Gauge(float easing = 0.15f) : m_easing(easing) {}

    // Configuration: share (0-1) of the gap to the destination the fill covers each frame.
    float m_easing = 0.15f;

    // ratio 0-1 (clamped) becomes the destination; instant also moves the fill there now.
    void SetValue(float ratio, bool instant);
    // Destination and fill back to 0 at once.
    void Reset();
    // Colours of the background, the progress and both labels (those that exist).
    void SetColors(Color background, Color progress, Color labels);
    // The start label shows level, the goal label level + 1, each at least two digits.
    void SetLevel(int level);

    float DestinationValue() const { return m_destinationValue; }  // 0-1
    float CurrentValue() const { return m_currentValue; }          // 0-1

    // The number as the labels show it: a single character gets a leading "0".
    static std::string FormatLevel(long long level);

protected:
    void Awake() override;
    void Update() override;

private:
    void Repaint();

    Ref<Image> m_background;
    Ref<Image> m_progress;
    Ref<Text> m_startLabel;
    Ref<Text> m_goalLabel;
    float m_destinationValue = 0.0f;
    float m_currentValue = 0.0f;
};

}  // namespace quodra
