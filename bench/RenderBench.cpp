// Cost of one frame of world drawing: 2,000 sprites on a 1920x1080 screen, built into the
// draw list alone and then also drawn by the software (offscreen) backend, side by side.
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"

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
    RenderSystem& system = RenderSystem::Install(runtime);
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
    RenderSystem& system = RenderSystem::Install(runtime, backend.get());
    system.Render();  // textures copied to the renderer once
    for (auto _ : state) {
        system.Render();
        backend->Present();
    }
    state.counters["draw_calls"] = backend->LastDrawCalls();
}
BENCHMARK(BM_SoftwareFrame)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quodra

BENCHMARK_MAIN();
