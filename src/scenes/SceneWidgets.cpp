/*
 * Creates and configures the objects that the scenes are put together from, and returns them for
 * the caller to place and bind. Most UI pieces start from a rect stretched over the parent, while
 * round buttons are pinned to one point of it. A view takes two steps in a fixed order: the panel
 * gets its Animation first, then the clips are added to it. The spinner's ring is drawn pixel by
 * pixel into a texture.
 */
#include "scenes/SceneWidgets.h"

#include "content/UiPictures.h"
#include "frame/BaseView.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/AnimationClip.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "screens/UiPicture.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/Spinner.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace quodra::scenes {
namespace {

constexpr int kRingPixels = 160;
constexpr int kRingDots = 10;

// Dots on a circle, the leading one whole and the others fading behind it (clockwise).
std::shared_ptr<Texture> MakeRing() {
    std::shared_ptr<Texture> ring = Texture::Create(kRingPixels, kRingPixels);
    // In pixels: centre 80, circle radius 57.6, dot radius 12. The farthest pixel visited is 80 +
    // 57.6 + 12 + 1 = 150.6, cut to 150, so the loops below stay inside the 160-pixel texture.
    const float centre = kRingPixels * 0.5f;
    const float radius = kRingPixels * 0.36f;
    const float dot = kRingPixels * 0.075f;
    const float pi = 3.14159265f;
    for (int i = 0; i < kRingDots; ++i) {
        // Dot 0 at the top; the ones after it follow anticlockwise, fading, so that a
        // clockwise turn leads with the whole dot.
        const float angle = pi * 0.5f + 2.0f * pi * static_cast<float>(i) / kRingDots;
        const float x = centre + radius * std::cos(angle);
        const float y = centre + radius * std::sin(angle);
        // Falls in even steps from 1.0 for dot 0 to 0.28 for dot 9, so the last one is still
        // visible.
        const float alpha = 1.0f - 0.8f * static_cast<float>(i) / kRingDots;
        for (int py = static_cast<int>(y - dot - 1); py <= static_cast<int>(y + dot + 1); ++py) {
            for (int px = static_cast<int>(x - dot - 1); px <= static_cast<int>(x + dot + 1); ++px) {
                const float distance = std::hypot(px + 0.5f - x, py + 0.5f - y);
                // Softens the edge over one pixel: a pixel centre 11.5 from the dot's centre is
                // fully covered, one at 12 half, one at 12.5 not at all.
                const float cover = std::clamp(dot - distance + 0.5f, 0.0f, 1.0f);
                // Neighbouring dots are about 35.6 pixels apart, more than twice 12.5, so no pixel
                // is written by two dots.
                if (cover > 0.0f) ring->SetPixel(px, py, Color{1.0f, 1.0f, 1.0f, cover * alpha});
            }
        }
    }
    ring->MarkChanged();
    return ring;
}

}  // namespace

GameObject& CreateMainCamera(Color background) {
    GameObject* camera = GameObject::Create("Main Camera");
    camera->AddComponent<Camera>()->SetBackgroundColor(background);
    return *camera;
}

GameObject& CreateCanvas(const std::string& name, int sortingOrder) {
    GameObject* canvas = GameObject::Create(name);
    canvas->AddComponent<Canvas>()->SetSortingOrder(sortingOrder);
    RectTransform::Of(*canvas);
    return *canvas;
}

GameObject& CreateFilling(const std::string& name, Transform& parent) {
    GameObject* element = GameObject::Create(name, &parent);
    RectTransform& rect = RectTransform::Of(*element);
    // With the anchors on opposite corners the size is counted relative to the parent's, so a zero
    // delta means exactly as large, also after the parent is resized.
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.SetSizeDelta({0.0f, 0.0f});
    return *element;
}

GameObject& CreateViewPanel(const std::string& name, Transform& canvas) {
    GameObject& object = CreateFilling(name, canvas);
    object.AddComponent<CanvasGroup>();
    object.AddComponent<Animation>();
    return object;
}

void SetViewClips(BaseView& view, const char* viewId, const std::string& openClip, const std::string& closeClip) {
    view.m_viewId = viewId;
    view.m_openAnimation = AnimationClip::FromResource("clips/" + openClip);
    view.m_closeAnimation = AnimationClip::FromResource("clips/" + closeClip);
    auto* animation = view.GetComponent<Animation>();
    // Without an Animation the view still has its id and both clips, but they are not registered
    // with a player.
    if (!animation) return;
    if (view.m_openAnimation) animation->AddClip(view.m_openAnimation);
    if (view.m_closeAnimation) animation->AddClip(view.m_closeAnimation);
}

// Anchor and pivot are the same point, so the offset is the gap between matching corners. A
// 190-pixel square at {0, 1} with offset {40, -40} has its left edge 40 from the parent's left and
// its top edge 40 below the parent's top.
RectTransform& PlaceRect(GameObject& object, Vector2 anchor, Vector2 size, Vector2 offset) {
    RectTransform& rect = RectTransform::Of(object);
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot(anchor);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(offset);
    return rect;
}

Button& CreateRoundButton(const std::string& name, Transform& parent, const ButtonPlace& place,
                          const UiPictures* pictures, const std::string& picture) {
    GameObject* object = GameObject::Create(name, &parent);
    PlaceRect(*object, place.corner, {place.side, place.side}, place.offset);
    auto* image = object->AddComponent<Image>();
    // Set on the image itself and before the picture is looked up, so a button without a picture
    // can still be hit.
    image->SetRaycastTarget(true);
    if (const PictureRef* ref = pictures ? pictures->Find(picture) : nullptr)
        object->AddComponent<UiPicture>(*ref);
    else
        Log::Warning("No picture '" + picture + "' for the button '" + name + "'");
    auto* button = object->AddComponent<Button>();
    button->SetPressedScale(0.9f);
    return *button;
}

Text& CreateLabel(const std::string& name, Transform& parent, const std::string& text, const LabelStyle& style) {
    auto* label = CreateFilling(name, parent).AddComponent<Text>();
    label->SetFont(style.font);
    label->SetFontSize(style.size);
    label->SetAlignment(UiAlignment::MiddleCenter);
    label->SetColor(Color::White());  // the gradient tints it
    if (style.outline > 0.0f) label->SetOutline(style.outline, style.outlineColor);
    // Equal colours need no gradient: the flat colour then replaces the white set above. With a
    // gradient the white must stay, or it would tint the result.
    if (style.top != style.bottom) label->SetGradient(TextGradient::Vertical(style.top, style.bottom));
    else label->SetColor(style.top);
    label->SetText(text);
    return *label;
}

}  // namespace quodra::scenes

namespace quodra::scenes {

Spinner& CreateSpinner(const std::string& name, Transform& parent) {
    GameObject& overlay = CreateFilling(name, parent);
    auto* dim = overlay.AddComponent<Image>();
    dim->SetColor(Color{0.0f, 0.0f, 0.0f, 0.35f});
    dim->SetRaycastTarget(true);
    GameObject* ring = GameObject::Create("Ring", &overlay.GetTransform());
    RectTransform& ringRect = RectTransform::Of(*ring);
    ringRect.SetSizeDelta({kRingPixels * 1.5f, kRingPixels * 1.5f});
    ring->AddComponent<Image>()->SetTexture(MakeRing());
    auto* spinner = overlay.AddComponent<Spinner>();
    // Only the ring turns; the Spinner sits on the overlay, whose dimming layer stays still.
    spinner->m_rotatingPart = Ref<RectTransform>(&ringRect);
    // Switches off the whole overlay, so the dimming and its hold on taps go together with the
    // ring.
    overlay.SetActive(false);
    return *spinner;
}

}  // namespace quodra::scenes
