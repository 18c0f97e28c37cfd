// A picture in the UI: a sprite (or a region of a texture) stretched over the element's
// rect, tinted by the colour. Without a texture it draws a plain colour rectangle
// (overlays, bars). Filled images draw only a fraction of themselves (gauges, progress
// bars).
#pragma once

#include "platform/ui/Graphic.h"
#include "platform/ui/UiRect.h"

#include <memory>
#include <optional>

namespace quodra {

class Sprite;
class Texture;

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical };
enum class FillOrigin { Start, End };  // Start: from the left (horizontal) or the bottom (vertical)

class Image : public Graphic {
public:
    // pixelRect: texture pixels with (0, 0) at the bottom-left, as Texture::GetPixel
    // counts them; the whole texture when not given. A rect reaching outside the texture
    // is cut to it, with a warning.
    void SetTexture(std::shared_ptr<Texture> texture, std::optional<UiRect> pixelRect = std::nullopt);
    const std::shared_ptr<Texture>& GetTexture() const { return m_texture; }
    UiRect PixelRect() const { return m_pixelRect; }
    // The sprite's texture and rectangle (its pivot and pixels per unit do not apply in
    // the UI, where the element's rect decides). Null clears the picture.
    void SetSprite(std::shared_ptr<const Sprite> sprite);
    // The sprite last set, or null when the picture came from SetTexture.
    const std::shared_ptr<const Sprite>& GetSprite() const { return m_sprite; }

    // Sizes the rect to the texture region's pixels (one canvas unit per pixel).
    void SetNativeSize();

    ImageType Type() const { return m_type; }
    void SetType(ImageType type) { m_type = type; }
    FillMethod Method() const { return m_fillMethod; }
    void SetFillMethod(FillMethod method) { m_fillMethod = method; }
    FillOrigin Origin() const { return m_fillOrigin; }
    void SetFillOrigin(FillOrigin origin) { m_fillOrigin = origin; }
    // 0-1, clamped; used by Filled images.
    float FillAmount() const { return m_fillAmount; }
    void SetFillAmount(float amount);

protected:
    void Draw(DrawList& list, const DrawArgs& args) override;

private:
    std::shared_ptr<const Sprite> m_sprite;
    std::shared_ptr<Texture> m_texture;
    UiRect m_pixelRect;
    ImageType m_type = ImageType::Simple;
    FillMethod m_fillMethod = FillMethod::Horizontal;
    FillOrigin m_fillOrigin = FillOrigin::Start;
    float m_fillAmount = 1.0f;
};

}  // namespace quodra
