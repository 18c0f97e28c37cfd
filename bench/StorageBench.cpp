// Cost of one progress query, Player::HasCompletedLevel, with 50 worlds of 50 completed
// levels stored (each query reads and parses the stored record anew); the aim is at most
// 0.2 ms a query. Run: build/release/bin/storage_bench
#include "platform/prefs/PreferenceStore.h"
#include "storage/Player.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace quodra {
namespace {

std::string WorldId(int world) {
    char id[16];
    std::snprintf(id, sizeof id, "world-%02d", world);
    return id;
}

std::string LevelId(int world, int level) {
    char id[32];
    std::snprintf(id, sizeof id, "world-%02d-level-%02d", world, level);
    return id;
}

void StoreProgress(int worlds, int levels) {
    PlayerPrefs::Install(PreferenceStore::InMemory());
    for (int w = 0; w < worlds; ++w)
        for (int l = 0; l < levels; ++l) Player::MarkLevelAsComplete(WorldId(w), LevelId(w, l));
}

void BM_HasCompletedLevel_LastLevelOfLastWorld(benchmark::State& state) {
    StoreProgress(50, 50);
    const std::string world = WorldId(49);
    const std::string level = LevelId(49, 49);
    for (auto _ : state) benchmark::DoNotOptimize(Player::HasCompletedLevel(world, level));
    state.counters["stored_bytes"] = static_cast<double>(PlayerPrefs::GetString("player.game.progress").size());
}
BENCHMARK(BM_HasCompletedLevel_LastLevelOfLastWorld)->Unit(benchmark::kMicrosecond);

void BM_HasCompletedLevel_UnknownWorld(benchmark::State& state) {
    StoreProgress(50, 50);
    const std::string world = "world-99";
    const std::string level = LevelId(99, 0);
    for (auto _ : state) benchmark::DoNotOptimize(Player::HasCompletedLevel(world, level));
}
BENCHMARK(BM_HasCompletedLevel_UnknownWorld)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quodra

BENCHMARK_MAIN();
