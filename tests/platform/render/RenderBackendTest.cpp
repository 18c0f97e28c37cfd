#include "platform/render/RenderBackend.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quodra {
namespace {

void ExpectColor(const Texture& frame, int x, int y, Color expected, const char* what) {
    const Color got = frame.GetPixel(x, y);
    const float tolerance = 2.5f / 255.0f;
    EXPECT_TRUE(std::abs(got.r - expected.r) <= tolerance && std::abs(got.g - expected.g) <= tolerance &&
                std::abs(got.b - expected.b) <= tolerance)
        << what << " at (" << x << ", " << y << "): got " << got.r * 255 << " " << got.g * 255 << " "
        << got.b * 255 << ", expected " << expected.r * 255 << " " << expected.g * 255 << " " << expected.b * 255;
}

class RenderBackendTest : public ::testing::Test {
protected:
    RenderBackendTest() : backend(RenderBackend::Offscreen(320, 240)) { Screen::Set(320, 240, 96.0f); }
    ~RenderBackendTest() override { Screen::Set(1920, 1080, 96.0f); }

    testing::TestRuntime runtime;
    std::unique_ptr<RenderBackend> backend;
};

TEST_F(RenderBackendTest, ATintedSpriteAppearsWhereTheCameraMapsItInTheTintsColour) {
    ASSERT_TRUE(backend);
    runtime->Install<RenderSystem>(backend.get());
    const Color background{0, 0, 1, 1};
    Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->SetOrthographicSize(60.0f);  // 2 pixels per world unit
    camera->SetBackgroundColor(background);
    camera->GetTransform().SetPosition({-10, 5, -10});

    auto white = Texture::Create(10, 10, Color::White());
    white->SetSmooth(false);
    GameObject* object = GameObject::Create("Sprite");
    object->GetTransform().SetPosition({20, 15, 0});
    auto* sprite = object->AddComponent<SpriteRenderer>();
    sprite->SetSprite(Sprite(white));
    const Color tint{1, 0.5f, 0, 1};
    sprite->SetColor(tint);
    runtime.Step();

    const Vector3 centre = camera->WorldToScreenPoint({20, 15, 0});
    ASSERT_EQ(centre.x, 160 + 60);
    ASSERT_EQ(centre.y, 120 + 20);
    std::shared_ptr<Texture> frame = backend->ReadFrame();
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->Width(), 320);
    // The sprite is 10 units, 20 pixels, wide around its centre.
    ExpectColor(*frame, 220, 140, tint, "centre");
    ExpectColor(*frame, 211, 131, tint, "inside the bottom-left corner");
    ExpectColor(*frame, 228, 148, tint, "inside the top-right corner");
    ExpectColor(*frame, 208, 140, background, "left of it");
    ExpectColor(*frame, 220, 152, background, "above it");
    ExpectColor(*frame, 10, 10, background, "far away");

    // Half transparent: straight alpha over the background.
    sprite->SetColor(tint.WithAlpha(0.5f));
    runtime.Step();
    frame = backend->ReadFrame();
    ExpectColor(*frame, 220, 140, {0.5f, 0.25f, 0.5f, 1}, "blended");

    // Changed pixels reach the renderer.
    sprite->SetColor(Color::White());
    white->SetPixel(0, 0, {0, 1, 0, 1});
    runtime.Step();
    frame = backend->ReadFrame();
    ExpectColor(*frame, 211, 131, {0, 1, 0, 1}, "changed pixel");
    ExpectColor(*frame, 220, 140, Color::White(), "unchanged pixel");
}

// Only what shows of a mostly clear picture is drawn, where the whole picture would put
// it; a picture with nothing showing is not drawn at all.
TEST_F(RenderBackendTest, AMostlyClearPictureIsDrawnOnlyWhereItShows) {
    ASSERT_TRUE(backend);
    RenderSystem& render = runtime->Install<RenderSystem>(backend.get());
    const Color background{0, 0, 1, 1};
    Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->SetOrthographicSize(120.0f);  // a pixel per world unit
    camera->SetBackgroundColor(background);

    // A 64x64 picture, clear but for an 8x8 red block at pixels (40-47, 8-15).
    auto picture = Texture::Create(64, 64);
    picture->SetSmooth(false);
    const Color red{1, 0, 0, 1};
    for (int y = 8; y < 16; ++y)
        for (int x = 40; x < 48; ++x) picture->SetPixel(x, y, red);
    picture->MarkChanged();
    auto* sprite = GameObject::Create("Sprite")->AddComponent<SpriteRenderer>();
    sprite->SetSprite(Sprite(picture));  // centred on the origin: pixel (x, y) is world (x - 32, y - 32)
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "mirrored" : "as it is");
        sprite->SetFlipX(flipped);
        runtime.Step();
        // The quad is the block and a pixel around it: 10 x 10 screen pixels.
        const std::vector<DrawVertex>& quad = render.Frame().Vertices();
        ASSERT_EQ(quad.size(), 4u);
        EXPECT_FLOAT_EQ(std::abs(quad[2].position.x - quad[0].position.x), 10.0f);
        EXPECT_FLOAT_EQ(std::abs(quad[2].position.y - quad[0].position.y), 10.0f);
        const std::shared_ptr<Texture> frame = backend->ReadFrame();
        const int left = flipped ? 160 - (48 - 32) : 160 + 40 - 32;  // the block's first screen column
        const int bottom = 120 + 8 - 32;
        ExpectColor(*frame, left, bottom, red, "the block's first pixel");
        ExpectColor(*frame, left + 7, bottom + 7, red, "the block's last pixel");
        ExpectColor(*frame, left - 1, bottom, background, "left of it");
        ExpectColor(*frame, left + 8, bottom + 8, background, "above and right of it");
        ExpectColor(*frame, 160, 120, background, "the picture's clear centre");
    }

    for (int y = 8; y < 16; ++y)
        for (int x = 40; x < 48; ++x) picture->SetPixel(x, y, Color::Clear());
    picture->MarkChanged();
    runtime.Step();
    EXPECT_TRUE(render.Frame().Vertices().empty());
}

// A picture that is only shown gives its pixels up once the renderer has them, and is
// still drawn from the renderer's copy; any other keeps them.
TEST_F(RenderBackendTest, ADisplayOnlyPictureLetsItsPixelsGoAndStaysOnScreen) {
    ASSERT_TRUE(backend);
    runtime->Install<RenderSystem>(backend.get());
    Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->SetOrthographicSize(60.0f);
    camera->SetBackgroundColor({0, 0, 1, 1});
    const Color green{0, 1, 0, 1};
    auto shown = Texture::Create(10, 10, green);
    shown->SetSmooth(false);
    shown->SetDisplayOnly(true);
    auto read = Texture::Create(10, 10, green);
    read->SetSmooth(false);
    for (auto& [texture, x] : {std::pair{shown, -20.0f}, std::pair{read, 20.0f}}) {
        GameObject* object = GameObject::Create("Sprite");
        object->GetTransform().SetPosition({x, 0, 0});
        object->AddComponent<SpriteRenderer>()->SetSprite(Sprite(texture));
    }
    EXPECT_FALSE(shown->PixelsReleased());  // nothing drawn yet
    runtime.Step();
    EXPECT_TRUE(shown->PixelsReleased());
    EXPECT_TRUE(shown->Rgba().empty());
    EXPECT_EQ(shown->GetPixel(5, 5), Color::Clear());
    EXPECT_EQ(shown->Width(), 10);
    EXPECT_FALSE(read->PixelsReleased());
    EXPECT_EQ(read->GetPixel(5, 5), green);
    runtime.Step();
    const std::shared_ptr<Texture> frame = backend->ReadFrame();
    ExpectColor(*frame, 160 - 40, 120, green, "the display-only picture, a frame later");
    ExpectColor(*frame, 160 + 40, 120, green, "the kept picture");
}

TEST_F(RenderBackendTest, OnlyTheAreaATextureSaysChangedIsCopiedAgainAndTheFrameShowsIt) {
    ASSERT_TRUE(backend);
    runtime->Install<RenderSystem>(backend.get());
    Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->SetOrthographicSize(120.0f);  // one pixel per unit: texture pixel (x, y) is screen (110 + x, 70 + y)
    auto picture = Texture::Create(100, 100, Color::White());
    picture->SetSmooth(false);
    GameObject::Create("Picture")->AddComponent<SpriteRenderer>()->SetSprite(Sprite(picture));
    runtime.Step();
    EXPECT_EQ(backend->LastUploadedPixels(), 100 * 100);

    const auto paint = [&](PixelRect area, Color color) {
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x) {
                const std::size_t at = (static_cast<std::size_t>(99 - y) * 100 + x) * 4;
                picture->MutableRgba()[at] = Color::ToByte(color.r);
                picture->MutableRgba()[at + 1] = Color::ToByte(color.g);
                picture->MutableRgba()[at + 2] = Color::ToByte(color.b);
            }
    };
    paint({10, 20, 5, 4}, {1, 0, 0, 1});
    picture->MarkChanged({10, 20, 5, 4});
    runtime.Step();
    EXPECT_EQ(backend->LastUploadedPixels(), 5 * 4);
    std::shared_ptr<Texture> frame = backend->ReadFrame();
    ExpectColor(*frame, 110 + 10, 70 + 20, {1, 0, 0, 1}, "bottom-left of the area");
    ExpectColor(*frame, 110 + 14, 70 + 23, {1, 0, 0, 1}, "top-right of the area");
    ExpectColor(*frame, 110 + 15, 70 + 23, Color::White(), "beside it");
    ExpectColor(*frame, 110 + 14, 70 + 24, Color::White(), "above it");

    // Two areas between frames: their union goes. A change without an area: everything.
    paint({0, 0, 1, 1}, {0, 1, 0, 1});
    picture->MarkChanged({0, 0, 1, 1});
    paint({99, 99, 1, 1}, {0, 1, 0, 1});
    picture->MarkChanged({99, 99, 1, 1});
    runtime.Step();
    EXPECT_EQ(backend->LastUploadedPixels(), 100 * 100);
    frame = backend->ReadFrame();
    ExpectColor(*frame, 110, 70, {0, 1, 0, 1}, "bottom-left corner");
    ExpectColor(*frame, 209, 169, {0, 1, 0, 1}, "top-right corner");
    picture->SetPixel(50, 50, {0, 0, 1, 1});
    runtime.Step();
    EXPECT_EQ(backend->LastUploadedPixels(), 1);
    picture->MarkChanged();
    runtime.Step();
    EXPECT_EQ(backend->LastUploadedPixels(), 100 * 100);
}

TEST_F(RenderBackendTest, AStrokeIntoTheMaskRevealsThePictureOnScreen) {
    ASSERT_TRUE(backend);
    runtime->Install<RenderSystem>(backend.get());
    Camera* main = GameObject::Create("Camera")->AddComponent<Camera>();
    main->SetOrthographicSize(120.0f);  // one pixel per unit
    main->SetCullingMask(1u << 0);

    // A 100x100 drawing surface at the origin; the stroke camera maps it onto the mask.
    auto mask = RenderTexture::Create(100, 100);
    Camera* strokes = GameObject::Create("StrokeCamera")->AddComponent<Camera>();
    strokes->SetTargetTexture(mask);
    strokes->SetOrthographicSize(50.0f);
    strokes->SetCullingMask(1u << 8);
    auto material = std::make_shared<Material>(MaterialKind::MaskReveal);
    material->SetTexture(Material::kMainTex, Texture::Create(100, 100, Color::White()));
    material->SetTexture(Material::kRevealTex, Texture::Create(100, 100, {1, 0, 0, 1}));
    material->SetTexture(Material::kMaskTex, mask);
    GameObject::Create("Surface")->AddComponent<MeshRenderer>()->SetMaterial(material);

    GameObject* stroke = GameObject::Create("Stroke");
    stroke->SetLayer(8);
    auto* line = stroke->AddComponent<LineRenderer>();
    line->SetWidth(10.0f);
    line->SetPositions({{-30, 20, -1}, {30, 20, -1}});
    runtime.Step();
    std::shared_ptr<Texture> frame = backend->ReadFrame();
    ExpectColor(*frame, 160, 140, {1, 0, 0, 1}, "under the stroke");
    ExpectColor(*frame, 160, 100, Color::White(), "beside it");

    // The stroke goes; what it painted stays revealed as the next one is drawn.
    DestroyImmediate(stroke);
    GameObject* next = GameObject::Create("Stroke");
    next->SetLayer(8);
    auto* second = next->AddComponent<LineRenderer>();
    second->SetWidth(10.0f);
    second->SetPositions({{-30, -20, -1}, {30, -20, -1}});
    runtime.Step();
    // Only the band the stroke touched is composed and copied again, not the whole surface.
    EXPECT_GT(backend->LastUploadedPixels(), 0);
    EXPECT_LT(backend->LastUploadedPixels(), 100 * 20);
    frame = backend->ReadFrame();
    ExpectColor(*frame, 160, 140, {1, 0, 0, 1}, "first stroke");
    ExpectColor(*frame, 160, 100, {1, 0, 0, 1}, "second stroke");
    ExpectColor(*frame, 160, 120, Color::White(), "between them");
}

// The software renderer draws quads its own way (upright ones from copies kept scaled and
// tinted, turned ones straight into the frame): the frames must look as SDL's own drawing
// of the same quads does.
TEST_F(RenderBackendTest, QuadsDrawnTheSoftwareRenderersOwnWayLookAsSdlDrawsThem) {
    ASSERT_TRUE(backend);
    ::setenv("QUODRA_NO_SCALED_COPIES", "1", 1);
    std::unique_ptr<RenderBackend> plain = RenderBackend::Offscreen(320, 240);
    ::unsetenv("QUODRA_NO_SCALED_COPIES");
    ASSERT_TRUE(plain);
    RenderSystem& render = runtime->Install<RenderSystem>(backend.get());
    Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->SetOrthographicSize(60.0f);  // 2 pixels per world unit
    camera->SetBackgroundColor({0.1f, 0.2f, 0.6f, 1});

    // A picture changing in both directions, with a half-clear band: SDL's turned quads take
    // the nearest texel, ours blend the nearest four, so sharp detail would differ by design.
    auto picture = Texture::Create(32, 32, Color::White());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            picture->SetPixel(x, y, {x / 31.0f, y / 31.0f, (x * y) / 961.0f, x < 4 ? 0.5f : 1.0f});
    struct Placed {
        Vector3 position;
        float scale, rotation;
        Color tint;
    };
    const Placed placed[] = {
        {{-40, 20, 0}, 1.75f, 0, {1, 1, 1, 1}},             // scaled
        {{30, 25, 0}, 1.3f, 0, {1, 0.5f, 0.25f, 0.7f}},     // scaled and tinted
        {{-30, -25, 0}, 1.5f, 30, {1, 1, 1, 1}},            // turned
        {{40, -20, 0}, 0.8f, -70, {0.5f, 1, 0.5f, 0.6f}},   // turned, shrunk and tinted
    };
    GameObject* object = nullptr;
    for (const Placed& p : placed) {
        object = GameObject::Create("Sprite");
        object->GetTransform().SetPosition(p.position);
        object->GetTransform().SetLocalScale({p.scale, p.scale, 1});
        object->GetTransform().SetLocalRotation(p.rotation);
        auto* sprite = object->AddComponent<SpriteRenderer>();
        sprite->SetSprite(Sprite(picture));
        sprite->SetColor(p.tint);
    }
    auto frameOf = [&](RenderBackend& drawing) {
        render.SetBackend(&drawing);
        for (int i = 0; i < 3; ++i) {  // copies are made for what was drawn the frame before
            picture->SetPixel(0, 0, {0, 0, 0, i % 2 ? 0.5f : 0.6f});  // changes every frame: still drawn right
            runtime.Step();
        }
        return drawing.ReadFrame();
    };
    picture->SetPixel(0, 0, Color::White());
    const std::shared_ptr<Texture> ours = frameOf(*backend);
    const int prescaled = backend->LastPrescaledDraws();
    const std::shared_ptr<Texture> sdls = frameOf(*plain);
    ASSERT_TRUE(ours && sdls);
    EXPECT_EQ(plain->LastPrescaledDraws(), 0);
    EXPECT_EQ(prescaled, 0);  // the picture changed every frame: nothing to keep

    // Nearest texels on a turned edge may differ from SDL's; the pictures must not.
    int differing = 0, drawn = 0;
    double total = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const Color a = ours->GetPixel(x, y), b = sdls->GetPixel(x, y);
            const float worst = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            total += worst;
            differing += worst > 40.0f / 255.0f;
            drawn += std::abs(b.b - 0.6f) > 0.01f || std::abs(b.r - 0.1f) > 0.01f;
        }
    ASSERT_GT(drawn, 4000);
    EXPECT_LT(differing, drawn / 25) << differing << " of " << drawn << " drawn pixels differ";
    EXPECT_LT(total / (320 * 240), 3.0 / 255.0);

    // Held still, the upright ones come from kept copies, and still look the same (the last,
    // turned one moves back and forth, so that frames are drawn).
    render.SetBackend(backend.get());
    for (int i = 0; i < 3; ++i) {
        object->GetTransform().SetPosition({40.0f + (i % 2), -20, 0});
        runtime.Step();
    }
    EXPECT_EQ(backend->LastPrescaledDraws(), 2);
    const std::shared_ptr<Texture> kept = backend->ReadFrame();
    differing = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const Color a = kept->GetPixel(x, y), b = ours->GetPixel(x, y);
            differing += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 40.0f / 255.0f;
        }
    EXPECT_LT(differing, drawn / 25);
}

TEST_F(RenderBackendTest, AFrameSavesAsAPngThatLoadsBack) {
    ASSERT_TRUE(backend);
    backend->Clear({1, 0, 0, 1});
    testing::TempDir dir;
    const auto file = dir.Path() / "frame.png";
    ASSERT_TRUE(backend->ReadFrame()->SavePng(file));
    auto loaded = Texture::Load(file);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Width(), 320);
    EXPECT_EQ(loaded->Height(), 240);
    EXPECT_EQ(loaded->GetPixel(5, 5), (Color{1, 0, 0, 1}));
}

TEST_F(RenderBackendTest, BadDrawListsAreSkippedNotRead) {
    ASSERT_TRUE(backend);
    backend->Clear(Color::Black());
    DrawList list;
    const DrawVertex vertices[3] = {{{0, 0}, Color::White(), {}}, {{50, 0}, Color::White(), {}},
                                    {{0, 50}, Color::White(), {}}};
    const int indices[3] = {0, 1, 7};
    list.AddTriangles(nullptr, vertices, indices);
    LogCapture log;
    backend->Draw(list);
    backend->Draw(list);
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
    EXPECT_EQ(backend->ReadFrame()->GetPixel(5, 235), Color::Black());
}

}  // namespace
}  // namespace quodra
