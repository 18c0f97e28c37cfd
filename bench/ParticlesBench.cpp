// Cost of 5,000 live particles a frame: the simulation step alone, the draw list alone,
// and the drawing by the software (offscreen) backend at 1920x1080. The system runs in
// a steady state (as many born as die) with gravity, drag, turning sparkles, size and
// colour curves, spread over the whole screen.
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/particles/ParticleRenderer.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"

#include <benchmark/benchmark.h>

namespace quodra {
namespace {

constexpr int kParticles = 5000;
constexpr float kFrame = 1.0f / 60.0f;

ParticleSystem* BuildBusySystem() {
    Screen::Set(1920, 1080, 96.0f);
    GameObject::Create("Camera")->AddComponent<Camera>()->GetTransform().SetPosition({0, 0, -10});
    ParticleSettings s;
    s.looping = true;
    s.maxParticles = kParticles;
    s.rateOverTime = 3000.0f;  // more than die, so the pool stays full
    s.shape = {ParticleShapeType::Circle, 500.0f};  // nearly all on the screen
    s.startLifetime = {1.5f, 2.5f};
    s.startSpeed = {20.0f, 80.0f};
    s.startSize = {16.0f, 32.0f};
    s.startRotation = {0.0f, 360.0f};
    s.rotationSpeed = {-90.0f, 90.0f};
    s.startColor.mode = ParticleColorChoice::Mode::Pick;
    s.startColor.colors = {Color{1, 0.3f, 0.3f, 1}, Color{1, 0.9f, 0.2f, 1}, Color{0.3f, 0.8f, 1, 1}};
    s.startColor.count = 3;
    s.gravity = 30.0f;
    s.drag = 0.5f;
    s.sizeOverLifetime.AddKey(0.0f, 0.5f);
    s.sizeOverLifetime.AddKey(0.2f, 1.0f);
    s.sizeOverLifetime.AddKey(1.0f, 0.2f);
    s.colorOverLifetime.AddKey(0.0f, Color::White());
    s.colorOverLifetime.AddKey(0.7f, Color::White());
    s.colorOverLifetime.AddKey(1.0f, Color::White().WithAlpha(0.0f));
    s.seed = 5;
    GameObject* object = GameObject::Create("Effect");
    object->AddComponent<ParticleRenderer>();
    ParticleSystem* system = object->AddComponent<ParticleSystem>(s);
    for (int i = 0; i < 240; ++i) system->Simulate(kFrame);  // fill the pool
    return system;
}

void BM_ParticlesUpdate(benchmark::State& state) {
    Runtime runtime;
    ParticleSystem* system = BuildBusySystem();
    for (auto _ : state) system->Simulate(kFrame);
    state.counters["live"] = system->ParticleCount();
}
BENCHMARK(BM_ParticlesUpdate)->Unit(benchmark::kMicrosecond);

void BM_ParticlesDrawList(benchmark::State& state) {
    Runtime runtime;
    ParticleSystem* system = BuildBusySystem();
    RenderSystem& render = runtime.Install<RenderSystem>();
    for (auto _ : state) render.Render();
    state.counters["live"] = system->ParticleCount();
    state.counters["quads"] = system->GetComponent<ParticleRenderer>()->LastQuadCount();
}
BENCHMARK(BM_ParticlesDrawList)->Unit(benchmark::kMicrosecond);

void BM_ParticlesDrawSoftware(benchmark::State& state) {
    auto backend = RenderBackend::Offscreen(1920, 1080);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    Runtime runtime;
    ParticleSystem* system = BuildBusySystem();
    RenderSystem& render = runtime.Install<RenderSystem>(backend.get());
    render.Render();  // the sparkle copied to the renderer once
    for (auto _ : state) {
        render.Render();
        backend->Present();
    }
    state.counters["live"] = system->ParticleCount();
    state.counters["quads"] = system->GetComponent<ParticleRenderer>()->LastQuadCount();
    state.counters["draw_calls"] = backend->LastDrawCalls();
    render.SetBackend(nullptr);
}
BENCHMARK(BM_ParticlesDrawSoftware)->Unit(benchmark::kMillisecond);

// A whole frame as the game runs it: update, then draw.
void BM_ParticlesFrame(benchmark::State& state) {
    auto backend = RenderBackend::Offscreen(1920, 1080);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    Runtime runtime;
    ParticleSystem* system = BuildBusySystem();
    RenderSystem& render = runtime.Install<RenderSystem>(backend.get());
    for (auto _ : state) {
        runtime.Tick(kFrame);
        backend->Present();
    }
    state.counters["live"] = system->ParticleCount();
    render.SetBackend(nullptr);
}
BENCHMARK(BM_ParticlesFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quodra

BENCHMARK_MAIN();
