// A whole texture drawn over the element's rect through a UV rectangle: x, y, width and
// height in texture coordinates (0-1 across the texture, (0, 0) at its bottom-left). A
// rectangle larger than 1 repeats the texture (tiling) and moving its position scrolls
// it; negative sizes mirror it. Drawn as one quad per repetition, so it tiles whatever
// the backend's texture addressing.
//
// The fit keeps a picture's proportions on any screen shape: Cover narrows the UV rect
// about its centre so the texture fills the rect and its overflow is cut (a background
// from 4:3 to 21:9); Contain draws it whole, as large as fits, centred in the rect (a
// logo). Stretch, the default, fills the rect whatever the proportions.
#pragma once

#include "platform/ui/Graphic.h"
#include "platform/ui/UiRect.h"

#include <memory>

namespace quodra {

class Texture;

enum class ImageFit { Stretch, Cover, Contain };

class RawImage : public Graphic {
public:
    void SetTexture(std::shared_ptr<Texture> texture) { m_texture = std::move(texture); }
    const std::shared_ptr<Texture>& GetTexture() const { return m_texture; }

    // Texture coordinates; (0, 0, 1, 1) shows the texture once. Non-finite values are
    // refused with a warning.
    UiRect UvRect() const { return m_uvRect; }
    void SetUvRect(UiRect uvRect);

    ImageFit Fit() const { return m_fit; }
    void SetFit(ImageFit fit) { m_fit = fit; }

    // Above this many repetitions along one axis the texture is drawn once, stretched.
    static constexpr int MaxTilesPerAxis = 256;

protected:
    void Draw(DrawList& list, const DrawArgs& args) override;

private:
    std::shared_ptr<Texture> m_texture;
    UiRect m_uvRect{0.0f, 0.0f, 1.0f, 1.0f};
    ImageFit m_fit = ImageFit::Stretch;
};

}  // namespace quodra
