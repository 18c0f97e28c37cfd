#include "scenes/SceneWidgets.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace quodra::scenes {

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
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.SetSizeDelta({0.0f, 0.0f});
    return *element;
}

Text& CreateLabel(const std::string& name, Transform& parent, const std::string& text, const LabelStyle& style) {
    auto* label = CreateFilling(name, parent).AddComponent<Text>();
    label->SetFont(style.font);
    label->SetFontSize(style.size);
    label->SetAlignment(UiAlignment::MiddleCenter);
    label->SetColor(Color::White());  // the gradient tints it
    if (style.outline > 0.0f) label->SetOutline(style.outline, style.outlineColor);
    if (style.top != style.bottom) label->SetGradient(TextGradient::Vertical(style.top, style.bottom));
    else label->SetColor(style.top);
    label->SetText(text);
    return *label;
}

}  // namespace quodra::scenes
