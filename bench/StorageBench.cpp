// Cost of one progress query, Player::HasCompletedLevel, with 50 worlds of 50 completed
// levels stored (the record is parsed once for each change of the store); the aim is at
// most 0.2 ms a query. Also a query against a stored record of absurd size, and the
// durable saves of the typed layer (a settings toggle, a level completion with that
// progress) on a store in a fresh folder under the system's temporary folder, whose
// figures are that disk's fsync.
// Run: build/release/bin/storage_bench
#include "BenchFolder.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "storage/Player.h"
#include "storage/PrefStorage.h"
#include "storage/Settings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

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

void StoreProgress(int worlds, int levels, std::unique_ptr<PreferenceStore> store = PreferenceStore::InMemory()) {
    PlayerPrefs::Install(std::move(store));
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

// A level grid over a record of absurd size (2 MiB): each cell's query is answered
// without parsing it (it is refused once for each change of the store, by its size).
void BM_HasCompletedLevel_OversizedRecord(benchmark::State& state) {
    PlayerPrefs::Install(PreferenceStore::InMemory());
    std::string text = R"({"m_worldProgressions":[{"m_worldID":"world-00","m_levelIDs":["world-00-level-00")";
    while (text.size() <= 2u << 20) text += R"(,"world-00-level-99")";  // 2 MiB
    PlayerPrefs::SetString("player.game.progress", text + "]}]}");
    const std::string world = WorldId(0);
    const std::string level = LevelId(0, 0);
    Log::SetEchoToStderr(false);  // every query reports the unreadable record
    for (auto _ : state) benchmark::DoNotOptimize(Player::HasCompletedLevel(world, level));
    Log::SetEchoToStderr(true);
}
BENCHMARK(BM_HasCompletedLevel_OversizedRecord)->Unit(benchmark::kMicrosecond);

double MicrosecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Reported per save: the median and the 95th percentile of single saves, since a disk's
// flush times are skewed and the mean hides that.
void ReportSaves(benchmark::State& state, std::vector<double>& microseconds) {
    std::sort(microseconds.begin(), microseconds.end());
    if (microseconds.empty()) return;
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
    state.counters["p95_us"] = microseconds[microseconds.size() * 95 / 100];
}

// What a settings toggle costs: one bool through the typed layer, committed at once.
void BM_DurableSave_SettingsToggle(benchmark::State& state) {
    BenchFolder folder;
    StoreProgress(50, 50, PreferenceStore::Open(folder.Path() / "prefs.sqlite"));
    std::vector<double> microseconds;
    bool on = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PrefStorage::SetBool(Settings::PF_SETTINGS_MUSIC, on = !on);
        microseconds.push_back(MicrosecondsSince(start));
    }
    ReportSaves(state, microseconds);
    PlayerPrefs::Install(PreferenceStore::InMemory());
}
BENCHMARK(BM_DurableSave_SettingsToggle)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// What a level completion costs with 50 worlds of 50 levels done: the record is changed
// and its whole text (52 KB) committed at once.
void BM_DurableSave_LevelCompletion(benchmark::State& state) {
    BenchFolder folder;
    StoreProgress(50, 50, PreferenceStore::Open(folder.Path() / "prefs.sqlite"));
    std::vector<double> microseconds;
    int level = 0;
    for (auto _ : state) {
        const std::string levelId = LevelId(49, 50 + (level++ % 40));
        const auto start = std::chrono::steady_clock::now();
        Player::MarkLevelAsComplete(WorldId(49), levelId);
        microseconds.push_back(MicrosecondsSince(start));
    }
    ReportSaves(state, microseconds);
    PlayerPrefs::Install(PreferenceStore::InMemory());
}
BENCHMARK(BM_DurableSave_LevelCompletion)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace quodra

BENCHMARK_MAIN();
