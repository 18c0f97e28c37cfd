// Scratch colouring costs. The coverage test of a 1024x1024 picture at a release, next to
// a plain pass that reads the same two buffers once (the floor any test must pay); and a
// frame while painting with the software backend: the stroke's new piece rasterised into
// the mask, the surface recomposed and copied to the renderer where the mask changed, and
// the frame drawn. The brush width varies, so the cost of the stroke shows against its
// area ("Stroke" leaves the drawing out); "Whole" marks the surface changed everywhere
// each frame, as every frame was before changes were recorded by area.
#include "gameplay/CheckTransparency.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace quodra {
namespace {

constexpr int kSide = 1024;

// A white picture opaque inside a disc (about 79 % of it), and a mask painted in random
// blobs over about half of it.
std::shared_ptr<Texture> DiscPicture() {
    auto picture = Texture::Create(kSide, kSide, Color::Clear());
    std::vector<std::uint8_t>& rgba = picture->MutableRgba();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float dx = x - kSide / 2.0f, dy = y - kSide / 2.0f;
            if (dx * dx + dy * dy < kSide * kSide / 4.0f)
                for (int c = 0; c < 4; ++c) rgba[(static_cast<std::size_t>(y) * kSide + x) * 4 + c] = 255;
        }
    picture->MarkChanged();
    return picture;
}

std::shared_ptr<RenderTexture> HalfPaintedMask() {
    auto mask = RenderTexture::Create(kSide, kSide);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> at(0.0f, static_cast<float>(kSide));
    for (int i = 0; i < 30; ++i) mask->DrawCapsule({at(random), at(random)}, {at(random), at(random)}, 30.0f, 255);
    return mask;
}

void BM_CoverageTest(benchmark::State& state) {
    Runtime runtime;
    auto* check = GameObject::Create("Check")->AddComponent<CheckTransparency>();
    check->Setup(DiscPicture());
    const auto mask = HalfPaintedMask();
    for (auto _ : state) benchmark::DoNotOptimize(check->UpdatePicture(*mask));
    state.counters["painted%"] =
        100.0 * static_cast<double>(check->PaintedPixels()) / static_cast<double>(check->NonTransparentPixels());
}
BENCHMARK(BM_CoverageTest)->Unit(benchmark::kMicrosecond);

// The test's count alone, over the buffers it keeps (the mask already copied).
void BM_CoverageCount(benchmark::State& state) {
    const std::vector<std::uint8_t> picture = DiscPicture()->Rgba();
    const std::vector<std::uint8_t> mask = HalfPaintedMask()->Values();
    for (auto _ : state) benchmark::DoNotOptimize(CheckTransparency::CountPainted(picture, mask));
}
BENCHMARK(BM_CoverageCount)->Unit(benchmark::kMicrosecond);

// The floor: the mask copied and every alpha and mask byte read once, summed.
void BM_PlainPassOverBothBuffers(benchmark::State& state) {
    const std::vector<std::uint8_t> picture = DiscPicture()->Rgba();
    const auto source = HalfPaintedMask();
    std::vector<std::uint8_t> copy;
    for (auto _ : state) {
        copy.assign(source->Values().begin(), source->Values().end());
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < copy.size(); ++i) sum += picture[4 * i + 3] + copy[i];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainPassOverBothBuffers)->Unit(benchmark::kMicrosecond);

// The mission's drawing surface on a 1920x1080 screen, a render camera mapping it onto a
// 1024x1024 mask, and one live stroke that grows by a point of 8 pixels each frame.
void PaintingFrame(benchmark::State& state, bool whole, bool draw = true) {
    auto backend = RenderBackend::Offscreen(1920, 1080);
    if (!backend && draw) {
        state.SkipWithError("no software renderer");
        return;
    }
    Screen::Set(1920, 1080, 96.0f);
    Runtime runtime;
    RenderSystem& system = runtime.Install<RenderSystem>(draw ? backend.get() : nullptr);
    Camera* main = GameObject::Create("Camera")->AddComponent<Camera>();
    main->SetCullingMask(1u << 0);
    auto mask = RenderTexture::Create(kSide, kSide);
    Camera* strokes = GameObject::Create("StrokeCamera")->AddComponent<Camera>();
    strokes->SetOrthographicSize(kSide / 2.0f);
    strokes->SetCullingMask(1u << 8);
    strokes->SetTargetTexture(mask);
    auto material = std::make_shared<Material>(MaterialKind::MaskReveal);
    material->SetTexture(Material::kMainTex, DiscPicture());
    material->SetTexture(Material::kSplatTex, mask);
    GameObject::Create("Surface")->AddComponent<MeshRenderer>()->SetMaterial(material);
    GameObject* object = GameObject::Create("Stroke");
    object->SetLayer(8);
    auto* line = object->AddComponent<LineRenderer>();
    line->SetWidth(static_cast<float>(state.range(0)));
    system.Render();

    float angle = 0.0f;
    std::int64_t uploaded = 0;
    for (auto _ : state) {
        // A circle of radius 300 around the centre: 8 pixels a frame.
        angle += 8.0f / 300.0f;
        line->AddPosition({300.0f * std::cos(angle), 300.0f * std::sin(angle), -1.0f});
        if (whole) {
            system.RasteriseRenderTextures();
            material->Resolve(nullptr)->MarkChanged();
        }
        system.Render();
        if (draw) uploaded += backend->LastUploadedPixels();
        if (line->PositionCount() > 400) line->SetPositions({line->GetPosition(line->PositionCount() - 1)});
    }
    state.counters["uploaded_px"] =
        benchmark::Counter(static_cast<double>(uploaded), benchmark::Counter::kAvgIterations);
}

void BM_PaintingFrame(benchmark::State& state) { PaintingFrame(state, false); }
BENCHMARK(BM_PaintingFrame)->Arg(20)->Arg(80)->Arg(320)->Unit(benchmark::kMicrosecond);

void BM_PaintingFrameWhole(benchmark::State& state) { PaintingFrame(state, true); }
BENCHMARK(BM_PaintingFrameWhole)->Arg(80)->Unit(benchmark::kMicrosecond);

// The stroke's share alone: rasterised into the mask and the surface recomposed, without
// drawing the screen.
void BM_PaintingStroke(benchmark::State& state) { PaintingFrame(state, false, false); }
BENCHMARK(BM_PaintingStroke)->Arg(20)->Arg(80)->Arg(320)->Unit(benchmark::kMicrosecond);

// The same frame with nothing painted: what drawing the screen costs by itself.
void BM_IdleFrame(benchmark::State& state) {
    auto backend = RenderBackend::Offscreen(1920, 1080);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    Screen::Set(1920, 1080, 96.0f);
    Runtime runtime;
    RenderSystem& system = runtime.Install<RenderSystem>(backend.get());
    GameObject::Create("Camera")->AddComponent<Camera>();
    auto material = std::make_shared<Material>(MaterialKind::MaskReveal);
    material->SetTexture(Material::kMainTex, DiscPicture());
    material->SetTexture(Material::kSplatTex, RenderTexture::Create(kSide, kSide));
    GameObject::Create("Surface")->AddComponent<MeshRenderer>()->SetMaterial(material);
    system.Render();
    for (auto _ : state) {
        system.Invalidate();  // drawn again although nothing changed
        system.Render();
    }
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quodra

BENCHMARK_MAIN();
