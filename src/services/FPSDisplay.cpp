#include "services/FPSDisplay.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/DrawList.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/TextRasterizer.h"

#include <array>
#include <cstdio>
#include <optional>

namespace quodra {
namespace {

constexpr float kSmoothing = 0.1f;

}  // namespace

std::string FPSDisplay::LabelFor(float frameSeconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", static_cast<double>(frameSeconds) * 1000.0,
                  1.0 / static_cast<double>(frameSeconds));
    return text;
}

void FPSDisplay::OnEnable() {
    // Installing is a no-op when the host has done it; without a host it keeps the
    // overlay drawn into the frame list all the same.
    RenderSystem& render = GetGameObject().GetRuntime().FindOrInstall<RenderSystem>();
    m_overlay = render.AddOverlay(OverlayOrder, [this](DrawList& list) { Draw(list); });
}

void FPSDisplay::OnDisable() {
    if (RenderSystem* render = GetGameObject().GetRuntime().Find<RenderSystem>()) render->RemoveOverlay(m_overlay);
    m_overlay = 0;
}

void FPSDisplay::Update() {
    m_smoothedFrameTime += (static_cast<float>(Time::UnscaledDeltaTime()) - m_smoothedFrameTime) * kSmoothing;
}

void FPSDisplay::Draw(DrawList& list) {
    const int height = LabelHeight(Screen::Height());
    if (height < 1) return;
    const std::string text = Label();
    if (text != m_renderedText || height != m_renderedSize) {
        m_renderedText = text;
        m_renderedSize = height;
        m_texture.reset();
        Font* font = FontLibrary::Get(FontLibrary::DefaultFont);  // logs once if it is missing
        if (font) {
            TextRasterizer::Request request;
            request.font = font;
            request.text = m_renderedText;
            request.pixelSize = height;
            m_texture = TextRasterizer::Rasterise(request).fill;
            ++m_rasterisations;
        }
    }
    if (!m_texture) return;
    // Upper-left of a full-width line; the display counts pixels from the top-left.
    const auto w = static_cast<float>(m_texture->Width());
    const auto h = static_cast<float>(m_texture->Height());
    const std::array<Vector2, 4> corners{Vector2{0.0f, 0.0f}, Vector2{w, 0.0f}, Vector2{w, h}, Vector2{0.0f, h}};
    const std::array<Vector2, 4> uvs{Vector2{0.0f, 0.0f}, Vector2{1.0f, 0.0f}, Vector2{1.0f, 1.0f},
                                     Vector2{0.0f, 1.0f}};
    const std::optional<ClipRect> clip = list.Clip();  // whatever an overlay below left set
    list.SetClip(std::nullopt);
    list.AddQuad(m_texture.get(), corners, uvs, m_color);
    list.SetClip(clip);
}

}  // namespace quodra
