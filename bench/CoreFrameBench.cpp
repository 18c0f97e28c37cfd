// Cost of one frame of the core loop with many idle components and waiting routines.
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"

#include <benchmark/benchmark.h>

namespace quodra {
namespace {

class Idle : public Component {
protected:
    void Update() override {}
};

class Waiter : public Component {
public:
    Routine WaitLong() { co_await WaitSeconds(1.0e9); }

protected:
    void Start() override { StartRoutine(WaitLong()); }
};

void BM_CoreFrame(benchmark::State& state) {
    const int components = static_cast<int>(state.range(0));
    const int routines = static_cast<int>(state.range(1));
    Runtime runtime;
    // Ten components an object, as scenes tend to have several per object.
    for (int i = 0; i < components; i += 10) {
        GameObject* object = GameObject::Create("Idle");
        for (int k = 0; k < 10 && i + k < components; ++k) object->AddComponent<Idle>();
    }
    for (int i = 0; i < routines; ++i) GameObject::Create("Waiter")->AddComponent<Waiter>();
    runtime.Tick(1.0 / 60.0);  // Starts run; the routines begin waiting
    for (auto _ : state) runtime.Tick(1.0 / 60.0);
    state.counters["routines"] = static_cast<double>(runtime.Routines().Count());
}
BENCHMARK(BM_CoreFrame)->Args({10000, 1000})->Unit(benchmark::kMicrosecond);

void BM_EventRaise(benchmark::State& state) {
    Event<int> event;
    int sum = 0;
    for (int i = 0; i < 8; ++i) event.Subscribe([&sum](int v) { sum += v; });
    for (auto _ : state) event.Raise(1);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_EventRaise);

}  // namespace
}  // namespace quodra

BENCHMARK_MAIN();
