// Cost of one frame of drawing: 2,000 sprites on a 1920x1080 screen, built into the draw
// list alone and then also drawn by the software (offscreen) backend, side by side; and
// the same with 200 text labels on a canvas over them.
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

#include <benchmark/benchmark.h>

#include <random>

namespace quodra {
namespace {

// Sprites of 64x64 pixels from 8 pictures, spread over the screen in random sorting
// orders, as a busy game screen might have.
void BuildScene(std::vector<std::shared_ptr<Texture>>& textures, int count) {
    Screen::Set(1920, 1080, 96.0f);
    GameObject::Create("Camera")->AddComponent<Camera>();
    std::mt19937 random(7);
    for (int i = 0; i < 8; ++i)
        textures.push_back(Texture::Create(64, 64, Color{0.1f * i, 0.5f, 1.0f - 0.1f * i, 0.9f}));
    std::uniform_real_distribution<float> x(-960.0f, 960.0f), y(-540.0f, 540.0f);
    std::uniform_int_distribution<int> order(0, 9), picture(0, 7);
    for (int i = 0; i < count; ++i) {
        GameObject* object = GameObject::Create("Sprite");
        object->GetTransform().SetPosition({x(random), y(random), 0});
        auto* renderer = object->AddComponent<SpriteRenderer>();
        renderer->SetSprite(Sprite(textures[static_cast<std::size_t>(picture(random))]));
        renderer->SetSortingOrder(order(random));
    }
}

void BM_BuildDrawList(benchmark::State& state) {
    Runtime runtime;
    std::vector<std::shared_ptr<Texture>> textures;
    BuildScene(textures, static_cast<int>(state.range(0)));
    RenderSystem& system = runtime.Install<RenderSystem>();
    for (auto _ : state) system.Render();
    state.counters["commands"] = static_cast<double>(system.Frame().Commands().size());
}
BENCHMARK(BM_BuildDrawList)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_SoftwareFrame(benchmark::State& state) {
    auto backend = RenderBackend::Offscreen(1920, 1080);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    Runtime runtime;
    std::vector<std::shared_ptr<Texture>> textures;
    BuildScene(textures, static_cast<int>(state.range(0)));
    RenderSystem& system = runtime.Install<RenderSystem>(backend.get());
    system.Render();  // textures copied to the renderer once
    for (auto _ : state) {
        system.Render();
        backend->Present();
    }
    state.counters["draw_calls"] = backend->LastDrawCalls();
}
BENCHMARK(BM_SoftwareFrame)->Arg(2000)->Unit(benchmark::kMillisecond);

// 200 labels of a few words each, as a busy level grid or settings screen might have.
std::vector<Text*> BuildLabels(int count) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    RectTransform::Of(*canvas);
    std::vector<Text*> labels;
    for (int i = 0; i < count; ++i) {
        GameObject* object = GameObject::Create("Label", &canvas->GetTransform());
        RectTransform& rect = RectTransform::Of(*object);
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetSizeDelta({180, 60});
        rect.SetAnchoredPosition({96.0f + 192.0f * (i % 10), 27.0f + 54.0f * (i / 10)});
        auto* text = object->AddComponent<Text>();
        text->SetFont("ComicNeue-Bold.otf");
        text->SetFontSize(28);
        text->SetOutline(2.0f, Color::Black());
        text->SetText("Level " + std::to_string(i + 1));
        labels.push_back(text);
    }
    return labels;
}

// Text is rasterised once; later frames only lay out and draw.
void BM_SoftwareFrameWithText(benchmark::State& state) {
    auto backend = RenderBackend::Offscreen(1920, 1080);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    Runtime runtime;
    std::vector<std::shared_ptr<Texture>> textures;
    BuildScene(textures, static_cast<int>(state.range(0)));
    Resources::SetRoot(std::filesystem::path(QUODRA_BENCH_ASSETS_DIR) / "resources");  // fonts lie beside
    std::vector<Text*> labels = BuildLabels(static_cast<int>(state.range(1)));
    RenderSystem& system = runtime.Install<RenderSystem>(backend.get());
    UiSystem& ui = runtime.Install<UiSystem>();
    system.AddOverlay(100, [&ui](DrawList& list) { ui.Draw(list); });
    system.Render();
    for (auto _ : state) {
        system.Render();
        backend->Present();
    }
    int rasterisations = 0;
    for (Text* label : labels) rasterisations += label->RasterisationCount();
    state.counters["rasterisations"] = rasterisations;
    state.counters["draw_calls"] = backend->LastDrawCalls();
    system.SetBackend(nullptr);
}
BENCHMARK(BM_SoftwareFrameWithText)->Args({2000, 200})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quodra

BENCHMARK_MAIN();
