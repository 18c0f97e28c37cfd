// Cost of a frame's tween update with 1,000 running tweens of floats, 2D and 3D vectors
// and colours on live targets; the aim is at most 0.2 ms a frame.
// Run: build/release/bin/tween_bench
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSystem.h"

#include <benchmark/benchmark.h>

namespace quodra {
namespace {

// What widgets tween: an alpha, a colour, a size.
class Widget : public Component {
public:
    float alpha = 1.0f;
    Color color = Color::White();
    Vector2 size{100.0f, 100.0f};
};

// Endless loops, so every tween is still running however long the benchmark goes.
void MakeTweens(int count) {
    Widget* w = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % 4 == 0) w = GameObject::Create("Widget")->AddComponent<Widget>();
        const float seconds = 0.5f + static_cast<float>(i % 7) * 0.25f;
        switch (i % 4) {
            case 0:
                Tween::To(w, [w] { return w->alpha; }, [w](float a) { w->alpha = a; }, 0.0f, seconds)
                    .SetLoops(-1, LoopType::Yoyo);
                break;
            case 1:
                Tween::MoveLocal(w->GetTransform(), {100.0f, 50.0f, 0.0f}, seconds)
                    .SetEase(Ease::OutBack)
                    .SetLoops(-1, LoopType::Yoyo);
                break;
            case 2:
                Tween::To(w, [w] { return w->color; }, [w](Color c) { w->color = c; }, Color::Black(), seconds)
                    .SetEase(Ease::Linear)
                    .SetLoops(-1, LoopType::Restart);
                break;
            default:
                Tween::To(w, [w] { return w->size; }, [w](Vector2 v) { w->size = v; }, Vector2{200.0f, 50.0f}, seconds)
                    .SetEase(Ease::OutElastic)
                    .SetLoops(-1, LoopType::Yoyo);
                break;
        }
    }
}

// The tween system's step alone.
void BM_TweenUpdate(benchmark::State& state) {
    Runtime runtime;
    MakeTweens(static_cast<int>(state.range(0)));
    runtime.Tick(1.0 / 60.0);
    TweenSystem& tweens = TweenSystem::For(runtime);
    for (auto _ : state) tweens.Step();
    state.counters["running"] = static_cast<double>(tweens.RunningCount());
}
BENCHMARK(BM_TweenUpdate)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A whole frame of the runtime with the same tweens (the objects carry no updates).
void BM_TweenFrame(benchmark::State& state) {
    Runtime runtime;
    MakeTweens(static_cast<int>(state.range(0)));
    runtime.Tick(1.0 / 60.0);
    for (auto _ : state) runtime.Tick(1.0 / 60.0);
    state.counters["running"] = static_cast<double>(TweenSystem::For(runtime).RunningCount());
}
BENCHMARK(BM_TweenFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quodra

BENCHMARK_MAIN();
