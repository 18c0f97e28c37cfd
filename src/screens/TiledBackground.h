// A repeating background pattern on a raw image of the same object: the tile count
// follows the screen width, so tiles keep their size in pixels on every screen and the
// pattern repeats a whole number of times across it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace quodra {

class RawImage;

class TiledBackground : public Component {
public:
    // Configuration: tiles per screen pixel.
    float m_ratio = 0.008293839f;

    // The screen width (pixels) last applied; 0 until the first frame.
    float LastWidth() const { return m_lastWidth; }

    // A whole number nearest to value, halves going to the even neighbour.
    static float RoundHalfToEven(float value);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void ApplyTiling();

    float m_lastWidth = 0.0f;
    Ref<RawImage> m_patternImage;
};

}  // namespace quodra
