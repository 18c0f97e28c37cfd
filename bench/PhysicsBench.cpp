// Cost of one fixed physics step with 200 kinematic boxes and 12 trigger spots: the
// bodies synced to their transforms, the Box2D step, the overlaps found and their
// callbacks delivered; the aim is at most 0.2 ms a step. Also a step where nothing
// moved, and the pointer's point query.
// Run: build/release/bin/physics_bench
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/ITrigger2DHandler.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace quodra {
namespace {

// Counts the callbacks its spot gets.
class SpotCounter : public Component, public ITrigger2DHandler {
public:
    void OnTriggerEnter2D(BoxCollider2D&) override { ++calls; }
    void OnTriggerStay2D(BoxCollider2D&) override { ++calls; }
    void OnTriggerExit2D(BoxCollider2D&) override { ++calls; }
    long calls = 0;
};

struct Board {
    std::vector<Transform*> boxes;
    std::vector<SpotCounter*> spots;

    // A 4 x 3 grid of 300 x 200 spots over a 1920 x 1080 screen, and 40 x 40 boxes spread
    // over it on a spiral so that about a third of them lie in a spot.
    explicit Board(int boxCount) {
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column) {
                GameObject* spot = GameObject::Create("Spot");
                spot->GetTransform().SetPosition({-720.0f + 480.0f * column, -360.0f + 360.0f * row, 3.0f});
                BoxCollider2D* box = spot->AddComponent<BoxCollider2D>();
                box->SetSize({300, 200});
                box->SetTrigger(true);
                spot->AddComponent<Rigidbody2D>();
                spots.push_back(spot->AddComponent<SpotCounter>());
            }
        for (int i = 0; i < boxCount; ++i) {
            GameObject* object = GameObject::Create("Box");
            object->AddComponent<BoxCollider2D>()->SetSize({40, 40});
            object->AddComponent<Rigidbody2D>();
            boxes.push_back(&object->GetTransform());
        }
        Place(0.0f);
    }

    // Every box on its own circle; a new phase moves them all.
    void Place(float phase) {
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const float k = static_cast<float>(i);
            const float angle = k * 2.399f + phase;
            const float radius = 20.0f + 480.0f * std::sqrt(k / static_cast<float>(boxes.size()));
            boxes[i]->SetPosition({radius * 1.7f * std::cos(angle), radius * std::sin(angle), 1.0f});
        }
    }

    long Calls() const {
        long calls = 0;
        for (const SpotCounter* spot : spots) calls += spot->calls;
        return calls;
    }
};

// Every box moves before every step.
void BM_PhysicsStep(benchmark::State& state) {
    Runtime runtime;
    Board board(static_cast<int>(state.range(0)));
    PhysicsWorld2D& world = PhysicsWorld2D::For(runtime);
    world.Step();
    float phase = 0.0f;
    const long before = board.Calls();
    for (auto _ : state) {
        phase += 0.01f;
        board.Place(phase);
        world.Step();
    }
    state.counters["colliders"] = static_cast<double>(world.ColliderCount());
    state.counters["callbacks/step"] =
        benchmark::Counter(static_cast<double>(board.Calls() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsStep)->Arg(200)->Unit(benchmark::kMicrosecond);

// Nothing moves: the overlaps are still found and the stays delivered.
void BM_PhysicsStepAtRest(benchmark::State& state) {
    Runtime runtime;
    Board board(static_cast<int>(state.range(0)));
    PhysicsWorld2D& world = PhysicsWorld2D::For(runtime);
    world.Step();
    const long before = board.Calls();
    for (auto _ : state) world.Step();
    state.counters["callbacks/step"] =
        benchmark::Counter(static_cast<double>(board.Calls() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsStepAtRest)->Arg(200)->Unit(benchmark::kMicrosecond);

// What a press costs: the colliders under one point, the bodies synced first.
void BM_PointQuery(benchmark::State& state) {
    Runtime runtime;
    Board board(static_cast<int>(state.range(0)));
    PhysicsWorld2D& world = PhysicsWorld2D::For(runtime);
    world.Step();
    std::size_t hits = 0;
    for (auto _ : state) {
        hits += world.OverlapPoint({0.0f, 0.0f}).size();
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_PointQuery)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quodra

BENCHMARK_MAIN();
