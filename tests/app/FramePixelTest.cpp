// Draws a small scene with the real software backend, as a headless run does, and probes
// pixels of the frame at the places the camera and the canvas layout put things.
#include "platform/render/Camera.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
const Color kBackground = Color::FromBytes(255, 244, 224);

// Channels within a couple of steps of 8-bit rounding.
void ExpectColorNear(Color actual, Color expected, const char* what) {
    const float tolerance = 3.0f / 255.0f;
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
}

class FramePixelTest : public ::testing::Test {
protected:
    FramePixelTest() {
        Screen::Set(kWidth, kHeight, 96.0f);
        backend = RenderBackend::Offscreen(kWidth, kHeight);
        render = &runtime->Install<RenderSystem>(backend.get());
        ui = &runtime->Install<UiSystem>();
        render->AddOverlay(100, [this](DrawList& list) { ui->Draw(list); });

        camera = GameObject::Create("Camera")->AddComponent<Camera>();
        camera->SetBackgroundColor(kBackground);
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        RectTransform::Of(*canvas);
    }

    ~FramePixelTest() override {
        render->SetBackend(nullptr);
        Screen::Set(1920, 1080, 96.0f);
    }

    // A UI element centred at a canvas position (reference units: 1920 x 1080 here
    // shown at a third of the size).
    GameObject* UiElement(const char* name, Vector2 centre, Vector2 size, Transform* parent = nullptr) {
        GameObject* object = GameObject::Create(name, parent ? parent : &canvas->GetTransform());
        RectTransform& rect = RectTransform::Of(*object);
        rect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(centre);
        return object;
    }

    Color PixelAtCanvas(const std::shared_ptr<Texture>& frame, Vector2 canvasPoint) {
        const Vector2 screen = canvas->GetComponent<Canvas>()->CanvasToScreen(canvasPoint);
        return frame->GetPixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }

    testing::TestRuntime runtime;
    std::unique_ptr<RenderBackend> backend;
    RenderSystem* render = nullptr;
    UiSystem* ui = nullptr;
    Camera* camera = nullptr;
    GameObject* canvas = nullptr;
};

TEST_F(FramePixelTest, TintedSpriteHalfFadedGroupAndOutlinedText) {
    ASSERT_NE(backend, nullptr);
    // A white sprite tinted orange, 300 world units wide, left of centre.
    GameObject* sprite = GameObject::Create("Sprite");
    sprite->GetTransform().SetLocalPosition({-500.0f, 100.0f, 0.0f});
    auto* renderer = sprite->AddComponent<SpriteRenderer>();
    renderer->SetSprite(Sprite(Texture::Create(300, 300, Color::White())));
    const Color orange = Color::FromBytes(255, 140, 0);
    renderer->SetColor(orange);

    // A blue panel in a canvas group at half alpha.
    GameObject* panel = UiElement("Panel", {1400.0f, 700.0f}, {300.0f, 300.0f});
    panel->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    auto* image = panel->AddComponent<Image>();
    image->SetTexture(Texture::Create(4, 4, Color::White()));
    const Color blue = Color::FromBytes(0, 90, 255);
    image->SetColor(blue);

    // White text with a thick black outline.
    GameObject* label = UiElement("Label", {960.0f, 250.0f}, {900.0f, 300.0f});
    auto* text = label->AddComponent<Text>();
    text->SetFontSize(200);
    text->SetColor(Color::White());
    text->SetOutline(12.0f, Color::Black());
    text->SetText("OOO");

    runtime.Step(2);
    const std::shared_ptr<Texture> frame = backend->ReadFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->Width(), kWidth);

    const Vector3 spriteCentre = camera->WorldToScreenPoint({-500.0f, 100.0f, 0.0f});
    ExpectColorNear(frame->GetPixel(int(spriteCentre.x), int(spriteCentre.y)), orange, "sprite centre");
    const Vector3 besideSprite = camera->WorldToScreenPoint({-500.0f + 200.0f, 100.0f, 0.0f});
    ExpectColorNear(frame->GetPixel(int(besideSprite.x), int(besideSprite.y)), kBackground, "beside the sprite");

    ExpectColorNear(PixelAtCanvas(frame, {1400.0f, 700.0f}), Color::Lerp(kBackground, blue, 0.5f), "half-faded panel");
    ExpectColorNear(PixelAtCanvas(frame, {1400.0f + 200.0f, 700.0f}), kBackground, "beside the panel");

    // Across the label's middle row there are white fill and black outline pixels, and
    // none outside its rect.
    int white = 0, black = 0, outside = 0;
    for (float x = 400.0f; x <= 1520.0f; x += 2.0f) {
        const Color p = PixelAtCanvas(frame, {x, 250.0f});
        const bool inside = x > 510.0f && x < 1410.0f;
        if (p.r > 0.95f && p.g > 0.95f && p.b > 0.95f) white += inside ? 1 : 0;
        if (p.r < 0.1f && p.g < 0.1f && p.b < 0.1f) (inside ? black : outside) += 1;
    }
    EXPECT_GT(white, 5);
    EXPECT_GT(black, 5);
    EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace quodra
